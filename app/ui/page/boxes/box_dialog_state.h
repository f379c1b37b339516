#pragma once

// What the box dialog of a harvest trip and that of a production receipt or
// an internal movement have alike: the choices of lot, package type and
// percentage and their checks, the title, the ids, the error lines, the new
// global number of an administrator and the close. Where a box is stored,
// restored and looked up stays with each dialog.

#include "domain/model/reference/box_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "ui/widget/session_lists.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class PageDialogs;
class PageLife;
class WpSysStore;

// The fields of a stored box the dialog shows and edits, whichever document holds it.
struct DialogBox {
    qint64 id = -1;
    std::optional<qint64> serverId;
    qint64 number = 0;
    qint64 harvLotId = 0;
    qint64 typeId = 0;
    std::optional<qint64> percent;
    std::optional<QString> error;
    bool signDel = false;
    bool operator==(const DialogBox &) const = default;
};

template <typename Box>
DialogBox dialogBoxOf(const Box &b)
{
    return DialogBox{b.id, b.serverId, b.number, b.harvLotId, b.typeId, b.percent, b.error, b.signDel};
}

struct BoxErrorLine {
    QString text;
    bool withdrawButton = false;   // "Отменить удаление", for an administrator
    bool operator==(const BoxErrorLine &) const = default;
};

class BoxDialogState : public std::enable_shared_from_this<BoxDialogState> {
public:
    // What the dialog takes of its page.
    struct Links {
        SessionLists session;
        PageDialogs &dialogs;
        WpSysStore &sys;   // the global box numbering
        PageLife &life;
    };
    struct Facts {
        std::optional<DialogBox> box;           // none: a new box
        std::optional<HarvLotModel> firstLot;   // the lot a new box starts with
        bool readOnly = false;
        bool isAdmin = false;
        bool fromChLog = false;
        // The receipt and movement pages offer "Номер документа" for a box whose
        // update the server refused as well; the trip only for the box's own error.
        bool numberOnUpdateError = false;
    };

    virtual ~BoxDialogState();
    BoxDialogState(const BoxDialogState &) = delete;
    BoxDialogState &operator=(const BoxDialogState &) = delete;

    Obs<std::optional<HarvLotModel>> lot;
    Obs<std::optional<PackageTypeModel>> packageType;
    Obs<QString> percentText;
    Obs<bool> modDeleteCleared{false};
    Obs<QString> numberText;
    Obs<std::optional<QString>> updateError;
    Obs<std::optional<QString>> deleteError;
    Obs<bool> saveEnabled{false};

    bool isNew() const { return !m_facts.box.has_value(); }
    bool readOnly() const { return m_facts.readOnly; }
    const SessionLists &session() const { return m_links.session; }
    QString title() const;
    // "Srv: 12 Local: 3", for an administrator and a stored box.
    std::optional<QString> idsText() const;
    bool showsHistory() const;
    bool showsNumberField() const;
    std::vector<BoxErrorLine> errorLines() const;
    std::optional<qint64> percent() const;
    std::optional<qint64> newNumber() const { return m_newNumber; }

    void onLotChosen(std::optional<HarvLotModel> chosen);
    void onPackageTypeChosen(std::optional<PackageTypeModel> chosen);
    void onPercentTyped(const QString &text);
    void onQuickPercent(int value);   // the "25%", "50%" and "75%" buttons

    // "Создать" and "Сохранить": ignored while one runs and once the dialog
    // has closed, so a double click stores one box.
    virtual QCoro::Task<> onCreateTap() = 0;
    virtual QCoro::Task<> onSaveTap() = 0;
    // "Номер документа": asks, then takes a new global number kept until "Сохранить".
    QCoro::Task<> onNumberTap();
    // "Отменить удаление" of an administrator.
    virtual QCoro::Task<> onWithdrawDeletionTap() = 0;
    virtual void onHistoryTap() = 0;
    // Runs a press of the dialog's buttons for as long as the page lives.
    void spawn(QCoro::Task<> task);
    // The cancel button and the dialog's own closing.
    void cancel() { finish(false); }

    // Set by the view: closes the shown dialog.
    std::function<void(bool saved)> onClosed;
    // How the dialog ended: none while open.
    std::optional<bool> result() const { return m_result; }
    bool busy() const { return m_busy; }

protected:
    BoxDialogState(Links links, Facts facts);

    // Holds the dialog busy for one press; released however the press ends.
    class Busy final {
    public:
        explicit Busy(BoxDialogState &dialog) : m_flag(dialog.m_busy) { m_flag = true; }
        ~Busy() { m_flag = false; }
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        bool &m_flag;
    };

    // Whether a press of "Создать" or "Сохранить" may store now.
    bool mayStore() const { return !m_busy && !m_result && saveEnabled(); }
    // The stored box with the choices made (and the new number, when one was taken).
    template <typename Box>
    Box edited(Box box) const
    {
        if (m_newNumber)
            box.number = *m_newNumber;
        box.harvLotId = lot()->id;
        box.typeId = packageType()->id;
        box.percent = percent();
        return box;
    }
    // After the edited box was stored: the taken number moves the global cursor on.
    void commitNewNumber();
    void finish(bool saved);
    const Links &links() const { return m_links; }

private:
    void validate();

    Links m_links;
    Facts m_facts;
    std::optional<qint64> m_newNumber;
    std::optional<bool> m_result;
    bool m_busy = false;
};

} // namespace vm
