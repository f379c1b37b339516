/*
 * Builds the columns and the information dialogs of three reference viewers. Each constructor
 * makes lookup lambdas over its id indexes, fills `m_core.columns` with them and then starts the
 * core, which sorts the list, turns it into table rows and subscribes to its changes. A tapped row
 * comes back through the base class to `info()`, which resolves the row's references again through
 * the same indexes and returns the sheet for the view to show. The lambdas capture `this`, so a
 * controller has to stay where it was built; the core's deleted copy operations enforce that.
 */
#include "ui/page/viewers/sorted_viewers.h"

#include "vorn_widgets/utils/tr.h"

namespace vm {

namespace {

using vw::TableCell;
using vw::TableColumnConfig;

// Pairs the raw number with its decimal text, so the cell carries both and not the text alone.
TableCell numberCell(qint64 n)
{
    return {n, QString::number(n)};
}

TableCell textCell(const QString &s)
{
    return TableCell::label(s);
}

// The harvest lot dialog's values: a missing value is "No data!", a false
// flag "NO!", both in red.
QString noData()
{
    return vw::tr(QStringLiteral("No data!"), QStringLiteral("Нет данных!"));
}

// Only an absent optional counts as missing: an empty string that is present is printed as it is.
// The third argument of `InfoLine::value` asks for red. For example, label "Nav" without a value
// gives "Nav: " followed by the red "No data!".
InfoLine lotValue(const QString &label, const std::optional<QString> &value)
{
    const QString l = label + QStringLiteral(": ");
    return value ? InfoLine::value(l, *value) : InfoLine::value(l, noData(), true);
}

// Turns a present number into text and leaves the missing case to `lotValue`, so both kinds of
// line report it alike. Zero is a value here and prints as "0". A plain id converts implicitly to
// a filled optional and so can't come out as missing.
InfoLine lotNumber(const QString &label, const std::optional<qint64> &value)
{
    return lotValue(label, value ? std::optional<QString>(QString::number(*value)) : std::nullopt);
}

// A flag has no missing state: true gives a tick line, false the red text.
InfoLine lotFlag(const QString &label, bool flag)
{
    const QString l = label + QStringLiteral(": ");
    return flag ? InfoLine::tick(l) : InfoLine::value(l, vw::tr(QStringLiteral("NO!"), QStringLiteral("НЕТ!")), true);
}

// Takes the lines by value so that callers can move a finished group in instead of copying it.
InfoLine lotGroup(const QString &label, std::vector<InfoLine> lines)
{
    return InfoLine::group(label + QStringLiteral(": "), std::move(lines));
}

// A function and not a constant like `kId`, so `vw::tr` is asked at each call and not once during
// static initialisation.
QString trName() { return vw::tr(QStringLiteral("Name"), QStringLiteral("Название")); }
QString trCulture() { return vw::tr(QStringLiteral("Culture"), QStringLiteral("Культура")); }
const QString kId = QStringLiteral("ID");
const QString kKsId = QStringLiteral("KS ID");

// The plan and sort dialogs' values: a missing value is "Неизвестно".
const QString kUnknownText = QStringLiteral("Неизвестно");

// The red flag is separate from the missing value because callers usually derive it from a failed
// lookup. With crop id 12 and no such crop, the dialog shows "ID: 12" in red and then "Название:
// Неизвестно" in red, so the dangling id stays readable.
InfoLine known(const QString &label, const std::optional<QString> &value, bool red)
{
    return InfoLine::value(label, value.value_or(kUnknownText), red);
}

// Keeps an absent id absent, which lets `known` put its own text in place of it.
std::optional<QString> idText(const std::optional<qint64> &id)
{
    return id ? std::optional<QString>(QString::number(*id)) : std::nullopt;
}

} // namespace

// The start key -3 names the column whose `sortNumber` is 3, the harvest date, and its minus sign
// means ascending. Harvest plans are indexed by their field id and not by their own id, because a
// lot refers to a field.
HarvLotViewerController::HarvLotViewerController(const ViewerLists &lists)
    : SortedViewerOf(lists.harvLotList, -3), m_plansByField(lists.harvPlanList), m_materials(lists.materialList),
      m_crops(lists.cropList), m_groups(lists.matGroupList), m_sorts(lists.materialSortList)
{
    using M = HarvLotModel;
    // This lambda and the next serve both the cell and the sort value of their column, so the
    // order always follows the text that is shown. They read the indexes when called, not when the
    // columns are built.
    const auto fieldNum = [this](const M &l) { return fieldOf(m_plansByField, l.fieldId, &HarvPlanModel::fieldNum); };
    const auto matname = [this](const M &l) { return fieldOf(m_materials, l.materialId, &MaterialModel::matname); };
    // In every column the filter id and `sortNumber` are the same number, 1 to 6 from left to
    // right. The absolute sort key refers to `sortNumber`, so renumbering the columns also changes
    // what the initial key means.
    m_core.columns = {
        {.header = kId,
         .width = 100,
         .filter = filterConfig(1, vw::tr(QStringLiteral("Lot ID"), QStringLiteral("ID записи")), true),
         .cell = [](const M &l) { return numberCell(l.id); },
         .sortNumber = 1,
         .sortValue = [](const M &l) { return SortValue(l.id); }},
        {.header = vw::tr(QStringLiteral("Number"), QStringLiteral("Номер")),
         .width = 80,
         .filter = filterConfig(2, vw::tr(QStringLiteral("Lot number"), QStringLiteral("Номер лота")), true),
         .cell = [](const M &l) { return numberCell(l.number); },
         .sortNumber = 2,
         .sortValue = [](const M &l) { return SortValue(l.number); }},
        {.header = vw::tr(QStringLiteral("Date"), QStringLiteral("Дата")),
         .width = 90,   // "dd.MM.yyyy" whole in the table's font
         .filter = filterConfig(3, vw::tr(QStringLiteral("Date of harvesting"), QStringLiteral("Дата уборки")), false, true),
         .cell = [](const M &l) { return TableCell{l.harvDate, cell_text::date(l.harvDate)}; },
         .sortNumber = 3,
         .sortValue = [](const M &l) { return SortValue(l.harvDate); }},
        {.header = vw::tr(QStringLiteral("Field"), QStringLiteral("Поле")),
         .filter = filterConfig(4, vw::tr(QStringLiteral("Field number"), QStringLiteral("Номер поля"))),
         .cell = [fieldNum](const M &l) { return textCell(fieldNum(l)); },
         .sortNumber = 4,
         .sortValue = [fieldNum](const M &l) { return SortValue(fieldNum(l)); }},
        {.header = vw::tr(QStringLiteral("Description"), QStringLiteral("Описание")),
         .filter = filterConfig(5, vw::tr(QStringLiteral("Lot description"), QStringLiteral("Описание лота"))),
         .cell = [](const M &l) { return textCell(cell_text::optional(l.description)); },
         .sortNumber = 5,
         .sortValue = [](const M &l) { return SortValue(cell_text::optional(l.description)); }},
        {.header = vw::tr(QStringLiteral("Nomenclature"), QStringLiteral("Номенклатура")),
         .filter = filterConfig(6, vw::tr(QStringLiteral("Nomenclature"), QStringLiteral("Номенклатура"))),
         .cell = [matname](const M &l) { return textCell(matname(l)); },
         .sortNumber = 6,
         .sortValue = [matname](const M &l) { return SortValue(matname(l)); }},
    };
    // Has to come last: rows built while the column list was still empty would have no cells.
    m_core.start();
}

// Builds the sheet from the lot outwards: its own values, then one nested group per reference.
// Each group opens with the id as stored, before the lookup, and a failed lookup adds a not-found
// line after it, so an unresolved reference still shows which id it was.
InfoSheet HarvLotViewerController::info(const HarvLotModel &lot) const
{
    std::vector<InfoLine> lines;
    lines.push_back(lotNumber(kId, lot.id));
    lines.push_back(lotNumber(vw::tr(QStringLiteral("Number"), QStringLiteral("Номер")), lot.number));
    lines.push_back(lotValue(vw::tr(QStringLiteral("Date of harvesting"), QStringLiteral("Дата уборки")),
                             cell_text::date(lot.harvDate)));
    // A missing description drops its line altogether, unlike the navigation code at the end,
    // which is then reported as missing in red.
    if (lot.description)
        lines.push_back(lotValue(vw::tr(QStringLiteral("Description"), QStringLiteral("Описание")), lot.description));

    std::vector<InfoLine> field{lotNumber(kId, lot.fieldId)};
    // The field's number and department are read from the harvest plan found for that field.
    // Without a plan the group holds just the field id and the not-found line.
    if (const HarvPlanModel *plan = m_plansByField.find(lot.fieldId)) {
        field.push_back(lotValue(vw::tr(QStringLiteral("Number"), QStringLiteral("Номер")), plan->fieldNum));
        field.push_back(lotGroup(vw::tr(QStringLiteral("Department"), QStringLiteral("Департамент")),
                                 {lotNumber(kId, plan->deptId), lotValue(trName(), plan->deptName)}));
    } else {
        field.push_back(InfoLine::notFound());
    }
    lines.push_back(lotGroup(vw::tr(QStringLiteral("Field"), QStringLiteral("Поле")), std::move(field)));

    std::vector<InfoLine> nomenclature{lotNumber(kId, lot.materialId)};
    // The material holds the ids of both its culture and its group, so when the material isn't
    // found neither of these subgroups can be built, and a single not-found line stands for all of
    // it.
    if (const MaterialModel *material = m_materials.find(lot.materialId)) {
        nomenclature.push_back(lotFlag(vw::tr(QStringLiteral("From field"), QStringLiteral("Приходит с поля")),
                                       material->isFromField));
        nomenclature.push_back(lotValue(trName(), material->matname));
        std::vector<InfoLine> culture{lotNumber(kId, material->cropId)};
        // This lookup can fail on its own: the material's name and flag are still shown, and only
        // the culture subgroup reports not found.
        if (const CropModel *crop = m_crops.find(material->cropId)) {
            culture.push_back(lotValue(trName(), crop->name));
            culture.push_back(lotNumber(kKsId, crop->ksId));
        } else {
            culture.push_back(InfoLine::notFound());
        }
        nomenclature.push_back(lotGroup(trCulture(), std::move(culture)));
        // Starts from the material's group id in the same way as the culture above, independently
        // of whether that was found.
        std::vector<InfoLine> group{lotNumber(kId, material->materialGrp)};
        if (const MatGroupModel *g = m_groups.find(material->materialGrp)) {
            group.push_back(lotValue(trName(), g->name));
            group.push_back(lotNumber(kKsId, g->ksId));
        } else {
            group.push_back(InfoLine::notFound());
        }
        nomenclature.push_back(lotGroup(vw::tr(QStringLiteral("Group"), QStringLiteral("Группа")), std::move(group)));
    } else {
        nomenclature.push_back(InfoLine::notFound());
    }
    lines.push_back(lotGroup(vw::tr(QStringLiteral("Nomenclature"), QStringLiteral("Номенклатура")),
                             std::move(nomenclature)));

    // The sort is optional for a lot, so the whole group is left out when there is no id. An id
    // without a matching sort still gets its group: sort id 7 with no such row gives "ID: 7" and
    // the not-found line.
    if (lot.sortId) {
        std::vector<InfoLine> sortLines{lotNumber(kId, lot.sortId)};
        if (const MaterialSortModel *sort = m_sorts.find(*lot.sortId)) {
            sortLines.push_back(lotValue(trName(), sort->name));
            // Uses the sort's own crop id and not the material's. The two cultures are shown side
            // by side as stored, and nothing here compares them.
            std::vector<InfoLine> culture{lotNumber(kId, sort->cropId)};
            if (const CropModel *crop = m_crops.find(sort->cropId)) {
                culture.push_back(lotValue(trName(), crop->name));
                culture.push_back(lotNumber(kKsId, crop->ksId));
            } else {
                culture.push_back(InfoLine::notFound());
            }
            sortLines.push_back(lotGroup(trCulture(), std::move(culture)));
            sortLines.push_back(lotNumber(kKsId, sort->ksId));
        } else {
            sortLines.push_back(InfoLine::notFound());
        }
        lines.push_back(lotGroup(vw::tr(QStringLiteral("Sort"), QStringLiteral("Сорт")), std::move(sortLines)));
    }
    lines.push_back(lotValue(QStringLiteral("Nav"), lot.navCode));
    return {vw::tr(QStringLiteral("Lot"), QStringLiteral("Лот")), std::move(lines)};
}

// The start key 1 is positive, which means descending by the column with `sortNumber` 1, the
// plan's id.
HarvPlanViewerController::HarvPlanViewerController(const ViewerLists &lists)
    : SortedViewerOf(lists.harvPlanList, 1), m_crops(lists.cropList), m_materials(lists.materialList),
      m_groups(lists.matGroupList)
{
    using M = HarvPlanModel;
    // Shared by the culture column's cell and sort value, so that rows are ordered by the crop's
    // name and not by its id.
    const auto crop = [this](const M &p) { return fieldOf(m_crops, p.cropZsk, &CropModel::name); };
    const auto matname = [this](const M &p) { return fieldOf(m_materials, p.harvMaterial, &MaterialModel::matname); };
    // The ids and the field number have fixed widths. The remaining columns have flex 1, 2 and 1,
    // which weighs the nomenclature twice as much as the culture or the department.
    m_core.columns = {
        {.header = kId,
         .width = 100,
         .filter = filterConfig(1, QStringLiteral("ID записи"), true),
         .cell = [](const M &p) { return numberCell(p.id); },
         .sortNumber = 1,
         .sortValue = [](const M &p) { return SortValue(p.id); }},
        {.header = QStringLiteral("ID поля"),
         .width = 100,
         .filter = filterConfig(2, QStringLiteral("ID поля"), true),
         .cell = [](const M &p) { return numberCell(p.fieldId); },
         .sortNumber = 2,
         .sortValue = [](const M &p) { return SortValue(p.fieldId); }},
        {.header = QStringLiteral("Номер"),
         .width = 100,
         .filter = filterConfig(3, QStringLiteral("Номер поля")),
         .cell = [](const M &p) { return textCell(p.fieldNum); },
         .sortNumber = 3,
         .sortValue = [](const M &p) { return SortValue(p.fieldNum); }},
        {.header = QStringLiteral("Культура"),
         .flex = 1,
         .filter = filterConfig(4, QStringLiteral("Культура плана уборки")),
         .cell = [crop](const M &p) { return textCell(crop(p)); },
         .sortNumber = 4,
         .sortValue = [crop](const M &p) { return SortValue(crop(p)); }},
        {.header = QStringLiteral("Номенклатура"),
         .flex = 2,
         .filter = filterConfig(5, QStringLiteral("Номенклатура плана уборки")),
         .cell = [matname](const M &p) { return textCell(matname(p)); },
         .sortNumber = 5,
         .sortValue = [matname](const M &p) { return SortValue(matname(p)); }},
        {.header = QStringLiteral("Департамент"),
         .flex = 1,
         .filter = filterConfig(6, QStringLiteral("Департамент плана уборки")),
         .cell = [](const M &p) { return textCell(cell_text::optional(p.deptName)); },
         .sortNumber = 6,
         .sortValue = [](const M &p) { return SortValue(cell_text::optional(p.deptName)); }},
    };
    // Sorts and fills the table from the columns above, then follows the plan list.
    m_core.start();
}

// Unlike the lot dialog, this one keeps its layout fixed: every line appears even if a lookup
// fails, with the unknown text in place of what is missing.
InfoSheet HarvPlanViewerController::info(const HarvPlanModel &plan) const
{
    const CropModel *crop = m_crops.find(plan.cropZsk);
    const MaterialModel *material = m_materials.find(plan.harvMaterial);
    // The group can be reached only through the material. A missing material therefore leaves this
    // null as well, and the lines below need to test `group` alone.
    const MatGroupModel *group = material ? m_groups.find(material->materialGrp) : nullptr;
    std::vector<InfoLine> lines;
    lines.push_back(InfoLine::value(QStringLiteral("ID: "), QString::number(plan.id)));
    lines.push_back(InfoLine::value(QStringLiteral("ID поля: "), QString::number(plan.fieldId)));
    lines.push_back(InfoLine::value(QStringLiteral("Номер: "), plan.fieldNum));
    // Both lines turn red by the crop lookup and not by the id, so an id that leads nowhere is
    // printed in red.
    lines.push_back(InfoLine::group(
        QStringLiteral("Культура: "),
        {known(QStringLiteral("ID: "), idText(plan.cropZsk), !crop),
         known(QStringLiteral("Название: "), crop ? std::optional<QString>(crop->name) : std::nullopt, !crop)}));
    // Three outcomes have to stay apart: red unknown text without a material, a tick for a
    // material from the field, and an empty line for one that isn't. A plain flag would show an
    // unknown material like a "no".
    InfoLine fromField = !material               ? InfoLine::value(QStringLiteral("Приходит с поля: "), kUnknownText, true)
                         : material->isFromField ? InfoLine::tick(QStringLiteral("Приходит с поля: "))
                                                 : InfoLine::nothing(QStringLiteral("Приходит с поля: "));
    // The KS ID has two reasons to be red: no group, or a group without such an id. In the second
    // case the group's own id and name stay in the normal colour.
    lines.push_back(InfoLine::group(
        QStringLiteral("Номенклатура: "),
        {known(QStringLiteral("ID: "), idText(plan.harvMaterial), !material), std::move(fromField),
         known(QStringLiteral("Название: "), material ? std::optional<QString>(material->matname) : std::nullopt,
               !material),
         InfoLine::group(
             QStringLiteral("Группа: "),
             {known(QStringLiteral("ID: "), material ? idText(material->materialGrp) : std::nullopt, !group),
              known(QStringLiteral("KS ID: "), group ? idText(group->ksId) : std::nullopt, !group || !group->ksId),
              known(QStringLiteral("Название: "), group ? std::optional<QString>(group->name) : std::nullopt,
                    !group)})}));
    // The department's name is stored in the plan itself, so its own absence, not a lookup, makes
    // the line red.
    lines.push_back(known(QStringLiteral("Департамент: "), plan.deptName, !plan.deptName));
    return {QStringLiteral("План уборки"), std::move(lines)};
}

// Starts with key 1 as well, so the positive sign puts the largest sort id on top.
MaterialSortViewerController::MaterialSortViewerController(const ViewerLists &lists)
    : SortedViewerOf(lists.materialSortList, 1), m_crops(lists.cropList)
{
    using M = MaterialSortModel;
    // Resolves the sort's crop id to the crop's name for the third column, both as its text and as
    // its sort value.
    const auto crop = [this](const M &s) { return fieldOf(m_crops, s.cropId, &CropModel::name); };
    // The KS id may be absent. Its cell is then blank, which keeps it distinct on screen from a
    // real zero.
    m_core.columns = {
        {.header = kId,
         .width = 100,
         .filter = filterConfig(1, QStringLiteral("ID записи"), true),
         .cell = [](const M &s) { return numberCell(s.id); },
         .sortNumber = 1,
         .sortValue = [](const M &s) { return SortValue(s.id); }},
        {.header = QStringLiteral("Название"),
         .flex = 1,
         .filter = filterConfig(2, QStringLiteral("Название сорта")),
         .cell = [](const M &s) { return textCell(s.name); },
         .sortNumber = 2,
         .sortValue = [](const M &s) { return SortValue(s.name); }},
        {.header = QStringLiteral("Номенклатура"),
         .flex = 2,
         .filter = filterConfig(3, QStringLiteral("Номенклатура")),
         .cell = [crop](const M &s) { return textCell(crop(s)); },
         .sortNumber = 3,
         .sortValue = [crop](const M &s) { return SortValue(crop(s)); }},
        {.header = kKsId,
         .width = 200,
         .filter = filterConfig(4, QStringLiteral("ID Кестровы")),
         .cell = [](const M &s) { return s.ksId ? numberCell(*s.ksId) : textCell(QString()); },
         .sortNumber = 4,
         // A sort without a KS id orders among the zeros.
         .sortValue = [](const M &s) { return SortValue(s.ksId.value_or(0)); }},
    };
    // The first sorting and filling read the columns, so this stays after the assignment.
    m_core.start();
}

// Only the crop needs a lookup; the other values are the sort's own.
InfoSheet MaterialSortViewerController::info(const MaterialSortModel &sort) const
{
    const CropModel *crop = m_crops.find(sort.cropId);
    std::vector<InfoLine> lines;
    lines.push_back(InfoLine::value(QStringLiteral("ID: "), QString::number(sort.id)));
    lines.push_back(InfoLine::value(QStringLiteral("Название: "), sort.name));
    lines.push_back(InfoLine::group(
        QStringLiteral("Культура: "),
        {known(QStringLiteral("ID: "), idText(sort.cropId), !crop),
         known(QStringLiteral("Название: "), crop ? std::optional<QString>(crop->name) : std::nullopt, !crop)}));
    // Red here means that the sort has no KS id. A present one is not looked up anywhere.
    lines.push_back(known(QStringLiteral("KS ID: "), idText(sort.ksId), !sort.ksId));
    return {QStringLiteral("Сорт"), std::move(lines)};
}

} // namespace vm
