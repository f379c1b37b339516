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
struct MoveBox {
    qint64 id = -1;
    std::optional<qint64> serverId;
    qint64 number = 0;
    qint64 harvLotId = 0;
    qint64 typeId = 0;
    std::optional<qint64> percent;
    std::optional<QString> error;
    bool signDel = false;
    bool operator==(const MoveBox &) const = default;
};

template <typename Box>
MoveBox moveBoxOf(const Box &b)
{
    return MoveBox{b.id, b.serverId, b.number, b.harvLotId, b.typeId, b.percent, b.error, b.signDel};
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

struct MoveBoxErrorLine {
    QString text;
    bool withdrawButton = false;   // "Отменить удаление", for an administrator
    bool operator==(const MoveBoxErrorLine &) const = default;
};

class MoveBoxDialog final : public std::enable_shared_from_this<MoveBoxDialog> {
public:
    struct Setup {
        std::optional<MoveBox> box;           // none: a new box
        std::optional<qint64> firstRowLot;    // a new box starts with the lot of the first row
        bool readOnly = false;
    };
    MoveBoxDialog(MoveBoxLinks links, Setup setup);
    MoveBoxDialog(const MoveBoxDialog &) = delete;
    MoveBoxDialog &operator=(const MoveBoxDialog &) = delete;

    // Reads the box's pending records (their errors fill the panel).
    void start();

    Obs<std::optional<HarvLotModel>> lot;
    Obs<std::optional<PackageTypeModel>> packageType;
    Obs<QString> percentText;
    Obs<bool> modDeleteCleared{false};
    Obs<QString> numberText;
    Obs<std::optional<QString>> updateError;
    Obs<std::optional<QString>> deleteError;
    Obs<bool> saveEnabled{false};

    bool isNew() const { return !m_setup.box.has_value(); }
    bool readOnly() const { return m_setup.readOnly; }
    const std::optional<MoveBox> &box() const { return m_setup.box; }
    const SessionLists &session() const { return m_links.session; }
    QString title() const;
    // "Srv: 12 Local: 3", for an administrator and a stored box.
    std::optional<QString> idsText() const;
    bool showsHistory() const;
    bool showsNumberField() const;
    std::vector<MoveBoxErrorLine> errorLines() const;
    std::optional<qint64> percent() const;
    std::optional<qint64> newNumber() const { return m_newNumber; }

    void onLotChosen(std::optional<HarvLotModel> chosen);
    void onPackageTypeChosen(std::optional<PackageTypeModel> chosen);
    void onPercentTyped(const QString &text);
    void onQuickPercent(int value);   // "25%", "50%" and "75%"

    // "Создать" and "Сохранить": ignored while one runs and once the dialog
    // has closed, so a double click stores one box.
    QCoro::Task<> onCreateTap();
    QCoro::Task<> onSaveTap();
    // "Номер документа": asks, then takes a new global number kept until "Сохранить".
    QCoro::Task<> onNumberTap();
    // "Отменить удаление" of an administrator.
    QCoro::Task<> onWithdrawDeletionTap();
    void onHistoryTap();
    void spawn(QCoro::Task<> task);
    void cancel() { finish(false); }

    // Set by the view: closes the shown dialog.
    std::function<void(bool saved)> onClosed;
    std::optional<bool> result() const { return m_result; }

private:
    void validate();
    void finish(bool saved);

    MoveBoxLinks m_links;
    Setup m_setup;
    std::optional<qint64> m_newNumber;
    std::optional<bool> m_result;
    bool m_busy = false;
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
