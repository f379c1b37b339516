#include "demo/demo_site.h"

#include "utils/json.h"

namespace vm::test::demo {
namespace {

// Every reference collection the program downloads by name.
constexpr const char *kCollections[] = {
    "get_agnlist",         "get_cargo_points",   "get_crops",          "get_dicmounts",
    "get_docs",            "get_driver_tiket_series", "get_drivers",   "get_equipment",
    "get_faceacc",         "get_fonds",          "get_full_box_list",  "get_harv_lots",
    "get_harv_plans",      "get_mat_groups",     "get_material_sort_list", "get_materials",
    "get_max_vehile_weight", "get_package_types", "get_parties",       "get_personal_storage_faceacc",
    "get_store_oper",      "get_storeplaces",    "get_stores",         "get_tech_list",
    "get_tech_oper",       "get_work_shifts",    "get_box_list",       "get_remn_list",
    "get_prod_order",      "get_prod_order_materials",
};

constexpr const char *kSite = R"({
  "users": [{"login": "DEMO", "pin": 1234, "user_id": 1001}],
  "get_adm_wp": [{"id": 12, "wp_name": "Весы 1", "wp_desc": "Въездные весы", "wp_zsk": 3}],
  "get_crew": [{"_0": 1, "_1": "Демо Весовщик", "_2": "весовщик", "_3": 1001, "_4": "demo", "_5": "1234",
                "_6": 1, "_7": 1, "_8": 0, "_9": 0}],
  "get_w_points": [{"_0": 12, "_1": 1, "_2": "Весы 1", "_3": "Въездные весы", "_4": 3, "_5": "Демо-элеватор",
                    "_6": 1, "_7": "001", "_8": "ООО «Демо»", "_9": null, "_10": "01", "_11": "Элеватор",
                    "_12": 1, "_13": 0, "_14": 0, "_15": "пос. Демо", "_16": 0, "_17": 0}],
  "get_zsk_stat": [{"_0": 3, "_1": 0, "_2": null, "_3": null, "_4": null, "_5": null}]
})";

} // namespace

QByteArray siteSeed()
{
    Json site = Json::parse(kSite);
    for (const char *name : kCollections) {
        if (!site.contains(name))
            site[name] = Json::array();
    }
    return QByteArray::fromStdString(site.dump());
}

} // namespace vm::test::demo
