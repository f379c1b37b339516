#pragma once

#include "domain/enums/doc_statuses.h"
#include "domain/enums/i_document_type.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/reference/person_model.h"
#include "ui/router/page_life.h"
#include "utils/date_time.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class Clock;
class Services;
class WpDocsStore;
struct OutcomeModel;

// The question asked before a posting or its cancellation.
struct IntroduceQuestion {
    QString title;
    QString text;
    // A support user also decides whether the server is told ("Применить на
    // сервере: "), ticked at first.
    bool applyOnServerChoice = false;
};

// What posting reaches around it. The program takes the stores of the
// container and answers with the alert dialogs; tests give their own.
struct IntroduceLinks {
    std::shared_ptr<WpDocsStore> docs;                        // required for every action
    Obs<std::optional<PersonModel>> *currentUser = nullptr;   // none: nobody signed in
    std::shared_ptr<const Clock> clock;                       // none: the system clock
    // The short send of the sending queue with a full reset; the actions
    // start it and do not wait for it.
    std::function<QCoro::Task<bool>()> shortSend;
    // The refusal of a locked document, with only a continue button.
    std::function<QCoro::Task<>(QString message)> refuse;
    // The question: none when declined, else whether the server is told.
    std::function<QCoro::Task<std::optional<bool>>(IntroduceQuestion)> ask;
    // True while a hard download rewrites the documents; none: never.
    Obs<bool> *rewriting = nullptr;

};

// The buttons of the posting form.
enum class IntroduceAction {
    back,     // "Вернуть": undo a failed operation
    post,     // "Отработать"
    cancel,   // "Отменить": cancel the posting
    repost,   // "Отработать" again after a failed posting (support users)
};
struct IntroduceButton {
    IntroduceAction action;
    bool enabled = false;
    bool operator==(const IntroduceButton &) const = default;
};

// The posting state of one document (a production receipt, internal
// movement, harvest trip or shipment) and the actions that change it. Its
// record goes to the server through the short sending queue; for a shipment
// the linked production receipt and the partner of an overload pair follow.
class AppIntroduceController final {
public:
    AppIntroduceController(IntroduceLinks links, std::optional<qint64> docId, IDocumentType docType,
                           std::optional<DateTime> lockDate, std::function<void()> onRefresh = {});
    ~AppIntroduceController();
    AppIntroduceController(const AppIntroduceController &) = delete;
    AppIntroduceController &operator=(const AppIntroduceController &) = delete;

    std::optional<qint64> docId() const { return m_docId; }
    // A new document learns its id at its first save; the records follow it from then on.
    void setDocId(qint64 docId) { m_docId = docId; }
    IDocumentType docType() const { return m_docType; }
    const std::optional<DateTime> &lockDate() const { return m_lockDate; }
    // Fixed when the controller is made; false without a signed-in user.
    bool isAdmin() const { return m_isAdmin; }
    bool isSupport() const { return m_isSupport; }

    // The choice of the tick box; none until init has run.
    Obs<std::optional<bool>> introduce;
    // Set when a post, cancel or undo starts; the pages clear it on a reload.
    Obs<bool> isActionStarted{false};
    // The stored record: posting, carrying an error, sent.
    Obs<bool> isIntroduced{false};
    Obs<bool> hasError{false};
    Obs<bool> isSent{false};

    // Reads the stored record. Without one the tick box shows the default.
    void init(std::optional<bool> defaultFlag = std::nullopt);
    // The re-read of a closed document: the flags as its stored record now
    // tells (a failed record keeps the posting flag on); a change asked for
    // here ends once its record was sent or failed. Without a record every
    // flag is off.
    void reread();
    // The same from a record read by the caller.
    void takeRecord(const std::optional<ModIntroduceModel> &record);
    // Editing waits for the posting: the flag is on and its record is not a
    // posted one that failed, or a change asked for here is not yet answered.
    bool blocksEditing() const;
    // While a hard download rewrites the documents, the posting's buttons are
    // greyed and say why; none when the links name no download.
    Obs<bool> *rewriting() const { return m_links.rewriting; }
    // The tick box: a saved document gets a record at once; a new one keeps
    // the choice for its first save.
    void change(bool flag);
    // Post (true) or cancel (false) after the question; a locked document is
    // refused. Starts the short send in every case past the refusal.
    QCoro::Task<> onIntroduceTap(bool direction);
    // Undo after a failure: the reversal is stored as sent, so nothing goes
    // to the server.
    void onBackTap();
    // Carries a shipment's posting over to its production receipt and to
    // the partner of its overload pair.
    void childFromOutcomeChange(bool direction);

    // What the form shows: whether the tick box can be changed, and the
    // buttons (none for a user who is not an administrator).
    bool tickBoxEditable(DocStatuses status, bool readonly) const;
    std::vector<IntroduceButton> buttons(DocStatuses status, bool enabled, bool readonly) const;

    // "Редактирование документа запрещено!\r\n(От dd.MM.yyyy HH:mm:ss)!"
    static QString lockedMessage(const DateTime &lockDate);
    static IntroduceQuestion postQuestion(bool support);
    static IntroduceQuestion cancelQuestion(bool support);

private:
    void addRecord(IDocumentType kind, qint64 localId, bool direction, std::optional<DateTime> sendingTimestamp);
    std::optional<OutcomeModel> overloadPartner(const OutcomeModel &outcome) const;
    std::optional<OutcomeModel> overloadCounterpart(const OutcomeModel &outcome) const;
    DateTime now() const;
    QCoro::Task<> postOrCancel(bool direction);

    IntroduceLinks m_links;
    std::optional<qint64> m_docId;
    IDocumentType m_docType;
    std::optional<DateTime> m_lockDate;
    std::function<void()> m_onRefresh;
    bool m_isAdmin = false;
    bool m_isSupport = false;
    PageLife m_life;
};

} // namespace vm
