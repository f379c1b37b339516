#pragma once

#include "ui/page/doc_core/doc_rules.h"

#include <QString>

#include <optional>

// What the shipment page checks before a document may stand in a status.
namespace vm::outcome {

// The page's entries as the checks read them.
struct CheckDoc {
    QString number;
    std::optional<double> brutto, tara, netto;
    bool vehicle = false;
    std::optional<qint64> vehicleAxes;
    bool trailer = false;
    std::optional<qint64> trailerAxes;
    bool driver = false;
    bool incoming = false;
    bool externalIncome = false;
    bool overloadOn = false;      // axle counts in use
    bool mercury = false;         // certificates in use
    std::optional<QString> materialName;   // absent: no material chosen
    bool store = false;
    bool storeKeepsCells = false;
    bool cell = false;
    bool fond = false;
    bool partyAgn = false;
    bool agnTo = false;
    bool stoper = false;
    bool faceacc = false;
    bool cargoPointFrom = false;
    bool cargoPointTo = false;
    bool weightCommentRequired = false;
    bool weightComment = false;
    bool prodOrderListPresent = false;
    bool prodOrder = false;
    DocStatuses status;           // the document's current status on the page
    // The certificate record of the shipment.
    bool certificateRecord = false;
    bool certificateUuid = false;
    std::optional<int> regionalization;   // absent counts as 3 (not allowed)
    bool vsdServerUnavailable = false;
};

// Whether the document may stand in `target`; the rows of every failed check when asked.
bool validateFor(const CheckDoc &doc, DocStatuses target, StatusTooltips *rows = nullptr);

// The status panel's state: Draft and In work by their checks, Getting VSD
// and Closed also by the lock, Laboratory never disabled; the rows of the
// Closed check.
DocValidation saveValidation(const CheckDoc &doc, bool locked);

// The statuses the panel offers, fixed when the page loads: a closed
// shipment only Closed; otherwise Draft (not for a receiving copy), In work,
// Getting VSD (the site's own shipment of certified goods while certificates
// are in use) and Closed. Laboratory is never offered.
QList<DocStatuses> offeredStatuses(DocStatuses status, bool incoming, bool externalIncome, bool mercury,
                                   const std::optional<QString> &materialName);

// False only for a vehicle without axle count while axle counts are in use.
bool transportAxlesKnown(bool overloadOn, bool vehicle, std::optional<qint64> axes);

} // namespace vm::outcome
