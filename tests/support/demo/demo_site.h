#pragma once
// A small demonstration site for the stand-in central server: one site with
// one weighing point, one weigher who may bind a computer, and the reference
// data the document pages pick from (vehicles, trailers, drivers, agents,
// materials and crops, stores and cells, funds, parties, shifts, harvest
// plans and lots, boxes, a production order, an open shipment order of
// today, numbering kinds), so that a
// first set-up, a sign-in and the reference load all succeed and every page
// can be tried by hand.

#include <QByteArray>
#include <QDate>
#include <QString>

namespace vm::test::demo {

// The weigher's login and PIN, as a newcomer types them.
inline const QString kLogin = QStringLiteral("demo");
inline const QString kPin = QStringLiteral("1234");
inline constexpr qint64 kWorkPointId = 12;
inline constexpr qint64 kSiteId = 3;
inline const QString kWeigherName = QStringLiteral("Демо Весовщик");
// The open shipment order's server id and what a shipment from it is made with.
inline constexpr qint64 kOrderServerId = 501;
inline const QString kTruck = QStringLiteral("А123ВС 161");
inline const QString kDriver = QStringLiteral("Петров Пётр Петрович");

// Production receipts: the open production order's number, and the first
// number the server hands out for boxes.
inline constexpr qint64 kProdOrderNumber = 7001;
inline constexpr qint64 kFirstBoxNumber = 9001;

// The site as a seed of CentralServerStore::seed, its shipment order dated
// `today` (the day the demo runs unless told).
QByteArray siteSeed(const QDate &today = {});

} // namespace vm::test::demo
