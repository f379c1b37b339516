#include "reference_samples.h"

#include <tuple>

namespace vm::test {
namespace {

DateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return DateTime::fromParts(year, month, day, hour, minute, second);
}

QString t(const char *utf8) { return QString::fromUtf8(utf8); }

using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;
using std::chrono::seconds;

template <class Model>
RefSamples<Model> inOrder(QList<Model> given, QList<int> readOrder)
{
    QList<Model> expected;
    for (int i : readOrder)
        expected.append(given[i]);
    return {given, expected};
}

template <class Model>
RefSamples<Model> unordered(QList<Model> given)
{
    return {given, given, false};
}

} // namespace

bool sameFields(const DriverModel &a, const DriverModel &b)
{
    return std::tie(a.id, a.driverfio, a.drvTabnumb, a.keyNumb, a.signFired, a.lic, a.licDate, a.agnId,
                    a.shortBirthday, a.dismissed)
           == std::tie(b.id, b.driverfio, b.drvTabnumb, b.keyNumb, b.signFired, b.lic, b.licDate, b.agnId,
                       b.shortBirthday, b.dismissed);
}

bool sameFields(const StockRemainderModel &a, const StockRemainderModel &b)
{
    return std::tie(a.id, a.storeId, a.cellId, a.materialId, a.partyFondId, a.partyAgnId, a.value)
           == std::tie(b.id, b.storeId, b.cellId, b.materialId, b.partyFondId, b.partyAgnId, b.value);
}

RefSamples<AgnlistModel> samples(refdata::Agnlist)
{
    return inOrder<AgnlistModel>(
        {{3, t("Бета"), t("ООО Бета"), t("ул. Полевая, 1"), t("7701000001"), t("770101001"), t("1027700000001"),
          t("12345678"), true, t("+7 900 000-00-01"), 11, 40},
         {1, t("Альфа"), t("АО Альфа"), {}, {}, {}, t("1027700000002"), {}, false, {}, 12, {}},
         {2, t("Гамма"), t("ИП Гамма"), {}, t("7701000003"), {}, t("3047700000003"), {}, true, {}, 11, 41}},
        {1, 0, 2});
}

RefSamples<BoxModel> samples(refdata::Boxes)
{
    return unordered<BoxModel>({{7, 100, 501, 2, 1234.5, at(2024, 3, 1, 10, 30, 15), 9, 31, 44, 12, 3},
                                {8, 100, 502, 2, 0.25, at(2023, 12, 31, 23, 59, 59), 9, 32, 45, 13, 4}});
}

RefSamples<CargoPointModel> samples(refdata::CargoPoints)
{
    return unordered<CargoPointModel>(
        {{4, t("Склад №1"), t("с. Полевое"), t("SK1"), 12, 100, at(2024, 1, 2, 8), at(2024, 2, 3, 9)},
         {5, {}, t("г. Зерноград"), t("ZG"), {}, {}, at(2023, 5, 6), at(2023, 5, 7)}});
}

RefSamples<CropModel> samples(refdata::Crops)
{
    return unordered<CropModel>({{1, t("Пшеница"), 101}, {2, t("Ячмень"), 102}});
}

RefSamples<DicmountModel> samples(refdata::Dicmounts)
{
    return unordered<DicmountModel>({{166, t("кг"), true, {}, {}, 1, true}, {168, t("т"), false, 166, 1000, 1, false}});
}

RefSamples<collections::DocModel> samples(refdata::Docs)
{
    return inOrder<collections::DocModel>(
        {{10, 5, t("ОТ"), 120, 130, t("doc_outcome"), t("outcome"), 3, true},
         {11, 2, t("ПР"), 1, {}, t("doc_prod_income"), t("prodincome"), 4, false},
         {12, 9, t("ВП"), 77, 0, t("doc_inmove"), t("inmove"), 5, true}},
        {1, 0, 2});
}

RefSamples<DriverTiketSeriesModel> samples(refdata::DriverTiketSeries)
{
    return inOrder<DriverTiketSeriesModel>({{1, 40, at(2024, 6, 1), 100, 199},
                                            {2, 40, at(2023, 6, 1), 1, 99},
                                            {3, 41, at(2024, 7, 15, 12), 500, 599}},
                                           {1, 0, 2});
}

RefSamples<DriverModel> samples(refdata::Drivers)
{
    return inOrder<DriverModel>({{40, t("Петров Пётр"), t("0042"), t("K-42"), false, t("77 01 123456"),
                                  at(2020, 4, 5), 12, t("05.04.1980"), false},
                                 {41, t("Иванов Иван"), {}, {}, true, {}, {}, {}, {}, true}},
                                {1, 0});
}

RefSamples<EquipmentModel> samples(refdata::Equipment)
{
    return unordered<EquipmentModel>({{1, 70, t("Прицеп-самосвал")}, {2, 71, {}}});
}

RefSamples<FaceaccModel> samples(refdata::Faceacc)
{
    return unordered<FaceaccModel>(
        {{1, 12, 1001, at(2022, 1, 10), t("Договор 5"), t("Счёт Бета")}, {2, 13, 1002, at(2022, 2, 11), {}, {}}});
}

RefSamples<FondModel> samples(refdata::Fonds)
{
    return inOrder<FondModel>({{1, t("Семенной"), 2, {}, false, {}},
                               {2, t("Продовольственный"), 7, t("2023"), true, FondTypes::type2},
                               {3, t("Семенной"), 1, t("2024"), true, FondTypes::type3}},
                              {1, 2, 0});
}

RefSamples<BoxModel> samples(refdata::FullBoxList)
{
    return unordered<BoxModel>({{17, 101, 601, 3, 980.0, at(2024, 8, 1, 6), 10, 33, 46, 14, 5},
                                {18, 102, 602, 3, 15.75, at(2024, 8, 2, 7), 11, 34, 47, 15, 6}});
}

RefSamples<HarvLotModel> samples(refdata::HarvLots)
{
    return unordered<HarvLotModel>({{1, 31, 5, t("NAV-1"), 300, at(2024, 7, 20), 1, t("Первая партия"),
                                     at(2024, 7, 21, 9), at(2024, 7, 20, 18)},
                                    {2, 32, {}, t(""), 301, at(2024, 7, 22), 2, {}, at(2024, 7, 22, 10),
                                     at(2024, 7, 22, 10)}});
}

RefSamples<HarvPlanModel> samples(refdata::HarvPlans)
{
    return unordered<HarvPlanModel>(
        {{1, 300, t("П-12"), 101, 31, t("Отделение 1"), 7, t("СО-2024-1"), t("Пшеница озимая")},
         {2, 301, t("П-13"), {}, {}, {}, {}, {}, {}}});
}

RefSamples<MatGroupModel> samples(refdata::MatGroups)
{
    return unordered<MatGroupModel>({{1, t("Зерно"), 501, at(2024, 1, 1, 1, 2, 3)}, {2, t("Семена"), {}, {}}});
}

RefSamples<MaterialSortModel> samples(refdata::MaterialSortList)
{
    return unordered<MaterialSortModel>({{5, t("Безостая 1"), 601, 1}, {6, t("Без сорта"), {}, {}}});
}

RefSamples<MaterialModel> samples(refdata::Materials)
{
    return unordered<MaterialModel>({{31, 1, t("Пшеница 3 кл."), 166, t("кг"), 1, true, 5},
                                     {32, 1, t("Ячмень фуражный"), 168, t("т"), 2, false, {}}});
}

RefSamples<MaxVehileWeightModel> samples(refdata::MaxVehileWeight)
{
    return {{{-1, 2, false, 18.0}, {-1, 3, true, 38.5}, {17, 5, true, 44.0}},
            {{1, 2, false, 18.0}, {2, 3, true, 38.5}, {3, 5, true, 44.0}},
            false,
            false};
}

RefSamples<PackageTypeModel> samples(refdata::PackageTypes)
{
    return unordered<PackageTypeModel>({{1, t("Биг-бэг"), 1.2, 0.9, 0.9, 2.5}, {2, t("Ящик"), 0.3, 0.4, 0.6, 0.75}});
}

RefSamples<PartyModel> samples(refdata::Parties)
{
    return inOrder<PartyModel>({{1, 77, 15, at(2024, 8, 1), 12, 2},
                                {2, 77, -1, at(2024, 8, 2), 13, 3},
                                {3, 78, 3, at(2024, 8, 3), 12, 2}},
                               {1, 2, 0});
}

RefSamples<PersonalStorageFaceaccModel> samples(refdata::PersonalStorageFaceacc)
{
    return unordered<PersonalStorageFaceaccModel>(
        {{1, 100, 12, 7, t("D7"), 2, 31, 1500.5}, {2, 100, 13, {}, {}, 3, 32, 0.0}});
}

RefSamples<StockRemainderModel> samples(refdata::StockRemainders)
{
    const QList<StockRemainderModel> given{{-1, 2, 5, 31, 2, 12, 10.5},
                                           {-1, 1, 3, 31, 2, 12, 20.0},
                                           {-1, 2, {}, 32, 3, 13, 30.25},
                                           {-1, 1, {}, 32, 3, 13, 40.0}};
    // Keys by list order; read by store, then cell with the cell-less first.
    return {given,
            {{4, 1, {}, 32, 3, 13, 40.0},
             {2, 1, 3, 31, 2, 12, 20.0},
             {3, 2, {}, 32, 3, 13, 30.25},
             {1, 2, 5, 31, 2, 12, 10.5}},
            true,
            false};
}

RefSamples<StoreoperModel> samples(refdata::StoreOper)
{
    return inOrder<StoreoperModel>({{1, t("Приход"), false, true}, {2, t("Отгрузка"), true, false}}, {1, 0});
}

RefSamples<StoreplaceModel> samples(refdata::Storeplaces)
{
    return inOrder<StoreplaceModel>({{11, 9, 3, 500, t("Ячейка 3")}, {12, 9, 1, -1, {}}, {13, 10, 2, 250, {}}},
                                    {1, 2, 0});
}

RefSamples<StoreModel> samples(refdata::Stores)
{
    // Store numbers are texts: "10" comes before "2".
    return inOrder<StoreModel>(
        {{1, false, 70, t("2"), t("Склад 2"), t("Напольный"), 3, true, false, true, StoringTypes::type1},
         {2, true, {}, t("10"), {}, {}, {}, false, true, false, StoringTypes::noValue},
         {3, false, {}, t("1"), {}, t("Силос"), 1, false, false, false, StoringTypes::type0}},
        {2, 1, 0});
}

RefSamples<TechModel> samples(refdata::TechList)
{
    // Classes descending; within one, departments with none first, then
    // registration numbers.
    return inOrder<TechModel>(
        {{1, t("Комбайн"), t("К-2"), t("Дон-1500"), t("Ростсельмаш"), t("E200001"), t("ИНВ-1"), t("Отд 2"), true,
          true, false, 12.5, 2, 12},
         {2, t("Автомобиль"), t("А-1"), t("КамАЗ"), t("КамАЗ"), {}, {}, {}, false, false, true, {}, 3, {}},
         {3, t("Комбайн"), t("К-9"), t("Акрос"), t(""), {}, {}, {}, true, true, false, 10.0, {}, {}},
         {4, t("Комбайн"), t("К-1"), t("Дон-1500"), t("Ростсельмаш"), {}, {}, t("Отд 2"), false, true, false, 12.5, 2,
          {}},
         {5, t("Автомобиль"), t("А-0"), t("ГАЗ"), t("ГАЗ"), {}, t("ИНВ-5"), t("Отд 1"), true, false, true, {}, 2, 13}},
        {2, 3, 0, 1, 4});
}

RefSamples<TechoperModel> samples(refdata::TechOper)
{
    return inOrder<TechoperModel>({{1, t("Сушка"), 4}, {2, t("Очистка"), -1}}, {1, 0});
}

RefSamples<WeightZoneModel> samples(refdata::WPoints)
{
    return unordered<WeightZoneModel>(
        {{1, t("Весовая 1"), 1, t("Главная весовая"), 100, t("ЗСК Полевое"), 77, t("0077"), t("ООО Хлеб"), 166,
          t("D1"), t("Отделение 1"), 12, true, true, 0, false, t("с. Полевое")},
         {2, t("Весовая 2"), -1, t(""), 101, t("ЗСК Степное"), 78, t("0078"), t("АО Нива"), {}, t("D2"),
          t("Отделение 2"), 13, false, false, 0, false, {}}});
}

RefSamples<WorkShiftModel> samples(refdata::WorkShifts)
{
    return unordered<WorkShiftModel>({{1, 100, 1, hours(8), hours(20), false},
                                      {2, 100, 2, hours(20), hours(8), true},
                                      {3, 101, 1, hours(7) + minutes(30) + seconds(15) + microseconds(250000),
                                       hours(19) + minutes(45), false}});
}

} // namespace vm::test
