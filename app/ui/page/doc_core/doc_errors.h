#pragma once

#include "utils/date_time.h"

#include <QString>

#include <optional>
#include <vector>

namespace vm {

struct PageMessage;

// The lines of a document page's error panel, by what they report.
enum class DocErrorKind {
    accessDenied,     // the document belongs to another site
    frozen,           // editing waits for the paired document
    vsdUnavailable,   // the certificate request found no server
    vsd,              // the certificate request failed
    document,         // the document's stored error
    sending,          // the send that could not reach the server (DocSendFailure)
    deletion,         // the pending delete record's error
    correction,       // the pending update record's error
    introduce,        // the pending posting record's error
    // A posting or withdrawal whose answer was lost, waiting for a download
    // to tell whether the server took it: no failure, its text alone. An
    // `introduce` line whose text is such a wait is shown as one.
    introduceWaiting,
    repaid,           // the certificate repayment's error
    driverRegistry,   // the driver registry link's error
    // A closed document of a shift journal without its driver registry: the
    // label, then the mark (" ") without a colon.
    driverRegistryMissing,
};

// What a line's button does; the page runs it.
enum class DocErrorAction { none, retryVsd, cancelDeletion, clearUpdates, retryRepaid, linkDriverRegistry };

// One line as the page reports it: the kind and the text after the label
// (empty for the lines that are only a label).
struct DocErrorLine {
    DocErrorKind kind;
    QString text;
    bool operator==(const DocErrorLine &) const = default;
};

// One line as the panel shows it.
struct DocErrorRow {
    QString text;            // label, ": " and the text (the label alone for label-only lines)
    DocErrorAction action = DocErrorAction::none;
    QString actionLabel;     // empty without an action
    bool actionEnabled = true;   // false once the action has done its work
    bool operator==(const DocErrorRow &) const = default;
};

// The rows of the panel: every line with a text (label-only lines always),
// in the order given, each with the button the user's roles allow
// (deletion and repayment for an administrator, correction for support,
// the certificate retry for everyone).
std::vector<DocErrorRow> errorRows(const std::vector<DocErrorLine> &lines, bool isAdmin, bool isSupport);

// The refusal of administrator editing on a locked document:
// "Редактирование документа запрещено!" and "(От dd.MM.yyyy HH:mm:ss)!".
PageMessage lockRefusal(const DateTime &lockDate);

} // namespace vm
