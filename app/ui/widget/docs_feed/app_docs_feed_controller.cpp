/*
 * Turns a journal's lists and selections into rows ready to be drawn, one row list per feed
 * section. A section exists when its source list is set in the setup; the constructor then
 * subscribes the section's builder to the sources it reads and runs it once. Each builder starts
 * from scratch with the current values and replaces its whole row list, which is what observers of
 * that list see. Taps go straight to the setup's callbacks, except for reverse weighing, where a
 * dialog comes first and its result is handed on.
 */
#include "ui/widget/docs_feed/app_docs_feed_controller.h"

#include "utils/name_operations.h"

namespace vm {

AppDocsFeedController::AppDocsFeedController(SessionLists session, Setup setup,
                                             ReverseWeighingOpener openReverseWeighing)
    : m_session(session), m_setup(std::move(setup)), m_openReverseWeighing(std::move(openReverseWeighing))
{
    // The builders dereference their main list without a check, so they may run only behind these
    // guards. Selections and other extra sources may be null.
    if (m_setup.prodOrderList) {
        follow(m_setup.prodOrderList, &AppDocsFeedController::buildProdOrders);
        follow(m_setup.selectedProdOrder, &AppDocsFeedController::buildProdOrders);
        // The row text contains values from the tech, store and crop lists, so the labels must be
        // rebuilt when one of those arrives or changes after the orders did.
        follow(m_session.allTechList, &AppDocsFeedController::buildProdOrders);
        follow(m_session.storeList, &AppDocsFeedController::buildProdOrders);
        follow(m_session.cropList, &AppDocsFeedController::buildProdOrders);
        buildProdOrders();
    }
    if (m_setup.driverList) {
        follow(m_setup.driverList, &AppDocsFeedController::buildDrivers);
        follow(m_setup.newDriverList, &AppDocsFeedController::buildDrivers);
        follow(m_setup.selectedDriver, &AppDocsFeedController::buildDrivers);
        follow(m_setup.selectedNewDriver, &AppDocsFeedController::buildDrivers);
        buildDrivers();
    }
    if (m_setup.dreestrItemsList) {
        follow(m_setup.dreestrItemsList, &AppDocsFeedController::buildDreestrItems);
        follow(m_setup.selectedDreestrItem, &AppDocsFeedController::buildDreestrItems);
        buildDreestrItems();
    }
    if (m_setup.reverseWeighingList) {
        // A document weighed or added while the dialog is open refreshes the rows under it.
        follow(m_setup.reverseWeighingList, &AppDocsFeedController::buildReverseWeighing);
        buildReverseWeighing();
    }
}

AppDocsFeedController::~AppDocsFeedController() = default;

// The changed value is ignored: it only signals that the builder should read all its sources
// again. This lets one template serve sources of different types. A null source is skipped, which
// is how optional parts of the setup stay optional.
template <typename Source>
void AppDocsFeedController::follow(Source *source, void (AppDocsFeedController::*build)())
{
    if (source)
        m_subscriptions.push_back(source->subscribe([this, build](const auto &) { (this->*build)(); }));
}

// The order of these checks is the order of the tables on screen. The conditions match those of
// the constructor, so a section listed here already has its rows built.
std::vector<AppDocsFeedController::Section> AppDocsFeedController::sections() const
{
    std::vector<Section> out;
    if (m_setup.prodOrderList)
        out.push_back(Section::prodOrders);
    if (m_setup.driverList)
        out.push_back(Section::drivers);
    if (m_setup.dreestrItemsList)
        out.push_back(Section::dreestrItems);
    if (m_setup.reverseWeighingList)
        out.push_back(Section::reverseWeighing);
    return out;
}

// Static because the headings do not depend on the setup. Drivers and dreestrItems share one
// heading, as both list people by name.
FeedSectionHead AppDocsFeedController::head(Section section)
{
    switch (section) {
    case Section::prodOrders:
        return {QStringLiteral("Производственные заказы"), {{QStringLiteral("Описание"), 7}}};
    case Section::drivers:
    case Section::dreestrItems:
        return {QStringLiteral("Водители"), {{QStringLiteral("ФИО"), 7}}};
    case Section::reverseWeighing:
        return {QStringLiteral("Обратные взвешивания"),
                {{QStringLiteral("Документ"), 1}, {QStringLiteral("Транспорт"), 5}}};
    }
    return {};
}

// For order 15 with regnumb "A1", stNum "3" and crop "Wheat" the label is "№15: A1", a line break,
// then "3 Wheat". An id not found in its list leaves its piece empty while the separators remain,
// so the label always has two lines.
QString AppDocsFeedController::prodOrderLabel(const ProdOrderModel &order) const
{
    const auto tech = findById(itemsOf(m_session.allTechList), order.techId);
    const auto store = findById(itemsOf(m_session.storeList), order.defProdStore);
    const auto crop = findById(itemsOf(m_session.cropList), order.cropId);
    return u'№' + QString::number(order.orderNum) + QStringLiteral(": ") + (tech ? tech->regnumb : QString())
           + QStringLiteral("\r\n") + (store ? store->stNum : QString()) + u' ' + (crop ? crop->name : QString());
}

// An empty name becomes "---" so that the row still shows something to tap. Other names pass
// through toNormalRegister() first, and toFio() works on its output.
QString AppDocsFeedController::driverLabel(const QString &fio)
{
    if (fio.isEmpty())
        return QStringLiteral("---");
    return NameOperations::toFio(NameOperations::toNormalRegister(fio));
}

// Number 12 with transport "Truck" gives "12 - Truck " with the closing space included.
QString AppDocsFeedController::reverseWeighingTitle(const DocFeedView &row)
{
    return QString::number(row.number) + QStringLiteral(" - ") + row.transport + u' ';
}

void AppDocsFeedController::buildProdOrders()
{
    const auto tap = m_setup.onProdOrderTap;
    // A missing selection source reads as "nothing selected" here, so the "show all" row is then
    // marked. The drivers and dreestrItems sections differ: without their sources that row stays
    // unmarked.
    const std::optional<ProdOrderModel> selected =
        m_setup.selectedProdOrder ? m_setup.selectedProdOrder->value() : std::nullopt;
    std::vector<FeedRow> rows;
    FeedRow all{{QStringLiteral("Показать всё")}, !selected, FeedIcon::clear, {}, {}};
    if (tap)
        all.onTap = [tap] { tap(std::nullopt); };
    rows.push_back(std::move(all));
    for (const ProdOrderModel &order : m_setup.prodOrderList->value()) {
        // The tap set below captures a copy of the order, so it does not depend on the source list
        // keeping its elements. Without a tap callback the row is display only.
        FeedRow row{{prodOrderLabel(order)}, selected && selected->id == order.id, FeedIcon::none, {}, {}};
        if (tap)
            row.onTap = [tap, order] { tap(order); };
        rows.push_back(std::move(row));
    }
    prodOrderRows.assign(std::move(rows));
}

// Joins two lists in one table, known drivers first and new ones after them. The selection
// likewise has two sources, one for each kind.
void AppDocsFeedController::buildDrivers()
{
    const auto selectedOf = [](const Obs<std::optional<DriverModel>> *value) {
        return value ? value->value() : std::nullopt;
    };
    const std::optional<DriverModel> driver = selectedOf(m_setup.selectedDriver);
    const std::optional<DriverModel> newDriver = selectedOf(m_setup.selectedNewDriver);
    const DriverTap tap = m_setup.onDriverTap;
    const DriverTap action = m_setup.onDriverActionTap;

    std::vector<FeedRow> rows;
    // selectedOf() returns none both for a missing source and for an empty selection, so the
    // pointers are tested as well. The row is marked only when both sources exist and neither
    // holds a driver.
    FeedRow all{{QStringLiteral("Показать всех")},
                m_setup.selectedDriver && m_setup.selectedNewDriver && !driver && !newDriver,
                FeedIcon::clear,
                {},
                {}};
    if (tap)
        all.onTap = [tap] { tap(std::nullopt, std::nullopt); };
    rows.push_back(std::move(all));

    // The callbacks take a pair in which exactly one side is filled: a driver d from driverList
    // calls tap(d, none), one from newDriverList calls tap(none, d). The lambda itself captures by
    // reference, as it is used only within this method, but the row callbacks outlive the method
    // and so copy what they need.
    const auto add = [&](const DriverModel &d, bool isNew) {
        const std::optional<DriverModel> reference = isNew ? std::nullopt : std::optional(d);
        const std::optional<DriverModel> made = isNew ? std::optional(d) : std::nullopt;
        const std::optional<DriverModel> &chosen = isNew ? newDriver : driver;
        // The driver is compared as a whole through its operator==, and only with the selection of
        // its own kind. The add sign appears only when there is an action behind it.
        FeedRow row{{driverLabel(d.driverfio)}, chosen && *chosen == d, action ? FeedIcon::add : FeedIcon::none, {}, {}};
        if (tap)
            row.onTap = [tap, reference, made] { tap(reference, made); };
        if (action)
            row.onAction = [action, reference, made] { action(reference, made); };
        rows.push_back(std::move(row));
    };
    for (const DriverModel &d : m_setup.driverList->value())
        add(d, false);
    if (m_setup.newDriverList) {
        for (const DriverModel &d : m_setup.newDriverList->value())
            add(d, true);
    }
    driverRows.assign(std::move(rows));
}

void AppDocsFeedController::buildDreestrItems()
{
    const auto tap = m_setup.onDreestrItemTap;
    // Kept apart from the value, because a missing source and an empty selection both end up as
    // none, and only the second may mark "show all".
    const bool hasSelection = m_setup.selectedDreestrItem != nullptr;
    const std::optional<DreestrInmoveItemInfo> selected =
        hasSelection ? m_setup.selectedDreestrItem->value() : std::nullopt;
    std::vector<FeedRow> rows;
    FeedRow all{{QStringLiteral("Показать всех")}, hasSelection && !selected, FeedIcon::clear, {}, {}};
    if (tap)
        all.onTap = [tap] { tap(std::nullopt); };
    rows.push_back(std::move(all));
    for (const DreestrInmoveItemInfo &item : m_setup.dreestrItemsList->value()) {
        // Rows are matched by dreestrId alone, so items that share it are highlighted together.
        FeedRow row{{driverLabel(item.driverName)}, selected && selected->dreestrId == item.dreestrId,
                    FeedIcon::none, {}, {}};
        if (tap)
            row.onTap = [tap, item] { tap(item); };
        rows.push_back(std::move(row));
    }
    dreestrItemRows.assign(std::move(rows));
}

// This section has no "show all" row and no selection, so an empty source list gives an empty
// table.
void AppDocsFeedController::buildReverseWeighing()
{
    std::vector<FeedRow> rows;
    for (const DocFeedView &doc : m_setup.reverseWeighingList->value()) {
        FeedRow row{{QString::number(doc.number), doc.transport}, false, FeedIcon::truck, {}, {}};
        // Without a receiver for the result the row gets no tap, so no dialog opens whose weight
        // would be dropped. The document is captured by value, since the list may be rebuilt
        // before the tap.
        if (m_setup.onReverseWeighingTap) {
            // The row may outlive the controller: its tap does nothing then.
            row.onTap = m_life.bind([this, doc] { m_life.spawn(onDocTap(doc)); });
        }
        rows.push_back(std::move(row));
    }
    reverseWeighingRows.assign(std::move(rows));
}

// The row comes by value because the coroutine still needs its id and number after the dialog
// closes.
QCoro::Task<> AppDocsFeedController::onDocTap(DocFeedView row)
{
    // Copies: the journal may close (and this column go) while the dialog is open.
    const ReverseWeighingOpener open = m_openReverseWeighing;
    const ReverseWeighingTap handOn = m_setup.onReverseWeighingTap;
    if (!open)
        co_return;
    ReverseWeighingSetup dialog;
    dialog.id = row.id;
    dialog.title = reverseWeighingTitle(row);
    dialog.brutto = row.brutto;
    dialog.tara = row.tara;
    // The reason is asked for at the moment of the tap, so it reflects the journal's state then
    // and not when the rows were built.
    dialog.closeBlockedReason = m_setup.closeBlockedReason ? m_setup.closeBlockedReason() : std::nullopt;
    dialog.isStoreRequired = m_setup.isStoreRequired;
    dialog.storageId = row.storageId;
    dialog.prodOrderId = row.prodOrderId;
    dialog.agnId = row.agnId;
    dialog.fondId = row.fondId;
    dialog.nettoVisible = row.nettoVisible;
    dialog.manualInput = m_setup.manualInput;
    // Everything needed from the members has been read by now. Past this wait only locals and the
    // row parameter may be used, since the controller may no longer exist.
    const std::optional<ReverseWeighingResult> result = co_await open(std::move(dialog));
    // A dialog closed without accepting yields no result, and the journal is then not called.
    if (result && handOn)
        co_await handOn(row.id, row.number, *result);
}

} // namespace vm
