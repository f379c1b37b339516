/*
 * Turns the session's reference lists into the sections of a browser page, each with headers, a
 * function that makes its text rows and the sources that tell when to make them again. Most
 * sections read their lists directly whenever rows are asked for. Equipment, stores and parties
 * instead show rows kept in observable values, which subscriptions to the lists refill. The
 * controller also opens the page for a new party and has the parties reloaded when that page
 * returns an id.
 */
#include "ui/page/viewers/collections_controller.h"

#include "ui/l18n/app_localization.h"

namespace vm {

namespace {

namespace k = l10n::key;

QString collText(QStringView key)
{
    return l10n::text(key);
}

// An unset flag gives an empty cell. A section that fills a column from here also names that
// column in its tickColumns, counted from 0.
QString tickText(bool flag)
{
    return flag ? kTick : QString();
}

// Subscribes to nothing yet: the returned function does so when called, and its caller holds the
// Subscription and with it the updates. What changed is dropped, since a redraw asks for the rows
// anew. A missing list gives an empty Subscription, so its section can still be built.
template <typename Model>
std::function<Subscription(std::function<void()>)> listSource(ObsList<Model> *list)
{
    return [list](std::function<void()> redraw) {
        return list ? list->subscribe([redraw](const auto &) { redraw(); }) : Subscription();
    };
}

// For the controller's own row values. There is no null check because it is given addresses of
// members, and for the same reason the returned function must not be called once the controller is
// gone.
template <typename T>
std::function<Subscription(std::function<void()>)> listSource(Obs<T> *value)
{
    return [value](std::function<void()> redraw) { return value->subscribe([redraw](const auto &) { redraw(); }); };
}

// One row per item in the list's order, so row i belongs to item i; nothing is filtered or sorted
// here.
template <typename Model, typename Row>
std::vector<QStringList> rowsOf(const ObsList<Model> *list, Row row)
{
    std::vector<QStringList> rows;
    for (const Model &m : listItems(list))
        rows.push_back(row(m));
    return rows;
}

} // namespace

// The indexes are made from m_links, as the parameter has been moved from by then, so m_links has
// to be initialised before them.
CollectionsController::CollectionsController(ViewerLinks links)
    : m_links(std::move(links)), m_groups(m_links.lists.matGroupList), m_crops(m_links.lists.cropList),
      m_materials(m_links.lists.materialList), m_tech(m_links.lists.allTechList), m_agns(m_links.lists.agnList),
      m_fonds(m_links.lists.fondList)
{
    const ViewerLists &l = m_links.lists;
    // A list may be absent from the links, so each is tested before it is subscribed to. The party
    // rows join two lists, and a change in either one rebuilds them all.
    if (l.equipmentList)
        m_subscriptions.push_back(l.equipmentList->subscribe([this](const auto &) { rebuildEquipmentRows(); }));
    if (l.storeList)
        m_subscriptions.push_back(l.storeList->subscribe([this](const auto &) { rebuildStoreRows(); }));
    if (l.partyList)
        m_subscriptions.push_back(l.partyList->subscribe([this](const auto &) { rebuildPartyRows(); }));
    if (l.unsentNewPartyList)
        m_subscriptions.push_back(l.unsentNewPartyList->subscribe([this](const auto &) { rebuildPartyRows(); }));
    // Filled once by hand, so that lists already loaded are shown without waiting for their next
    // change.
    rebuildEquipmentRows();
    rebuildStoreRows();
    rebuildPartyRows();
    buildSections();
}

// The subscriptions go first, as their callbacks write to this controller's rows. Ending m_life
// then concerns createParty(), which waits for the opened page through it.
void CollectionsController::close()
{
    m_subscriptions.clear();
    m_life.end();
}

// The order of the cells is that of the four headers of the materials section in buildSections();
// the two have to change together.
QStringList CollectionsController::materialRow(const MaterialModel &material) const
{
    return {material.matname, fieldOf(m_groups, material.materialGrp, &MatGroupModel::name),
            fieldOf(m_crops, material.cropId, &CropModel::name), material.dmcode};
}

// The crop is the one named by the plan itself through cropZsk, not the crop of the plan's
// material, so the two columns may disagree.
QStringList CollectionsController::harvPlanRow(const HarvPlanModel &plan) const
{
    return {plan.fieldNum, fieldOf(m_crops, plan.cropZsk, &CropModel::name),
            fieldOf(m_materials, plan.harvMaterial, &MaterialModel::matname)};
}

// The vehicles' names are read when the equipment, stores or parties
// themselves change: a reload of the vehicles alone redraws nothing here.
void CollectionsController::rebuildEquipmentRows()
{
    equipmentRows.set(rowsOf(m_links.lists.equipmentList, [this](const EquipmentModel &e) {
        return QStringList{fieldOf(m_tech, e.techId, &TechModel::techModelName), cell_text::optional(e.equipNote)};
    }));
}

// The lock tick is the third cell, which is why the stores section has 2 in its tickColumns. The
// rows are built in full and set in one call, so a reader never gets a half-made list.
void CollectionsController::rebuildStoreRows()
{
    storeRows.set(rowsOf(m_links.lists.storeList, [this](const StoreModel &s) {
        return QStringList{fieldOf(m_tech, s.techId, &TechModel::techModelName), s.stNum, tickText(s.signLock)};
    }));
}

void CollectionsController::rebuildPartyRows()
{
    // A number below 1 is left blank: 0 gives an empty cell, 1 gives "1". `local` becomes the tick
    // in the last column, index 4.
    const auto row = [this](const PartyModel &p, bool local) {
        return QStringList{p.numb >= 1 ? QString::number(p.numb) : QString(), cell_text::date(p.incomeDate),
                           fieldOf(m_agns, p.agn, &AgnlistModel::agnName), fieldOf(m_fonds, p.fond, &FondModel::fndName),
                           tickText(local)};
    };
    // The parties of partyList come first and the unsent ones follow with their tick. The lists
    // are simply joined, with no check for a party present in both.
    std::vector<QStringList> rows;
    for (const PartyModel &p : listItems(m_links.lists.partyList))
        rows.push_back(row(p, false));
    for (const PartyModel &p : listItems(m_links.lists.unsentNewPartyList))
        rows.push_back(row(p, true));
    partyRows.set(std::move(rows));
}

// Appends to m_sections, so it must run once, as the constructor does; a second call would repeat
// all the sections. The lambdas copy the structure of list pointers and not the lists, which
// therefore have to outlive the sections. Those that capture this also need the controller alive.
void CollectionsController::buildSections()
{
    const ViewerLists &l = m_links.lists;
    m_sections.push_back({.title = collText(k::browserPage_collections_crops_title),
                          .headers = {collText(k::browserPage_collections_crops_elementName)},
                          .rows = [l] { return rowsOf(l.cropList, [](const CropModel &c) { return QStringList{c.name}; }); },
                          .sources = {listSource(l.cropList)}});
    // A material's row also shows the names of its group and crop, so those two lists are sources
    // as well. Without them a renamed crop would stay under its old name until the materials
    // themselves changed. A list newly read by a row made on demand has to be added to its
    // section's sources.
    m_sections.push_back({.title = collText(k::browserPage_collections_materials_title),
                          .headers = {collText(k::browserPage_collections_materials_t_0), collText(k::browserPage_collections_materials_t_1),
                                     collText(k::browserPage_collections_materials_t_2), collText(k::browserPage_collections_materials_t_3)},
                          .rows = [this, l] {
                              return rowsOf(l.materialList, [this](const MaterialModel &m) { return materialRow(m); });
                          },
                          .sources = {listSource(l.materialList), listSource(l.matGroupList), listSource(l.cropList)}});
    // The sources follow what harvPlanRow() reads: the plans, the crops and the materials.
    // Material groups are not shown here and so are not among them.
    m_sections.push_back({.title = QStringLiteral("Поля"),
                          .headers = {QStringLiteral("Номер"), QStringLiteral("Культура"), QStringLiteral("Материал")},
                          .rows = [this, l] {
                              return rowsOf(l.harvPlanList, [this](const HarvPlanModel &p) { return harvPlanRow(p); });
                          },
                          .sources = {listSource(l.harvPlanList), listSource(l.cropList), listSource(l.materialList)}});
    m_sections.push_back({.title = collText(k::browserPage_collections_matGroups_title),
                          .headers = {collText(k::browserPage_collections_matGroups_elementName)},
                          .rows = [l] {
                              return rowsOf(l.matGroupList, [](const MatGroupModel &g) { return QStringList{g.name}; });
                          },
                          .sources = {listSource(l.matGroupList)}});
    // Tick column 3 is the fourth one, the night flag; the first three cells are the shift's
    // number and its two times of day.
    m_sections.push_back({.title = collText(k::browserPage_collections_workShifts_title),
                          .headers = {collText(k::browserPage_collections_workShifts_t_0), collText(k::browserPage_collections_workShifts_t_1),
                                     collText(k::browserPage_collections_workShifts_t_2), collText(k::browserPage_collections_workShifts_t_3)},
                          .tickColumns = {3},
                          .rows = [l] {
                              return rowsOf(l.workShiftList, [](const WorkShiftModel &w) {
                                  return QStringList{QString::number(w.shiftNumb), cell_text::timeOfDay(w.timefrom),
                                                     cell_text::timeOfDay(w.timeto), tickText(w.signNight)};
                              });
                          },
                          .sources = {listSource(l.workShiftList)}});
    // Five headers come from the localization and the sixth, "Бункер", is written here. The six
    // cells below have to keep the same order.
    m_sections.push_back({.title = collText(k::browserPage_collections_transports_title),
                          .headers = {collText(k::browserPage_collections_transports_t_0), collText(k::browserPage_collections_transports_t_1),
                                     collText(k::browserPage_collections_transports_t_2), collText(k::browserPage_collections_transports_t_3),
                                     collText(k::browserPage_collections_transports_t_4), QStringLiteral("Бункер")},
                          .rows = [l] {
                              return rowsOf(l.allTechList, [](const TechModel &v) {
                                  return QStringList{v.classname, v.regnumb, cell_text::optional(v.invNumb), v.techModelName,
                                                     cell_text::optional(v.sdeptName), cell_text::real(v.harvbunkVol)};
                              });
                          },
                          .sources = {listSource(l.allTechList)}});
    // The fixed header stands between the localized t_4 and t_5, so from there on the key's number
    // is not the column's: t_5 heads column 6, the tick for unsent drivers.
    m_sections.push_back({.title = collText(k::browserPage_collections_drivers_title),
                          .headers = {collText(k::browserPage_collections_drivers_t_0), collText(k::browserPage_collections_drivers_t_1),
                                     collText(k::browserPage_collections_drivers_t_2), collText(k::browserPage_collections_drivers_t_3),
                                     collText(k::browserPage_collections_drivers_t_4), QStringLiteral("Наёмный"),
                                     collText(k::browserPage_collections_drivers_t_5)},
                          .tickColumns = {5, 6},
                          .rows = [l] {
                              const auto row = [](const DriverModel &d, bool local) {
                                  return QStringList{d.driverfio, cell_text::optional(d.drvTabnumb), cell_text::optional(d.keyNumb), cell_text::optional(d.lic),
                                                     cell_text::date(d.licDate), tickText(d.signFired), tickText(local)};
                              };
                              // Joined like the parties, with the unsent drivers last, but on each
                              // request instead of being kept in a value. That is why both lists
                              // are named as sources below.
                              std::vector<QStringList> rows;
                              for (const DriverModel &d : listItems(l.driverList))
                                  rows.push_back(row(d, false));
                              for (const DriverModel &d : listItems(l.unsentNewDriverList))
                                  rows.push_back(row(d, true));
                              return rows;
                          },
                          .sources = {listSource(l.driverList), listSource(l.unsentNewDriverList)}});
    m_sections.push_back({.title = collText(k::browserPage_collections_agns_title),
                          .headers = {collText(k::browserPage_collections_agns_t_0), collText(k::browserPage_collections_agns_t_1),
                                     collText(k::browserPage_collections_agns_t_2)},
                          .tickColumns = {2},
                          .rows = [l] {
                              return rowsOf(l.agnList, [](const AgnlistModel &a) {
                                  return QStringList{a.agnName, cell_text::optional(a.phone), tickText(a.signCarrier)};
                              });
                          },
                          .sources = {listSource(l.agnList)}});
    // The source is the kept value and not the equipment list. A change of the list first runs
    // rebuildEquipmentRows(), and setting the value then causes the redraw, which finds the new
    // rows ready. Listening to the list directly could redraw from the old rows, depending on
    // which subscriber ran first.
    m_sections.push_back({.title = collText(k::browserPage_collections_equipments_title),
                          .headers = {collText(k::browserPage_collections_equipments_t_0), collText(k::browserPage_collections_equipments_t_1)},
                          .rows = [this] { return equipmentRows.value(); },
                          .sources = {listSource(&equipmentRows)}});
    m_sections.push_back({.title = collText(k::browserPage_collections_stores_title),
                          .headers = {collText(k::browserPage_collections_stores_t_0), collText(k::browserPage_collections_stores_t_1),
                                     collText(k::browserPage_collections_stores_t_2)},
                          .tickColumns = {2},
                          .rows = [this] { return storeRows.value(); },
                          .sources = {listSource(&storeRows)}});
    // "Внешняя" shows the incoming flag and "Приход" the external one, as the site has always read them.
    m_sections.push_back({.title = collText(k::browserPage_collections_storeopers_title),
                          .headers = {collText(k::browserPage_collections_storeopers_t_0), collText(k::browserPage_collections_storeopers_t_1),
                                     collText(k::browserPage_collections_storeopers_t_2)},
                          .tickColumns = {1, 2},
                          .rows = [l] {
                              return rowsOf(l.storeoperList, [](const StoreoperModel &o) {
                                  return QStringList{o.opername, tickText(o.signInc), tickText(o.signExt)};
                              });
                          },
                          .sources = {listSource(l.storeoperList)}});
    m_sections.push_back({.title = collText(k::browserPage_collections_techopers_title),
                          .headers = {collText(k::browserPage_collections_techopers_t_0)},
                          .rows = [l] {
                              return rowsOf(l.techoperList, [](const TechoperModel &o) { return QStringList{o.opername}; });
                          },
                          .sources = {listSource(l.techoperList)}});
    m_sections.push_back({.title = collText(k::browserPage_collections_fonds_title),
                          .headers = {collText(k::browserPage_collections_fonds_t_0), collText(k::browserPage_collections_fonds_t_1)},
                          .rows = [l] {
                              return rowsOf(l.fondList, [](const FondModel &f) {
                                  return QStringList{f.fndName, QString::number(f.fndNum)};
                              });
                          },
                          .sources = {listSource(l.fondList)}});
    // The one section with an add button. One source is enough although two lists feed it, because
    // rebuildPartyRows() has already joined them in partyRows. Tick column 4 is the `local` flag
    // set there.
    m_sections.push_back({.title = collText(k::browserPage_collections_parties_title),
                          .headers = {collText(k::browserPage_collections_parties_t_0), collText(k::browserPage_collections_parties_t_1),
                                     collText(k::browserPage_collections_parties_t_2), collText(k::browserPage_collections_parties_t_3),
                                     collText(k::browserPage_collections_parties_t_4)},
                          .tickColumns = {4},
                          .addButton = true,
                          .rows = [this] { return partyRows.value(); },
                          .sources = {listSource(&partyRows)}});
}

// Not a coroutine itself: the task of createParty() is handed to PageLife::quietly, and the caller
// gets the task that returns.
QCoro::Task<> CollectionsController::onCreatePartyButtonPressed()
{
    return PageLife::quietly(createParty());
}

QCoro::Task<> CollectionsController::createParty()
{
    // Without a way to open routes the button does nothing.
    if (!m_links.openRoute)
        co_return;
    // The wait lasts as long as the opened page, and this one may be closed meanwhile. It goes
    // through m_life, which close() ends, because the code after it uses this controller's
    // members.
    const QVariant result = co_await m_life.guard(m_links.openRoute(route::docsConcreteNewParty, RouteArgs()));
    // The page closes with the local id of the party it saved, and with nothing otherwise.
    bool isId = false;
    // The stored type is compared exactly, with no conversion: an int 42 counts as an id, the text
    // "42" does not, and neither does the invalid QVariant of a page closed with nothing. In Qt
    // qint64 and qlonglong are both long long, so the last two tests accept the same values.
    const QMetaType type = result.metaType();
    if (type == QMetaType::fromType<int>() || type == QMetaType::fromType<qint64>()
        || type == QMetaType::fromType<qlonglong>())
        isId = true;
    // Only the fact that an id came back matters; its value is not used. The new party reaches the
    // table when the reload changes a party list, whose subscription rebuilds the rows.
    if (isId && m_links.reloadParties)
        m_links.reloadParties();
}

} // namespace vm
