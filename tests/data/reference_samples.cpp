/*
 * Supplies fixed rows for the reference collections: the models handed to an add, and the models
 * the read has to return afterwards. The tag type from refdata alone selects the overload of
 * samples, so two collections with the same model can still have different rows. Where the read
 * sorts, the rows are given out of order and inOrder derives the expected list from them; where it
 * does not, unordered uses one list for both sides. Two collections spell out both lists, because
 * the database renumbers their rows. The sameFields overloads compare what a read returned with
 * the expected model field by field.
 */
#include "reference_samples.h"

#include <tuple>

namespace vm::test {
namespace {

// Omitted time parts are zero, so at(2024, 6, 1) is midnight and at(2024, 1, 2, 8) is 08:00:00.
DateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return DateTime::fromParts(year, month, day, hour, minute, second);
}

using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// The numbers in readOrder are indexes into the given list, not ids: {1, 0, 2} over ids 3, 1, 2
// expects 1, 3, 2. Each index must be in range and appear once, or the expected list would lose or
// repeat a row. The flags keep their defaults, ordered and with kept ids.
template <class Model>
RefSamples<Model> inOrder(QList<Model> given, QList<int> readOrder)
{
    QList<Model> expected;
    for (int i : readOrder)
        expected.append(given[i]);
    return {given, expected};
}

// The false turns off the order check only; ids are still expected back as given. Results are
// matched by id, so the ids within one sample must differ.
template <class Model>
RefSamples<Model> unordered(QList<Model> given)
{
    return {given, given, false};
}

} // namespace

// The tuples hold references, so no field is copied. A field added to the model has to be added to
// both tuples at the same place, or its loss in a round trip would go unnoticed here.
bool sameFields(const DriverModel &a, const DriverModel &b)
{
    return std::tie(a.id, a.driverfio, a.drvTabnumb, a.keyNumb, a.signFired, a.lic, a.licDate, a.agnId,
                    a.shortBirthday, a.dismissed)
           == std::tie(b.id, b.driverfio, b.drvTabnumb, b.keyNumb, b.signFired, b.lic, b.licDate, b.agnId,
                       b.shortBirthday, b.dismissed);
}

// The id is compared too, so the expected rows must carry the numbers the database assigns rather
// than the -1 they were given with.
bool sameFields(const StockRemainderModel &a, const StockRemainderModel &b)
{
    return std::tie(a.id, a.storeId, a.cellId, a.materialId, a.partyFondId, a.partyAgnId, a.value)
           == std::tie(b.id, b.storeId, b.cellId, b.materialId, b.partyFondId, b.partyAgnId, b.value);
}

// The expected order follows the short names Альфа, Бета, Гамма. Sorting by the longer names (АО,
// ИП, ООО) would give 1, 2, 0 and sorting by id 1, 2, 0 as well, so either mistake shows.
RefSamples<AgnlistModel> samples(refdata::Agnlist)
{
    return inOrder<AgnlistModel>(
        {{3, utf8("Бета"), utf8("ООО Бета"), utf8("ул. Полевая, 1"), utf8("7701000001"), utf8("770101001"), utf8("1027700000001"),
          utf8("12345678"), true, utf8("+7 900 000-00-01"), 11, 40},
         {1, utf8("Альфа"), utf8("АО Альфа"), {}, {}, {}, utf8("1027700000002"), {}, false, {}, 12, {}},
         {2, utf8("Гамма"), utf8("ИП Гамма"), {}, utf8("7701000003"), {}, utf8("3047700000003"), {}, true, {}, 11, 41}},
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
        {{4, utf8("Склад №1"), utf8("с. Полевое"), utf8("SK1"), 12, 100, at(2024, 1, 2, 8), at(2024, 2, 3, 9)},
         {5, {}, utf8("г. Зерноград"), utf8("ZG"), {}, {}, at(2023, 5, 6), at(2023, 5, 7)}});
}

RefSamples<CropModel> samples(refdata::Crops)
{
    return unordered<CropModel>({{1, utf8("Пшеница"), 101}, {2, utf8("Ячмень"), 102}});
}

// The second unit points to the first by its id, 166, with a factor of 1000: one т is 1000 кг. The
// referenced row therefore stands first in the list.
RefSamples<DicmountModel> samples(refdata::Dicmounts)
{
    return unordered<DicmountModel>({{166, utf8("кг"), true, {}, {}, 1, true}, {168, utf8("т"), false, 166, 1000, 1, false}});
}

// The expected order follows the second field, 2, 5, 9, and differs from the order of the ids.
RefSamples<collections::DocModel> samples(refdata::Docs)
{
    return inOrder<collections::DocModel>(
        {{10, 5, utf8("ОТ"), 120, 130, utf8("doc_outcome"), utf8("outcome"), 3, true},
         {11, 2, utf8("ПР"), 1, {}, utf8("doc_prod_income"), utf8("prodincome"), 4, false},
         {12, 9, utf8("ВП"), 77, 0, utf8("doc_inmove"), utf8("inmove"), 5, true}},
        {1, 0, 2});
}

// Read order runs with the dates and the number ranges alike: 1-99 from 2023, then 100-199 and
// 500-599 from 2024. The ids would put the first two the other way round.
RefSamples<DriverTiketSeriesModel> samples(refdata::DriverTiketSeries)
{
    return inOrder<DriverTiketSeriesModel>({{1, 40, at(2024, 6, 1), 100, 199},
                                            {2, 40, at(2023, 6, 1), 1, 99},
                                            {3, 41, at(2024, 7, 15, 12), 500, 599}},
                                           {1, 0, 2});
}

// Иванов is read before Петров although his id is higher. His row also leaves most fields empty,
// while the other row fills them.
RefSamples<DriverModel> samples(refdata::Drivers)
{
    return inOrder<DriverModel>({{40, utf8("Петров Пётр"), utf8("0042"), utf8("K-42"), false, utf8("77 01 123456"),
                                  at(2020, 4, 5), 12, utf8("05.04.1980"), false},
                                 {41, utf8("Иванов Иван"), {}, {}, true, {}, {}, {}, {}, true}},
                                {1, 0});
}

RefSamples<EquipmentModel> samples(refdata::Equipment)
{
    return unordered<EquipmentModel>({{1, 70, utf8("Прицеп-самосвал")}, {2, 71, {}}});
}

RefSamples<FaceaccModel> samples(refdata::Faceacc)
{
    return unordered<FaceaccModel>(
        {{1, 12, 1001, at(2022, 1, 10), utf8("Договор 5"), utf8("Счёт Бета")}, {2, 13, 1002, at(2022, 2, 11), {}, {}}});
}

// Names come first, so Продовольственный leads. The two funds named Семенной are then told apart
// by the third field, 1 before 2, which puts id 3 ahead of id 1.
RefSamples<FondModel> samples(refdata::Fonds)
{
    return inOrder<FondModel>({{1, utf8("Семенной"), 2, {}, false, {}},
                               {2, utf8("Продовольственный"), 7, utf8("2023"), true, FondTypes::type2},
                               {3, utf8("Семенной"), 1, utf8("2024"), true, FondTypes::type3}},
                              {1, 2, 0});
}

// Same model as the Boxes sample but with no id in common, so rows read from the wrong collection
// cannot pass for these.
RefSamples<BoxModel> samples(refdata::FullBoxList)
{
    return unordered<BoxModel>({{17, 101, 601, 3, 980.0, at(2024, 8, 1, 6), 10, 33, 46, 14, 5},
                                {18, 102, 602, 3, 15.75, at(2024, 8, 2, 7), 11, 34, 47, 15, 6}});
}

RefSamples<HarvLotModel> samples(refdata::HarvLots)
{
    return unordered<HarvLotModel>({{1, 31, 5, utf8("NAV-1"), 300, at(2024, 7, 20), 1, utf8("Первая партия"),
                                     at(2024, 7, 21, 9), at(2024, 7, 20, 18)},
                                    {2, 32, {}, utf8(""), 301, at(2024, 7, 22), 2, {}, at(2024, 7, 22, 10),
                                     at(2024, 7, 22, 10)}});
}

// The second plan fills only its first three fields, which exercises the empty form of the
// remaining six.
RefSamples<HarvPlanModel> samples(refdata::HarvPlans)
{
    return unordered<HarvPlanModel>(
        {{1, 300, utf8("П-12"), 101, 31, utf8("Отделение 1"), 7, utf8("СО-2024-1"), utf8("Пшеница озимая")},
         {2, 301, utf8("П-13"), {}, {}, {}, {}, {}, {}}});
}

RefSamples<MatGroupModel> samples(refdata::MatGroups)
{
    return unordered<MatGroupModel>({{1, utf8("Зерно"), 501, at(2024, 1, 1, 1, 2, 3)}, {2, utf8("Семена"), {}, {}}});
}

RefSamples<MaterialSortModel> samples(refdata::MaterialSortList)
{
    return unordered<MaterialSortModel>({{5, utf8("Безостая 1"), 601, 1}, {6, utf8("Без сорта"), {}, {}}});
}

RefSamples<MaterialModel> samples(refdata::Materials)
{
    return unordered<MaterialModel>({{31, 1, utf8("Пшеница 3 кл."), 166, utf8("кг"), 1, true, 5},
                                     {32, 1, utf8("Ячмень фуражный"), 168, utf8("т"), 2, false, {}}});
}

// The database numbers these rows itself: the given ids -1, -1 and 17 come back as 1, 2, 3. The 17
// shows that even a plausible id is not kept. Both flags are false, so inOrder and unordered,
// which leave keepsIds true, do not fit.
RefSamples<MaxVehileWeightModel> samples(refdata::MaxVehileWeight)
{
    return {{{-1, 2, false, 18.0}, {-1, 3, true, 38.5}, {17, 5, true, 44.0}},
            {{1, 2, false, 18.0}, {2, 3, true, 38.5}, {3, 5, true, 44.0}},
            false,
            false};
}

// Sizes such as 1.2 and 0.9 have no exact binary form, so passing them through a shorter float on
// the way would change them.
RefSamples<PackageTypeModel> samples(refdata::PackageTypes)
{
    return unordered<PackageTypeModel>({{1, utf8("Биг-бэг"), 1.2, 0.9, 0.9, 2.5}, {2, utf8("Ящик"), 0.3, 0.4, 0.6, 0.75}});
}

// Read order follows the third field as a number: -1, 3, 15. Compared as text, "15" would come
// before "3".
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
        {{1, 100, 12, 7, utf8("D7"), 2, 31, 1500.5}, {2, 100, 13, {}, {}, 3, 32, 0.0}});
}

RefSamples<StockRemainderModel> samples(refdata::StockRemainders)
{
    // The -1 ids are replaced by list position, so the last row, in store 1 without a cell,
    // becomes id 4 and is read first. The expected rows are written out because inOrder would copy
    // the -1 along.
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

// Sorted by name, Отгрузка comes before Приход, the reverse of the ids.
RefSamples<StoreoperModel> samples(refdata::StoreOper)
{
    return inOrder<StoreoperModel>({{1, utf8("Приход"), false, true}, {2, utf8("Отгрузка"), true, false}}, {1, 0});
}

// The third field decides the order, 1, 2, 3. The second does not: its values come back as 9, 10,
// 9.
RefSamples<StoreplaceModel> samples(refdata::Storeplaces)
{
    return inOrder<StoreplaceModel>({{11, 9, 3, 500, utf8("Ячейка 3")}, {12, 9, 1, -1, {}}, {13, 10, 2, 250, {}}},
                                    {1, 2, 0});
}

// Read as numbers, the stores would come back as 1, 2, 10, which is {2, 0, 1}; the text order 1,
// 10, 2 is {2, 1, 0}.
RefSamples<StoreModel> samples(refdata::Stores)
{
    // Store numbers are texts: "10" comes before "2".
    return inOrder<StoreModel>(
        {{1, false, 70, utf8("2"), utf8("Склад 2"), utf8("Напольный"), 3, true, false, true, StoringTypes::type1},
         {2, true, {}, utf8("10"), {}, {}, {}, false, true, false, StoringTypes::noValue},
         {3, false, {}, utf8("1"), {}, utf8("Силос"), 1, false, false, false, StoringTypes::type0}},
        {2, 1, 0});
}

// Traced through: Комбайн К-9 has no department and leads, then К-1 and К-2 of Отд 2. Among the
// Автомобиль rows А-1 has no department and so precedes А-0 of Отд 1, despite its higher number.
RefSamples<TechModel> samples(refdata::TechList)
{
    // Classes descending; within one, departments with none first, then
    // registration numbers.
    return inOrder<TechModel>(
        {{1, utf8("Комбайн"), utf8("К-2"), utf8("Дон-1500"), utf8("Ростсельмаш"), utf8("E200001"), utf8("ИНВ-1"), utf8("Отд 2"), true,
          true, false, 12.5, 2, 12},
         {2, utf8("Автомобиль"), utf8("А-1"), utf8("КамАЗ"), utf8("КамАЗ"), {}, {}, {}, false, false, true, {}, 3, {}},
         {3, utf8("Комбайн"), utf8("К-9"), utf8("Акрос"), utf8(""), {}, {}, {}, true, true, false, 10.0, {}, {}},
         {4, utf8("Комбайн"), utf8("К-1"), utf8("Дон-1500"), utf8("Ростсельмаш"), {}, {}, utf8("Отд 2"), false, true, false, 12.5, 2,
          {}},
         {5, utf8("Автомобиль"), utf8("А-0"), utf8("ГАЗ"), utf8("ГАЗ"), {}, utf8("ИНВ-5"), utf8("Отд 1"), true, false, true, {}, 2, 13}},
        {2, 3, 0, 1, 4});
}

// Очистка is read before Сушка, so the order by name reverses the order of the ids.
RefSamples<TechoperModel> samples(refdata::TechOper)
{
    return inOrder<TechoperModel>({{1, utf8("Сушка"), 4}, {2, utf8("Очистка"), -1}}, {1, 0});
}

RefSamples<WeightZoneModel> samples(refdata::WPoints)
{
    return unordered<WeightZoneModel>(
        {{1, utf8("Весовая 1"), 1, utf8("Главная весовая"), 100, utf8("ЗСК Полевое"), 77, utf8("0077"), utf8("ООО Хлеб"), 166,
          utf8("D1"), utf8("Отделение 1"), 12, true, true, 0, false, utf8("с. Полевое")},
         {2, utf8("Весовая 2"), -1, utf8(""), 101, utf8("ЗСК Степное"), 78, utf8("0078"), utf8("АО Нива"), {}, utf8("D2"),
          utf8("Отделение 2"), 13, false, false, 0, false, {}}});
}

// The second shift runs over midnight, from 20:00 to 08:00, so an end earlier than its start must
// survive the round trip. The third starts at 07:30:15.25, which would lose its quarter second if
// times were kept in whole seconds.
RefSamples<WorkShiftModel> samples(refdata::WorkShifts)
{
    return unordered<WorkShiftModel>({{1, 100, 1, hours(8), hours(20), false},
                                      {2, 100, 2, hours(20), hours(8), true},
                                      {3, 101, 1, hours(7) + minutes(30) + seconds(15) + microseconds(250000),
                                       hours(19) + minutes(45), false}});
}

} // namespace vm::test
