#include "demo/demo_site.h"

#include "utils/json.h"

#include <QDate>

namespace vm::test::demo {
namespace {

// Every reference collection the program downloads by name; those the site
// below does not fill answer with no records.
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

// Every id a reference names is one of the references here: the point's
// legal person and agent are the site's own agent, "ООО «Демо»" (5). The
// bakery's receiving site (4, of "АО «Хлебзавод»") is the site a shipment
// order to a site ships to; no computer here is bound to its point.
constexpr const char *kSite = R"({
  "users": [{"login": "DEMO", "pin": 1234, "user_id": 1001}],
  "get_adm_wp": [{"id": 12, "wp_name": "Весы 1", "wp_desc": "Въездные весы", "wp_zsk": 3}],
  "get_crew": [{"_0": 1, "_1": "Демо Весовщик", "_2": "весовщик", "_3": 1001, "_4": "demo", "_5": "1234",
                "_6": 1, "_7": 1, "_8": 0, "_9": 0}],
  "get_w_points": [{"_0": 12, "_1": 1, "_2": "Весы 1", "_3": "Въездные весы", "_4": 3, "_5": "Демо-элеватор",
                    "_6": 5, "_7": "001", "_8": "ООО «Демо»", "_9": 1, "_10": "01", "_11": "Элеватор",
                    "_12": 5, "_13": 0, "_14": 0, "_15": "пос. Демо", "_16": 0, "_17": 0},
                   {"_0": 13, "_1": 1, "_2": "Весы ХЗ", "_3": "Весы хлебзавода", "_4": 4, "_5": "Хлебзавод",
                    "_6": 7, "_7": "003", "_8": "АО «Хлебзавод»", "_9": 1, "_10": "01", "_11": "Хлебзавод",
                    "_12": 7, "_13": 0, "_14": 0, "_15": "г. Демск, ул. Мельничная, 3", "_16": 0, "_17": 0}],
  "get_zsk_stat": [{"_0": 3, "_1": 0, "_2": null, "_3": null, "_4": null, "_5": null}],

  "get_docs": [
    {"_0": 1, "_1": 13, "_2": "ОТ", "_3": 1, "_5": "doc_outcome", "_6": "Отгрузка с ЗСК", "_7": 1, "_8": 0},
    {"_0": 2, "_1": 3, "_2": "ПП", "_3": 1, "_5": "doc_prod_income", "_6": "Приход из производства", "_7": 1, "_8": 0},
    {"_0": 3, "_1": 4, "_2": "ВП", "_3": 1, "_5": "doc_new_inmove", "_6": "Внутреннее перемещение", "_7": 1, "_8": 0},
    {"_0": 4, "_1": 5, "_2": "РП", "_3": 1, "_5": "doc_hreestr", "_6": "Реестр приемки зерна весовщиком", "_7": 1,
     "_8": 1},
    {"_0": 6, "_1": 10, "_2": "РУ", "_3": 1, "_5": "doc_hreestr", "_6": "Реестр прихода урожая", "_7": 1, "_8": 0}],
  "get_dicmounts": [{"_0": 1, "_1": "кг", "_2": 1, "_5": 1, "_6": 1}, {"_0": 2, "_1": "т", "_2": 0, "_3": 1, "_4": 1000,
                     "_5": 1, "_6": 0}],
  "get_work_shifts": [{"_0": 1, "_1": 3, "_2": 1, "_3": "8:00:00.000000", "_4": "20:00:00.000000", "_5": 0},
                      {"_0": 2, "_1": 3, "_2": 2, "_3": "20:00:00.000000", "_4": "8:00:00.000000", "_5": 1}],
  "get_agnlist": [
    {"_0": 5, "_1": "ООО «Демо»", "_2": "Общество с ограниченной ответственностью «Демо»", "_3": "пос. Демо, 1",
     "_4": "6100000001", "_5": "610001001", "_6": "1026100000001", "_8": 0, "_10": 1},
    {"_0": 6, "_1": "ООО «Нива»", "_2": "Общество с ограниченной ответственностью «Нива»", "_3": "ст. Нивская, 7",
     "_4": "6100000002", "_5": "610001002", "_6": "1026100000002", "_8": 1, "_10": 2},
    {"_0": 7, "_1": "АО «Хлебзавод»", "_2": "Акционерное общество «Хлебзавод»", "_3": "г. Демск, ул. Мельничная, 3",
     "_4": "6100000003", "_6": "1026100000003", "_8": 0, "_10": 3}],
  "get_tech_list": [
    {"_0": 11, "_1": "Грузовой", "_2": "А123ВС 161", "_3": "6520", "_4": "КАМАЗ", "_5": "E200001", "_8": 1, "_9": 0,
     "_10": 1, "_12": 3, "_13": 5},
    {"_0": 12, "_1": "Грузовой", "_2": "М456ОР 61", "_3": "5440", "_4": "МАЗ", "_5": "E200002", "_8": 1, "_9": 0,
     "_10": 1, "_12": 2, "_13": 6},
    {"_0": 13, "_1": "Грузовой", "_2": "Т789КХ 161", "_3": "45143", "_4": "КАМАЗ", "_8": 1, "_9": 0, "_10": 1, "_12": 3},
    {"_0": 21, "_1": "Прицеп", "_2": "РК 7731 61", "_3": "8560", "_4": "СЗАП", "_5": "E200021", "_8": 0, "_9": 0,
     "_10": 1, "_12": 2},
    {"_0": 22, "_1": "Прицеп", "_2": "РО 1204 61", "_3": "8543", "_4": "СЗАП", "_8": 0, "_9": 0, "_10": 1, "_12": 2},
    {"_0": 31, "_1": "Комбайн", "_2": "КЗ 0001 61", "_3": "Акрос 595", "_4": "Ростсельмаш", "_8": 0, "_9": 1,
     "_10": 0, "_11": 9.0}],
  "get_drivers": [
    {"_0": 41, "_1": "Петров Пётр Петрович", "_2": "0412", "_3": "K0412", "_4": 0, "_5": "61 12 345678",
     "_6": "2019-04-12T00:00:00", "_7": 5, "_8": "12.04.1980", "_9": 0},
    {"_0": 42, "_1": "Сидоров Иван Андреевич", "_2": "0533", "_4": 1, "_7": 6, "_8": "03.09.1975", "_9": 0},
    {"_0": 43, "_1": "Кузнецов Алексей", "_2": "0611", "_4": 0, "_7": 5, "_9": 0},
    {"_0": 44, "_1": "Уволенный Семён", "_2": "0100", "_4": 0, "_9": 1}],
  "get_driver_tiket_series": [{"_0": 1, "_1": 41, "_2": "2026-01-10T00:00:00", "_3": 1000, "_4": 1999}],
  "get_crops": [{"_0": 1, "_1": "Пшеница", "_2": 101}, {"_0": 2, "_1": "Ячмень", "_2": 102},
                {"_0": 3, "_1": "Подсолнечник", "_2": 103}],
  "get_mat_groups": [{"_0": 1, "_1": "Зерно", "_2": 1}, {"_0": 2, "_1": "Готовая продукция", "_2": 2}],
  "get_material_sort_list": [{"_0": 1, "_1": "3 класс", "_2": 1, "_3": 1}, {"_0": 2, "_1": "4 класс", "_2": 2, "_3": 1}],
  "get_materials": [
    {"_0": 51, "_1": 1, "_2": "Пшеница 3 кл.", "_3": 1, "_4": "кг", "_5": 1, "_6": 1, "_7": 1},
    {"_0": 52, "_1": 1, "_2": "Ячмень фуражный", "_3": 1, "_4": "кг", "_5": 2, "_6": 1},
    {"_0": 53, "_1": 1, "_2": "Подсолнечник", "_3": 1, "_4": "кг", "_5": 3, "_6": 1},
    {"_0": 54, "_1": 2, "_2": "ГП Мука пшеничная в/с", "_3": 1, "_4": "кг", "_5": 1, "_6": 0}],
  "get_fonds": [{"_0": 61, "_1": "Собственный", "_2": 1, "_3": "2026", "_4": 0, "_5": 1},
                {"_0": 62, "_1": "Давальческий", "_2": 2, "_3": "2026", "_4": 0, "_5": 2},
                {"_0": 63, "_1": "Урожай 2026", "_2": 3, "_3": "2026", "_4": 1, "_5": 3}],
  "get_stores": [
    {"_0": 71, "_1": 0, "_2": null, "_3": "С-1", "_4": "Силос 1", "_5": "Силос", "_6": 1, "_7": 1, "_8": 1, "_9": 1, "_10": 1},
    {"_0": 72, "_1": 0, "_2": null, "_3": "С-2", "_4": "Силос 2", "_5": "Силос", "_6": 1, "_7": 0, "_8": 1, "_9": 1, "_10": 1},
    {"_0": 73, "_1": 0, "_2": null, "_3": "Склад-3", "_4": "Напольный склад", "_5": "Склад", "_6": 2, "_7": 0, "_8": 0,
     "_9": 0, "_10": 2},
    {"_0": 74, "_1": 0, "_2": 11, "_3": "ТС-11", "_4": "Кузов А123ВС 161", "_5": "Автомобиль", "_6": 3, "_7": 0,
     "_8": 0, "_9": 0}],
  "get_storeplaces": [{"_0": 81, "_1": 71, "_2": 1, "_3": 500, "_4": "Ячейка 1"},
                      {"_0": 82, "_1": 71, "_2": 2, "_3": 500, "_4": "Ячейка 2"}],
  "get_store_oper": [{"_0": 91, "_1": "Отгрузка покупателю", "_2": 1, "_3": 0},
                     {"_0": 92, "_1": "Приёмка с поля", "_2": 0, "_3": 1},
                     {"_0": 93, "_1": "Перемещение между складами", "_2": 0, "_3": 0},
                     {"_0": 94, "_1": "Приход продукции помола", "_2": 0, "_3": 1}],
  "get_tech_oper": [{"_0": 95, "_1": "Помол", "_2": 94}],
  "get_equipment": [{"_0": 96, "_1": 31, "_2": "Жатка 9 м"}],
  "get_cargo_points": [
    {"_0": 101, "_1": "Демо-элеватор", "_2": "пос. Демо, 1", "_3": "ГП-1", "_4": 5, "_5": 3,
     "_6": "2026-01-01T00:00:00", "_7": "2026-01-01T00:00:00"},
    {"_0": 102, "_1": "Хлебзавод", "_2": "г. Демск, ул. Мельничная, 3", "_3": "ГП-2", "_4": 7, "_5": 4,
     "_6": "2026-01-01T00:00:00", "_7": "2026-01-01T00:00:00"}],
  "get_faceacc": [{"_0": 111, "_1": 6, "_2": 17, "_3": "2026-01-01T00:00:00", "_4": "Договор 17", "_5": "ЛС Нива"},
                  {"_0": 112, "_1": 7, "_2": 21, "_3": "2026-01-01T00:00:00", "_4": "Договор 21", "_5": "ЛС Хлебзавод"}],
  "get_personal_storage_faceacc": [{"_0": 115, "_1": 3, "_2": 6, "_3": 1, "_4": "01", "_5": 62, "_6": 51,
                                    "_7": 120000.0}],
  "get_parties": [{"_0": 121, "_1": 5, "_2": 1, "_3": "2026-07-15T00:00:00", "_4": 5, "_5": 61},
                  {"_0": 122, "_1": 5, "_2": 2, "_3": "2026-07-20T00:00:00", "_4": 6, "_5": 62}],
  "get_harv_plans": [{"_0": 131, "_1": 1, "_2": "Поле 12", "_3": 1, "_4": "Отделение 1", "_5": 1, "_6": 51, "_7": "12/1",
                      "_8": "Пшеница 3 кл."},
                     {"_0": 132, "_1": 2, "_2": "Поле 7", "_3": 2, "_4": "Отделение 1", "_5": 1, "_6": 52, "_7": "7/1",
                      "_8": "Ячмень фуражный"}],
  "get_harv_lots": [{"_0": 141, "_1": 51, "_2": 1, "_3": "HL-141", "_4": 1, "_5": "2026-07-15T00:00:00", "_6": 1,
                     "_7": "Пшеница, поле 12", "_8": "2026-07-15T00:00:00", "_9": "2026-07-15T00:00:00"},
                    {"_0": 142, "_1": 52, "_3": "HL-142", "_4": 2, "_5": "2026-07-18T00:00:00", "_6": 2,
                     "_7": "Ячмень, поле 7", "_8": "2026-07-18T00:00:00", "_9": "2026-07-18T00:00:00"}],
  "get_package_types": [{"_0": 151, "_1": "Биг-бэг", "_2": 1.0, "_3": 0.9, "_4": 0.9, "_5": 2.5},
                        {"_0": 152, "_1": "Контейнер", "_2": 1.2, "_3": 1.0, "_4": 1.2, "_5": 40.0}],
  "get_box_list": [{"_0": 161, "_1": 3, "_2": 701, "_3": 151, "_4": 950.0, "_5": "2026-07-16T10:00:00", "_6": 73,
                    "_7": 51, "_8": 141, "_9": 5, "_10": 61},
                   {"_0": 162, "_1": 3, "_2": 702, "_3": 151, "_4": 980.5, "_5": "2026-07-16T10:20:00", "_6": 73,
                    "_7": 51, "_8": 141, "_9": 5, "_10": 61}],
  "get_full_box_list": [{"_0": 161, "_1": 3, "_2": 701, "_3": 151, "_4": 950.0, "_5": "2026-07-16T10:00:00", "_6": 73,
                         "_7": 51, "_8": 141, "_9": 5, "_10": 61},
                        {"_0": 162, "_1": 3, "_2": 702, "_3": 151, "_4": 980.5, "_5": "2026-07-16T10:20:00", "_6": 73,
                         "_7": 51, "_8": 141, "_9": 5, "_10": 61}],
  "get_remn_list": [{"_0": 171, "_1": 71, "_2": 81, "_3": 51, "_4": 61, "_5": 5, "_6": 250000.0},
                    {"_0": 172, "_1": 72, "_3": 52, "_4": 62, "_5": 6, "_6": 84000.0}],
  "get_max_vehile_weight": [{"_0": 181, "_1": 2, "_2": 0, "_3": 18000.0}, {"_0": 182, "_1": 3, "_2": 0, "_3": 25000.0},
                            {"_0": 183, "_1": 2, "_2": 1, "_3": 16000.0}],
  "get_prod_order": [{"_0": 191, "_1": 3, "_2": 31, "_3": 95, "_4": "2026-12-01T00:00:00", "_5": "2026-12-31T00:00:00",
                      "_6": 500000, "_7": 1, "_9": "2026-12-01T00:00:00", "_10": 7001, "_11": 1, "_12": 5, "_13": 61,
                      "_14": 73, "_15": 71, "_16": 93, "_17": 1, "_18": "01"}],
  "get_prod_order_materials": [{"_0": 201, "_1": 191, "_2": 51, "_3": 0, "_4": 250000.0},
                               {"_0": 202, "_1": 191, "_2": 54, "_3": 1, "_4": 0.0}]
})";

// The site's open shipment order: wheat of the site's own party to the
// bakery, dated the day the demo runs (an older order asks to be closed).
Json demoOrder(const QDate &day)
{
    const QString today = day.toString(Qt::ISODate);
    Json order = Json::parse(R"({"_0": 501, "_1": 13, "_2": "РО", "_3": 7, "_4": 51, "_5": 61, "_6": 5, "_7": 3,
                                 "_8": 7, "_10": 112, "_13": 1, "_15": 102, "_16": 101, "_": "I"})");
    order["_11"] = today.toStdString();
    order["_22"] = QString(today + QStringLiteral("T07:00:00")).toStdString();
    return order;
}

// ---- production receipts with boxes
// The mill's grinding ("Помол") puts its product into store by an income
// operation, which a receipt carries as its placement operation: the server
// keeps one with every receipt it gives back.
// The mill's own store of the order's combine, whose product is received
// into a silo; the point works in the mixed cargo mode, where a receipt is
// spread over boxes when the weigher ticks it; box numbers come from the
// server's global reserve, starting where the demo's labels are easy to tell.
// The product's boxes belong to the mill's lot of that product (milled from
// field 12's wheat), so that the box table, which names a box's goods by its
// lot, and the labels, which name the receipt's product, agree.
void addReceiptSite(Json &site)
{
    site["get_harv_lots"].push_back(Json::parse(R"({"_0": 143, "_1": 54, "_3": "HL-143", "_4": 1,
        "_5": "2026-12-01T00:00:00", "_6": 3, "_7": "Мука в/с, помол", "_8": "2026-12-01T00:00:00",
        "_9": "2026-12-01T00:00:00"})"));
    site["get_stores"].push_back(Json::parse(R"({"_0": 75, "_1": 0, "_2": 31, "_3": "Цех-1", "_4": "Цех помола",
                                               "_5": "Цех", "_6": 2, "_7": 0, "_8": 0, "_9": 0, "_10": 1})"));
    site["get_w_points"][0]["_16"] = 2;
    site["next_global_docnum"] = kFirstBoxNumber;
}

// ---- The harvest trip journey's additions.
// The store operation a harvest registry is made with: the program takes the
// site's field receipt by its fixed id.
void addHarvestTripData(Json &site)
{
    site["get_store_oper"].push_back(Json::parse(R"({"_0": 2129, "_1": "Приход урожая с поля", "_2": 0, "_3": 1})"));
    // The open production order the harvest silo takes the field's grain of the year's crop fund for.
    site["get_prod_order"].push_back(Json::parse(R"({"_0": 192, "_1": 3, "_2": 31, "_3": 95, "_4": "2026-12-01T00:00:00",
        "_5": "2026-12-31T00:00:00", "_6": 300000, "_7": 1, "_9": "2026-12-01T00:00:00", "_10": 7002, "_11": 1, "_12": 5,
        "_13": 63, "_14": 73, "_15": 71, "_16": 93, "_17": 1, "_18": "01"})"));
    // The numbering of the parties of container groups loaded in the field.
    site["get_docs"].push_back(Json::parse(R"({"_0": 5, "_1": 26, "_2": "ПК", "_3": 1, "_5": "doc_con_group_party",
        "_6": "Приемка партий группы контейнеров", "_7": 1, "_8": 0})"));
    site["get_prod_order_materials"].push_back(Json::parse(R"({"_0": 203, "_1": 192, "_2": 51, "_3": 0, "_4": 150000.0})"));
}
// ---- end of the harvest trip journey's additions.

// The store operations a new internal movement starts with: out of the
// sending store and into the receiving one.
void addMovementStoreOperations(Json &site)
{
    site["get_store_oper"].push_back(Json::parse(R"j({"_0": 2420, "_1": "Перемещение (расход)", "_2": 0, "_3": 0})j"));
    site["get_store_oper"].push_back(Json::parse(R"j({"_0": 2421, "_1": "Перемещение (приход)", "_2": 0, "_3": 1})j"));
}

} // namespace

QByteArray siteSeed(const QDate &today)
{
    Json site = Json::parse(kSite);
    addHarvestTripData(site);
    const QDate day = today.isValid() ? today : QDate::currentDate();
    site["get_outcome_task_list_v2"] = Json::array({demoOrder(day)});
    addReceiptSite(site);
    // The production orders run through the month the demo runs in, so that
    // the demo and the journeys find an open order whatever the date.
    const QDate monthStart(day.year(), day.month(), 1);
    const std::string from = monthStart.toString(Qt::ISODate).toStdString() + "T00:00:00";
    const std::string to = monthStart.addMonths(1).addDays(-1).toString(Qt::ISODate).toStdString() + "T00:00:00";
    for (Json &order : site["get_prod_order"]) {
        order["_4"] = from;
        order["_5"] = to;
        order["_9"] = from;
    }
    addMovementStoreOperations(site);
    for (const char *name : kCollections) {
        if (!site.contains(name))
            site[name] = Json::array();
    }
    return QByteArray::fromStdString(site.dump());
}

} // namespace vm::test::demo
