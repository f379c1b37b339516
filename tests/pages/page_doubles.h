#pragma once
// The test doubles of the pages' seams. Controls are listed at the top of each.

#include "domain/store/wp_store/wp_store.h"
#include "ui/page/doc_core/doc_error_panel.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/page_print.h"
#include "ui/router/navigator.h"
#include "ui/widget/dialogs/reverse_weighing_controller.h"
#include "utils/http_error.h"
#include "vorn_widgets/core/completion.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStringList>
#include <QVariantMap>

#include <deque>
#include <exception>
#include <vector>

namespace vm::test {

// A page's error panel shows just the line of the last send's failed
// sign-in, "Ошибка отправки документа: " and its reason.
inline ::testing::AssertionResult showsTheSendFailure(const DocErrorPanel &panel, const WpStore &store)
{
    if (!store.docsSendSignInFailure.value())
        return ::testing::AssertionFailure() << "the last send signed in";
    const QString line = QStringLiteral("Ошибка отправки документа: ") + errDescription(store.docsSendSignInFailure.value());
    if (panel.rows().size() != 1 || panel.rows()[0].text != line)
        return ::testing::AssertionFailure() << panel.rows().size() << " rows, not the one \"" << line.toStdString() << '"';
    if (!panel.isVisible())
        return ::testing::AssertionFailure() << "the panel is hidden";
    return ::testing::AssertionSuccess();
}

// A document's read-only GUID field shows the GUID from its start at 10 px
// or more: whole with no tooltip, or running past the field's end with the
// whole GUID in the tooltip.
inline ::testing::AssertionResult showsTheGuid(const QLineEdit &edit, const QString &guid, bool whole)
{
    if (edit.text() != guid)
        return ::testing::AssertionFailure() << "the field reads \"" << edit.text().toStdString() << '"';
    if (edit.font().pixelSize() < 10)
        return ::testing::AssertionFailure() << "drawn at " << edit.font().pixelSize() << " px";
    // From where its first character stands, the last one ends inside the field.
    const int start = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    if (start > 8)
        return ::testing::AssertionFailure() << "not shown from its start: the first character at " << start;
    const int end = start + edit.fontMetrics().horizontalAdvance(guid);
    if ((end <= edit.contentsRect().right()) != whole)
        return ::testing::AssertionFailure() << "ends at " << end << " in " << edit.contentsRect().width() << " at "
                                             << edit.font().pixelSize() << " px";
    if (edit.toolTip() != (whole ? QString() : guid))
        return ::testing::AssertionFailure() << "the tooltip reads \"" << edit.toolTip().toStdString() << '"';
    return ::testing::AssertionSuccess();
}

// Page dialogs that answer from a script and record every request.
//   requests            every request in order: its kind and texts
//   confirmAnswers      answers of confirm(), in order (none left: false)
//   holdConfirms        while set, confirm() waits for answerHeld() instead
//   answerHeld(yes)     answers the confirm() waiting longest
//   dateAnswers         answers of pickDate() (none left: dismissed)
//   reverseAnswers      answers of reverseWeighing() (none left: none)
//   kinds()             the kinds of the requests, for a quick comparison
class RecordingPageDialogs final : public PageDialogs {
public:
    struct Request {
        QString kind;   // "message", "confirm", "failure", "pickDate", "help", "whatIsNew", "reverseWeighing", "boxCard"
        // The texts of message and confirm; failure: the log message as title, the failure's text as text;
        // help: the topic as title; whatIsNew: the previous build as title.
        PageMessage message;
        std::optional<DatePick> pick;
        qint64 id = 0;   // the box of boxCard, the document of reverseWeighing
    };
    std::vector<Request> requests;
    std::deque<bool> confirmAnswers;
    bool holdConfirms = false;
    std::deque<std::optional<DateTime>> dateAnswers;
    std::deque<std::optional<ReverseWeighingResult>> reverseAnswers;

    QStringList kinds() const
    {
        QStringList out;
        for (const Request &r : requests)
            out << r.kind;
        return out;
    }

    // None is a coroutine: the requests are recorded by plain code, the
    // answers handed over by ready().
    QCoro::Task<> message(PageMessage m) override
    {
        record(QStringLiteral("message"), std::move(m));
        return ready();
    }
    QCoro::Task<bool> confirm(PageMessage m) override
    {
        record(QStringLiteral("confirm"), std::move(m));
        if (holdConfirms) {
            m_held.emplace_back();
            return held(m_held.back());
        }
        return ready(take(confirmAnswers, false));
    }
    // The question a page waits on, answered as the weigher would.
    void answerHeld(bool yes)
    {
        if (m_held.empty())
            return;
        vw::Completion<bool> answer = m_held.front();
        m_held.pop_front();
        answer.complete(yes);
    }
    std::size_t heldCount() const { return m_held.size(); }
    QCoro::Task<> failure(std::exception_ptr error, QString logMessage) override
    {
        record(QStringLiteral("failure"), PageMessage{logMessage, errDescription(error), {}, PageMessage::Tone::error});
        return ready();
    }
    QCoro::Task<std::optional<DateTime>> pickDate(DatePick pick) override
    {
        record(QStringLiteral("pickDate"), {}, pick);
        return ready(take(dateAnswers, std::optional<DateTime>()));
    }
    QCoro::Task<> help(QString topicPath) override
    {
        record(QStringLiteral("help"), PageMessage{topicPath, {}, {}, PageMessage::Tone::none});
        return ready();
    }
    QCoro::Task<> whatIsNew(std::optional<int> previousBuild) override
    {
        record(QStringLiteral("whatIsNew"),
               PageMessage{previousBuild ? QString::number(*previousBuild) : QString(), {}, {}, PageMessage::Tone::none});
        return ready();
    }
    QCoro::Task<std::optional<ReverseWeighingResult>> reverseWeighing(ReverseWeighingSetup setup) override
    {
        record(QStringLiteral("reverseWeighing"), PageMessage{setup.title, {}, {}, PageMessage::Tone::none}, {}, setup.id);
        return ready(take(reverseAnswers, std::optional<ReverseWeighingResult>()));
    }
    QCoro::Task<> boxCard(qint64 boxLocalId) override
    {
        record(QStringLiteral("boxCard"), {}, {}, boxLocalId);
        return ready();
    }

private:
    void record(QString kind, PageMessage message, std::optional<DatePick> pick = {}, qint64 id = 0)
    {
        Request r;
        r.kind = std::move(kind);
        r.message = std::move(message);
        r.pick = pick;
        r.id = id;
        requests.push_back(std::move(r));
    }
    std::deque<vw::Completion<bool>> m_held;
    static QCoro::Task<bool> held(vw::Completion<bool> answer) { co_return co_await answer; }
    static QCoro::Task<> ready() { co_return; }
    template <typename T>
    static QCoro::Task<T> ready(T value)
    {
        co_return value;
    }
    template <typename T>
    static T take(std::deque<T> &answers, T fallback)
    {
        if (answers.empty())
            return fallback;
        T out = std::move(answers.front());
        answers.pop_front();
        return out;
    }
};

// Printing that records each request.
//   requests     every request in order
//   failWith     thrown by the next print when set (then cleared)
class RecordingPrint final : public PagePrint {
public:
    std::vector<PrintRequest> requests;
    std::exception_ptr failWith;

    void print(const PrintRequest &request) override
    {
        requests.push_back(request);
        if (failWith)
            std::rethrow_exception(std::exchange(failWith, nullptr));
    }
};

// Stand-in pages for routes a page under test opens: each opening is
// recorded, and a stand-in closes itself once shown with the next scripted
// result (none scripted: it stays open until the test pops it).
//   openings     every opening: the route and its arguments
//   results      the scripted results, in order
class RecordingRoutes final {
public:
    struct Opening {
        QString name;
        QVariantMap args;
    };
    std::vector<Opening> openings;
    std::deque<QVariant> results;

    // Registers a stand-in page for each route.
    void stand(PageRegistry &pages, const QStringList &routes)
    {
        for (const QString &route : routes) {
            pages.add(route, PageBinding{.makeController = [this](const RouteContext &c)
                                                               -> std::unique_ptr<PageController> {
                                             openings.push_back({c.name, c.args.values()});
                                             return std::make_unique<StandIn>(*this, c.navigator);
                                         },
                                         .makeView = {}});
        }
    }

    QStringList names() const
    {
        QStringList out;
        for (const Opening &o : openings)
            out << o.name;
        return out;
    }

private:
    class StandIn final : public PageController {
    public:
        StandIn(RecordingRoutes &routes, Navigator &navigator) : m_routes(routes), m_navigator(navigator) {}
        void start() override
        {
            if (m_routes.results.empty())
                return;
            QVariant result = m_routes.results.front();
            m_routes.results.pop_front();
            m_navigator.pop(std::move(result));
        }

    private:
        RecordingRoutes &m_routes;
        Navigator &m_navigator;
    };
};

// Dialogs whose question waits for the test's answer, handed over as a real
// dialog hands it: from the event loop.
class HeldConfirmDialogs final : public PageDialogs {
public:
    vw::Completion<bool> answer;
    int questions = 0;

    QCoro::Task<> message(PageMessage) override { co_return; }
    QCoro::Task<bool> confirm(PageMessage) override
    {
        ++questions;
        co_return co_await answer;
    }
    QCoro::Task<> failure(std::exception_ptr, QString) override { co_return; }
    QCoro::Task<std::optional<DateTime>> pickDate(DatePick) override { co_return std::nullopt; }
    QCoro::Task<> help(QString) override { co_return; }
    QCoro::Task<> whatIsNew(std::optional<int>) override { co_return; }
    QCoro::Task<std::optional<ReverseWeighingResult>> reverseWeighing(ReverseWeighingSetup) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> boxCard(qint64) override { co_return; }
};

} // namespace vm::test
