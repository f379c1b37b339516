#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// A work point (weighing point) of the company.
struct WeightZoneModel {
    qint64 id = 0;
    QString name{};
    qint64 number = -1;
    QString description{};
    qint64 zskId = 0;
    QString zskName{};
    qint64 jurpersonId = 0;
    QString jurpersonCode{};
    QString jurpersonName{};
    std::optional<qint64> dicmountId{};
    QString deptCode{};
    QString deptName{};
    qint64 agnId = 0;
    bool zskLock = false;
    bool useLots = false;
    // The next two come only with the server's list: the local table has no
    // columns for them, so a point read back from it has 0 and false.
    qint64 appMode = 0;
    bool talonMode = false;
    std::optional<QString> address{};

    bool operator==(const WeightZoneModel &) const = default;
};

// A work point as offered to an administrator binding the computer to one.
struct AdmWeightZoneModel {
    qint64 id = 0;
    QString wpName{};
    QString wpDesc{};
    qint64 wpZsk = 0;

    bool operator==(const AdmWeightZoneModel &) const = default;
};

} // namespace vm
