#pragma once

#include "domain/model/docs/small_records.h"
#include "domain/model/reference/person_model.h"
#include "domain/model/reference/work_shift_model.h"
#include "ui/page/doc_core/page_seams.h"
#include "ui/page/doc_core/vehicle_set.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "ui/widget/app_docs_status_panel.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

namespace vm {

class RfidStore;
class SettingsStore;
class WpDocsStore;
class WpStore;

// What the tare weighing page works with: the session and document stores,
// the RFID reads (none without a reader) and the settings, besides its seams.
struct TarePageLinks {
    WpStore &session;
    WpDocsStore &docs;
    RfidStore *rfid = nullptr;
    SettingsStore &settings;
    PageSeams seams;
    Navigator &navigator;

    static TarePageLinks of(const RouteContext &context);
};

// The tare weighing page ("/docs_concrete_tare"): one new entry of the tare
// journal, the empty weight of a vehicle with its trailer and driver. It
// never opens a stored entry. A save closes the page with the new entry's
// local id; closing it otherwise gives none.
class DocsConcreteTaraPageController final : public PageController {
public:
    explicit DocsConcreteTaraPageController(TarePageLinks links);
    ~DocsConcreteTaraPageController() override;

    // " (кг)": the unit of the weighing point, " ()" without one.
    const QString dicmountStr;

    ObsList<WorkShiftModel> &workShiftList;
    Obs<std::optional<WorkShiftModel>> selectedWorkShift;
    std::vector<PersonModel> weigherList;
    Obs<std::optional<PersonModel>> selectedWeigher;
    ObsList<TechModel> &transportList;
    ObsList<TechModel> &trailerList;
    std::vector<DriverModel> driverList;
    VehicleSet vehicles;

    Obs<std::optional<double>> tara;
    Obs<std::optional<double>> scaleTara;
    Obs<std::optional<DateTime>> taraDate;
    Obs<QString> docDate;   // "dd.MM.yyyy" of the shift date
    Obs<QString> comment;
    Obs<bool> saveEnabled{false};
    // What a save still lacks, one row per missing value, for the page to name.
    Obs<StatusTooltips> missing;
    const DateTime &selectedDate() const { return m_selectedDate.date(); }

    void onTransportSelected(std::optional<TechModel> transport);
    void onTrailerSelected(std::optional<TechModel> trailer);
    void onDriverSelected(std::optional<DriverModel> driver);
    void onWorkShiftSelected(std::optional<WorkShiftModel> shift);
    void onWeigherSelected(std::optional<PersonModel> person);
    // The weighing form changed the tare.
    void onWeightChanged();
    void onCommentChanged(const QString &text) { comment.set(text); }

    std::vector<DriverModel> onDriverFind(const QString &text) const;
    QString driverSubtitle(const std::optional<DriverModel> &driver) const;

    // The reader's read, as the RFID store broadcasts it.
    void onRfid(const std::optional<RfidDataModel> &read);
    QCoro::Task<> onRfidLoadingTap();
    QCoro::Task<> onDatePressed();
    // Stores the entry (and the weight correction when the tare was typed
    // over the scale's reading), starts the short send and closes the page
    // with the entry's local id. Nothing while a save is not allowed.
    QCoro::Task<> onSaveTap();
    bool rfidEnabled() const;

    // The first shift in list order that holds the moment's minute of the day.
    static std::optional<WorkShiftModel> shiftAt(const std::vector<WorkShiftModel> &shifts, const DateTime &moment);
    // The entry a save stores, as it stands now (none while a save is not allowed).
    std::optional<TaraModel> entry() const;

    void close() override;

private:
    void saveValidator();
    void updateDate();

    TarePageLinks m_links;
    PageLife m_life;
    // The entry's shift date: that of its shift, until one is picked.
    ShiftDateChoice m_selectedDate;
    Subscription m_rfidSubscription;
    bool m_saving = false;
};

} // namespace vm
