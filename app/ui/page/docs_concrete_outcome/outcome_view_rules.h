#pragma once

#include "domain/enums/doc_statuses.h"

#include <QString>

#include <optional>
#include <vector>

namespace vm::outcome {

// What the shipment page's fields depend on, read from its controller at
// the moment a region of the view is rebuilt.
struct ViewConditions {
    DocStatuses status = DocStatuses::draft;
    bool frozen = false;
    bool cancelled = false;            // the certificate was cancelled
    bool noCertificateStatus = true;   // no certificate record or no status in it
    bool issuedCertificate = false;
    bool adminEdit = false;
    bool overloadChild = false;        // the difference document of a split
    bool incoming = false;
    bool ownSite = false;
    bool fromTemplate = false;
    bool readonly = false;
    bool deleted = false;
    bool statusValid = false;
    bool weightDifference = false;     // net against the certificate's declared net
    bool storeEnabled = false;         // the controller's own store rule
    bool faceaccChosen = false;
    bool payerChosen = false;
    bool support = false;
};

// Which fields and buttons take input.
struct ViewEnabling {
    bool vehicle = false;     // vehicle and trailer
    bool driver = false;
    bool rfidReload = false;  // the reload button of the vehicle card
    bool gross = false;
    bool tare = false;
    bool material = false;
    bool partyOwner = false;
    bool fund = false;
    bool store = false;
    bool faceacc = false;
    bool payer = false;
    bool department = false;
    bool storeOperation = false;
    bool declaration = false;
    bool weightComment = false;
    bool productionOrder = false;
    bool gost = false;
    bool dateTap = false;
    bool actionButtonsShown = false;   // apply and OK
    bool actionButtons = false;
};

ViewEnabling viewEnabling(const ViewConditions &c);

// The button at the end of a message line.
enum class LineAction {
    none,
    retryCertificate,   // "Повторить запрос", for everyone
    cancelDeletion,     // "Отменить удаление", administrators
    clearUpdates,       // "Очистить обновления", support users
    retryRepayment,     // "Повторить запрос", administrators
};

struct MessageLine {
    QString text;
    LineAction action = LineAction::none;
    bool operator==(const MessageLine &) const = default;
};

struct MessageInputs {
    bool accessDenied = false;
    bool frozen = false;
    bool serverUnavailable = false;
    std::optional<QString> vsdError, docError, sendError, modDelError, modUpdateError, introduceError, repaidError;
    // What a posting on the wire or waiting for the server says: no failure.
    std::optional<QString> introduceWaiting;
    bool admin = false;
    bool support = false;
};

// The lines of the message panel, in their order, each with its button.
std::vector<MessageLine> messageLines(const MessageInputs &in);

} // namespace vm::outcome
