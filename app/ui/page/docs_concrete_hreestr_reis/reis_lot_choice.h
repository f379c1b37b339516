#pragma once

#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/reference/material_model.h"
#include "utils/obs.h"

#include <functional>
#include <optional>
#include <vector>

namespace vm {

class SettingsStore;
class WpStore;

// The harvest lot of a trip and what it narrows. The harvest plans offered
// are one per field when the docs settings combine a field's crops, and in
// box mode only those of fields with lots; a chosen lot narrows the plans
// to its field and the materials to its crop, and chooses that material.
class ReisLotChoice final {
public:
    // What the choice reads and tells of its page.
    struct Page {
        std::function<bool()> boxMode;
        std::function<void(std::optional<MaterialModel>)> chooseMaterial;
        std::function<void()> checked;   // runs the page's checks again
    };

    ReisLotChoice(WpStore &session, SettingsStore &settings, Page page);
    ReisLotChoice(const ReisLotChoice &) = delete;
    ReisLotChoice &operator=(const ReisLotChoice &) = delete;

    std::vector<HarvLotModel> harvLotList;
    Obs<std::optional<HarvLotModel>> selectedHarvLot;
    Obs<std::vector<HarvPlanModel>> harvPlanList;
    Obs<std::vector<HarvPlanModel>> harvPlanFilteredList;
    // The materials harvested from fields, and those offered now.
    std::vector<MaterialModel> materialList;
    Obs<std::vector<MaterialModel>> materialFilteredList;

    // Reads the lots and the field materials, all offered.
    void read();
    // The plans offered, for the box mode of now.
    void rebuild();
    void select(std::optional<HarvLotModel> lot);
    // The lot as its field shows it (number, field, department, harvest
    // date, material), and its description beneath.
    QString text(const std::optional<HarvLotModel> &lot) const;
    QString subtext(const std::optional<HarvLotModel> &lot) const;

private:
    WpStore &m_session;
    SettingsStore &m_settings;
    Page m_page;
};

} // namespace vm
