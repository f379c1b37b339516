#pragma once

#include "utils/date_time.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace vm {

struct ReverseWeighingResult;
struct ReverseWeighingSetup;

// A message of a page dialog. `tone` picks the sign before the title:
// attention amber, error red.
struct PageMessage {
    enum class Tone { attention, error, none };
    QString title;
    QString text;
    std::optional<QString> description;   // the extra text under "Подробнее"
    Tone tone = Tone::attention;
    bool operator==(const PageMessage &) const = default;
};

// The first and last day a date picker lets the user choose, and where it opens.
struct DatePick {
    DateTime initial;
    DateTime first;
    DateTime last;
};

// Every dialog a page opens, behind one interface so that controllers run
// without widgets: the application's `StandardPageDialogs`, the tests'
// `RecordingPageDialogs` (scripted answers, every request recorded with its
// texts). Registered in the container; a page takes it from its RouteContext.
class PageDialogs {
public:
    virtual ~PageDialogs() = default;

    // A message with only the continue button.
    virtual QCoro::Task<> message(PageMessage message) = 0;
    // A question with cancel and accept: true when accepted.
    virtual QCoro::Task<bool> confirm(PageMessage message) = 0;
    // The exception dialog for a failure (logged first with the message when
    // one is given).
    virtual QCoro::Task<> failure(std::exception_ptr error, QString logMessage = {}) = 0;
    // The kit's date picker: the picked day at midnight, none when dismissed.
    virtual QCoro::Task<std::optional<DateTime>> pickDate(DatePick pick) = 0;
    // The help at a topic.
    virtual QCoro::Task<> help(QString topicPath) = 0;
    // What is new since the build that ran before (nothing without one).
    virtual QCoro::Task<> whatIsNew(std::optional<int> previousBuild) = 0;
    // The shared dialogs of the document pages.
    virtual QCoro::Task<std::optional<ReverseWeighingResult>> reverseWeighing(ReverseWeighingSetup setup) = 0;
    virtual QCoro::Task<> boxCard(qint64 boxLocalId) = 0;

    // "Внимание!" with the message and an optional description.
    QCoro::Task<> attention(QString text, std::optional<QString> description = std::nullopt);
    // "Ошибка!" with the message and its details.
    QCoro::Task<> error(QString text, std::optional<QString> details = std::nullopt);
    // Runs the operation; a failure of the exception kind is shown by the
    // exception dialog and gives false, a program fault goes on to the caller.
    QCoro::Task<bool> runAndReport(std::function<QCoro::Task<>()> operation, QString logMessage = {});
};

} // namespace vm
