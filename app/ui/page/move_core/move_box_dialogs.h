#pragma once

// The dialogs of the production receipt and movement pages: one box of the
// document ("Добавление ящика" / "Редактирование ящика №"), many boxes at
// once ("Создание ящиков", the shared BulkBoxForm) and the shift journal a
// closed document without one is bound to ("Выбор журнала для привязки").
// The logic lives here without widgets; the page hands the dialogs to a
// MoveDialogs, which shows them (the application) or answers them (tests).

#include "domain/enums/i_document_type.h"
#include "domain/model/reference/work_shift_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "ui/page/boxes/box_dialog_state.h"
#include "ui/widget/session_lists.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace vw {
class AppDialog;
}

namespace vm {

class PageDialogs;
class PageLife;
class WpDocsStore;
class WpSysStore;
struct BulkBoxForm;

// The error text that marks a box row whose pending change the server
// refused; it is never stored.
inline constexpr const char16_t *kMoveBoxErrorMark = u".";

// The fields of a box of either document kind the dialog shows and edits.
struct MoveBox final : DialogBox {
    bool operator==(const MoveBox &) const = default;
};

template <typename Box>
MoveBox moveBoxOf(const Box &b)
{
    return MoveBox{dialogBoxOf(b)};
}

// What the box dialog takes of its page.
struct MoveBoxLinks {
    SessionLists session;
    WpDocsStore &docs;   // the box's pending records
    WpSysStore &sys;     // the global box numbering
    PageDialogs &dialogs;
    PageLife &life;
    IDocumentType kind = IDocumentType::prodincomeBox;
    bool isAdmin = false;
    bool fromChLog = false;
    // Stores a new box under the next global number (throws when none is left).
    std::function<QCoro::Task<>(qint64 lotId, qint64 typeId, std::optional<qint64> percent)> create;
    // Stores the edited box (its new number, when one was taken, already in it).
    std::function<QCoro::Task<>(MoveBox box)> save;
    // Stores the box again without its deletion flag and reloads the rows.
    std::function<QCoro::Task<>(MoveBox box)> restore;
    // After a create or save: the short send, then the rows again (not awaited).
    std::function<void()> sendThenReload;
    std::function<void(const MoveBox &box)> history;
};

class MoveBoxDialog final : public BoxDialogState {
public:
    struct Setup {
        std::optional<MoveBox> box;           // none: a new box
        std::optional<qint64> firstRowLot;    // a new box starts with the lot of the first row
        bool readOnly = false;
    };
    MoveBoxDialog(MoveBoxLinks links, Setup setup);

    // Reads the box's pending records (their errors fill the panel).
    void start();

    const std::optional<MoveBox> &box() const { return m_box; }

    QCoro::Task<> onCreateTap() override;
    QCoro::Task<> onSaveTap() override;
    QCoro::Task<> onWithdrawDeletionTap() override;
    void onHistoryTap() override;

private:
    MoveBoxLinks m_links;
    std::optional<MoveBox> m_box;
};

// One shift journal in the binding choice.
struct JournalChoiceRow {
    qint64 localId = 0;
    QString title;      // "3 смена за 10.05.2024"
    QString subtitle;   // the weigher's name, or nothing
    bool operator==(const JournalChoiceRow &) const = default;
};

// "Выбор журнала для привязки": the journals in the order read and the one chosen.
struct JournalChoice {
    std::vector<JournalChoiceRow> rows;
    Obs<std::optional<qint64>> selected;
};
// The rows of the choice: each journal by its shift number and day, with its weigher.
std::vector<JournalChoiceRow> journalChoiceRows(const QList<IreestrModel> &journals,
                                               const std::vector<WorkShiftModel> &shifts,
                                               const std::vector<PersonModel> &persons);

// The dialogs the move pages open: the application shows them over the page,
// the tests answer them.
class MoveDialogs {
public:
    virtual ~MoveDialogs() = default;
    // Shows the box dialog; completes when it has closed.
    virtual QCoro::Task<> boxDialog(std::shared_ptr<MoveBoxDialog> dialog) = 0;
    // The choices of a bulk creation: true when "Создать" was pressed.
    virtual QCoro::Task<bool> bulkBoxes(std::shared_ptr<BulkBoxForm> form) = 0;
    // The journal choice: true when closed with OK (the choice is then in `selected`).
    virtual QCoro::Task<bool> journalChoice(std::shared_ptr<JournalChoice> choice) = 0;
};

vw::AppDialog *buildMoveBoxDialog(std::shared_ptr<MoveBoxDialog> dialog);
vw::AppDialog *buildJournalChoiceDialog(std::shared_ptr<JournalChoice> choice);

// The dialogs shown over a widget's window (the main window when none).
class WidgetMoveDialogs final : public MoveDialogs {
public:
    explicit WidgetMoveDialogs(SessionLists session, QWidget *over = nullptr) : m_session(session), m_over(over) {}
    QCoro::Task<> boxDialog(std::shared_ptr<MoveBoxDialog> dialog) override;
    QCoro::Task<bool> bulkBoxes(std::shared_ptr<BulkBoxForm> form) override;
    QCoro::Task<bool> journalChoice(std::shared_ptr<JournalChoice> choice) override;

private:
    SessionLists m_session;
    QPointer<QWidget> m_over;
};

} // namespace vm
