#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vm {

// The printed forms a document page asks for. Each names the ids it reads.
enum class PrintForm {
    sp8Inmove,            // ids: driver registry of movements, crop
    sp9,                  // ids: harvest registry, party agent, material, department
    sp9m1,                // ids: harvest registry
    outcomeReestr,        // ids: outcome task; agent: the organisation named, when given
    sp310,                // ids: harvest trip
    sp310m1,              // ids: harvest trip
    sp311,                // ids: shipment
    sp340,                // ids: shipment
    outcomeVsd,           // ids: certificate record; extended: the extended sheet
    prodIncomeBoxLabels,  // ids: production receipt
    reisBoxLabels,        // ids: harvest trip
    sp8,                  // ids: harvest trips; extended: one registry per group, all in one file
};

struct PrintRequest {
    PrintForm form;
    QList<qint64> ids;
    std::optional<qint64> agent;
    bool extended = false;
    bool operator==(const PrintRequest &) const = default;
};

// Printing as the pages see it: the form and what it reads, nothing of PDF.
// The application's one renders through the render service (and throws its
// print errors); the tests' double records the requests.
class PagePrint {
public:
    virtual ~PagePrint() = default;
    virtual void print(const PrintRequest &request) = 0;
};

class PageDialogs;

// How every page prints: a print that fails (a form that cannot be made, a
// file that cannot be written, a written file no viewer opens) is answered by
// the page's exception dialog with the print's own message, which names the
// file when one was written; never left to the unhandled-error report. True
// when the print was handed to the viewer. A program fault goes on to the caller.
QCoro::Task<bool> printOrReport(PagePrint &print, PageDialogs &dialogs, PrintRequest request, QString logMessage);

} // namespace vm
