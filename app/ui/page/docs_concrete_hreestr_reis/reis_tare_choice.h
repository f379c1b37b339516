#pragma once

#include "domain/model/docs/small_records.h"
#include "domain/model/reference/driver_model.h"
#include "domain/model/reference/tech_model.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace vm {

class Clock;
class Navigator;
class PageLife;
class SettingsStore;
class VehicleSet;
class WpDocsStore;
class WpStore;

// The tare entry of a harvest trip: the entries offered and the one chosen.
// Choosing an entry takes its weight and date as the trip's tare and, when
// the weigher chose it, its vehicle, trailer and driver. With the tare rules
// of the docs settings on, a change of the vehicle, trailer or driver (or a
// typed tare weight) chooses the entry that matches, or none.
class ReisTareChoice final {
public:
    struct Links {
        WpStore &session;
        WpDocsStore &docs;
        SettingsStore &settings;
        const Clock &clock;
        Navigator &navigator;
    };

    // What the choice reads and sets of its page.
    struct Page {
        VehicleSet &vehicles;
        Obs<std::optional<double>> &tara;
        Obs<std::optional<double>> &taraScale;   // the tare as weighed, when it came from the scale
        Obs<std::optional<DateTime>> &taraDate;
        std::function<bool()> statusOpen;        // a draft or a trip in work
        std::function<bool()> everyEntry;        // offer the old entries too (an administrator's closed trip)
        std::function<void()> checked;           // runs the page's checks again
    };

    ReisTareChoice(PageLife &life, Links links, Page page);
    ReisTareChoice(const ReisTareChoice &) = delete;
    ReisTareChoice &operator=(const ReisTareChoice &) = delete;

    Obs<std::vector<TaraModel>> taraList;
    Obs<std::optional<TaraModel>> selectedTara;

    // The entries offered: the recent ones, or every one.
    void load();
    // Chooses `entry`. `fromItems`: chosen by the rules, which keep the
    // vehicle, trailer and driver as they are.
    void select(std::optional<TaraModel> entry, bool fromItems);
    // The weigher's own choice, kept in the log.
    void choose(std::optional<TaraModel> entry);
    // "Создать тару": a new entry made on the tare page is chosen.
    QCoro::Task<> create();

    // What a change of the vehicle, the trailer, the driver or the typed
    // tare weight chooses; called before the page takes the change.
    void transportChanging(const std::optional<TechModel> &transport);
    void trailerChanging(const std::optional<TechModel> &trailer);
    void driverChanging(const std::optional<DriverModel> &driver);
    void weightTyped(std::optional<double> weight);

    // "<weight> (<vehicle number>)".
    QString text(const std::optional<TaraModel> &entry) const;
    // Weighed at least the warning age ago (the list marks it).
    bool isOld(const TaraModel &entry) const;

private:
    bool rulesApply() const;

    PageLife &m_life;
    Links m_links;
    Page m_page;
};

} // namespace vm
