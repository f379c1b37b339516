#pragma once

#include "domain/model/registry/hreestr_reis_model.h"
#include "ui/page/docs_concrete_dreestr/dreestr_core.h"

#include <vector>

namespace vm {

// The driver registry of trips ("/docs_concrete_dreestr"): a stored registry
// with its trips, or a new one for the trips named by "dreestrDocPpuList".
// A save closes the registry (a new one is made), links the named trips to
// it, starts the short send and closes the page with true.
class DocsConcreteDreestrPageController final : public DreestrPageCore {
public:
    static inline const QString kSaveReason = QStringLiteral("docs_concrete_dreestr_page_controller (0), onApplyTap");
    static inline const QString kAdminSaveReason =
        QStringLiteral("docs_concrete_dreestr_page_controller (1), onAdminSave");
    static inline const QString kNoWorkPoint =
        QStringLiteral("Не выбрано рабочее место: реестр водителя создать нельзя.");
    static inline const QString kBadNumber = QStringLiteral("Номер документа не задан: реестр водителя создать нельзя.");

    DocsConcreteDreestrPageController(DreestrPageLinks links, const RouteArgs &args);

    Obs<DocStatuses> status{DocStatuses::draft};
    // Set once: whether the page was built on a closed registry (no save button, no calendar).
    bool openedClosed() const { return m_openedClosed; }
    Obs<bool> canSave{false};
    // The registry's trips and the trips named by the route, as last loaded.
    ObsList<HreestrReisModel> ppuList;
    ObsList<HreestrReisModel> addedPpuList;
    qint64 zskId() const { return m_zskId; }

    void start() override;

    // The 11 texts of a trip's row.
    QStringList ppuRow(const HreestrReisModel &trip) const;
    // Every row: the added trips, then the registry's.
    std::vector<vw::TableRow> tableRows();
    // Whether the registry may be saved into any status.
    bool validateFromStatus() const;

    // Opens the trip page; the trips are read again when it closes.
    QCoro::Task<> onRowPressed(HreestrReisModel trip);
    // The date picker: yesterday to tomorrow (only while a draft).
    QCoro::Task<> onDocDatePressed();
    void onDocDateTap() { m_life.spawn(onDocDatePressed()); }
    // Stores the closed registry and its links; true when stored.
    QCoro::Task<bool> onApplyTap();
    // Saves and, when stored, closes the page with true.
    QCoro::Task<> onSavePressed();
    void onSaveTap() { m_life.spawn(onSavePressed()); }
    // The driver's registry form of the registry's trips; only a closed
    // registry with trips prints.
    QCoro::Task<> onPrintPressed();
    void onPrintTap() { m_life.spawn(onPrintPressed()); }
    bool printEnabled() const { return status.value() == DocStatuses::closed; }

private:
    void loadPpuList();
    void loadAddedPpu();
    void saveValidator();
    void examineLinks();

    QList<qint64> m_ppuIds;
    qint64 m_zskId = -1;
    bool m_openedClosed = false;
    bool m_saving = false;
};

} // namespace vm
