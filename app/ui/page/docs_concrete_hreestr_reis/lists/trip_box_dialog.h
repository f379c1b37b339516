#pragma once

// The dialog of one box of a harvest trip: a new box ("Добавление ящика")
// or a stored one, shown, edited, given a new global number or restored from
// a refused deletion by an administrator.

#include "domain/model/reference/box_model.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_list_links.h"
#include "utils/obs.h"

#include <memory>
#include <vector>

namespace vm {

class TripBoxList;

struct TripBoxErrorLine {
    QString text;
    bool withdrawButton = false;   // "Отменить удаление", for an administrator
    bool operator==(const TripBoxErrorLine &) const = default;
};

class TripBoxDialog final : public std::enable_shared_from_this<TripBoxDialog> {
public:
    struct Setup {
        std::optional<HreestrBoxModel> box;   // none: a new box
        bool readOnly = false;
    };
    TripBoxDialog(TripBoxList &list, Setup setup);
    TripBoxDialog(const TripBoxDialog &) = delete;
    TripBoxDialog &operator=(const TripBoxDialog &) = delete;

    // Reads the box's pending records (their errors fill the panel).
    QCoro::Task<> start();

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
    const std::optional<HreestrBoxModel> &box() const { return m_setup.box; }
    QString title() const;
    // "Srv: 12 Local: 3", for an administrator and a stored box.
    std::optional<QString> idsText() const;
    bool showsHistory() const;
    bool showsNumberField() const;
    std::vector<TripBoxErrorLine> errorLines() const;
    std::optional<qint64> percent() const;
    std::optional<qint64> newNumber() const { return m_newNumber; }
    const SessionLists &session() const;

    void onLotChosen(std::optional<HarvLotModel> chosen);
    void onPackageTypeChosen(std::optional<PackageTypeModel> chosen);
    void onPercentTyped(const QString &text);
    void onQuickPercent(int value);   // the "25%", "50%" and "75%" buttons

    // "Создать" and "Сохранить": ignored while one runs and once the dialog
    // has closed, so a double click stores one box.
    QCoro::Task<> onCreateTap();
    QCoro::Task<> onSaveTap();
    QCoro::Task<> onNumberTap();
    QCoro::Task<> onWithdrawDeletionTap();
    void onHistoryTap();
    // Runs a press of the dialog's buttons for as long as the page lives.
    void spawn(QCoro::Task<> task);
    // The cancel button and the dialog's own closing.
    void cancel() { finish(false); }

    // Set by the view: closes the shown dialog.
    std::function<void(bool saved)> onClosed;
    // How the dialog ended: none while open.
    std::optional<bool> result() const { return m_result; }
    bool busy() const { return m_busy; }

private:
    void validate();
    void finish(bool saved);
    qint64 userId() const;

    TripBoxList &m_list;
    Setup m_setup;
    std::optional<qint64> m_newNumber;
    std::optional<bool> m_result;
    bool m_busy = false;
};

} // namespace vm
