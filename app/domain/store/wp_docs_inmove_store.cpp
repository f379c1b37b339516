/*
 * Groups the internal movements and receipts of the current shift journal by the driver registry
 * they are attached to, one row per registry. The rows are derived: reload rebuilds them from the
 * repository's documents, so it has to run after a change to those documents. To attach a
 * document, the store looks for a row of the same driver, creates a registry if there is none,
 * writes a link record and reloads. Choosing the journal with serIreestr comes first, since
 * without one the list is empty and no registry can be made.
 */
#include "domain/store/wp_docs_inmove_store.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_error.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "utils/clock.h"
#include "utils/services.h"

#include <algorithm>

namespace vm {

WpDocsInmoveStore::WpDocsInmoveStore(std::shared_ptr<WpCollectionsRepository> repository,
                                     std::shared_ptr<WpStore> wpStore, std::shared_ptr<WpSysStore> sysStore,
                                     std::shared_ptr<SettingsStore> settings)
    : m_repository(std::move(repository)),
      m_wpStore(std::move(wpStore)),
      m_sysStore(std::move(sysStore)),
      m_settings(std::move(settings))
{
    // Checked once here, so the methods use the four pointers without testing them again.
    if (!m_repository || !m_wpStore || !m_sysStore || !m_settings)
        throw std::logic_error("the internal-movement store needs the repository, the session, numbering and settings stores");
}

std::shared_ptr<WpDocsInmoveStore> WpDocsInmoveStore::fromServices(const Services &services)
{
    return std::make_shared<WpDocsInmoveStore>(services.shared<WpCollectionsRepository>(), services.shared<WpStore>(),
                                               services.shared<WpSysStore>(), services.shared<SettingsStore>());
}

QString WpDocsInmoveStore::noJournalMessage()
{
    return QString::fromUtf8("Не выбран журнал смены: реестр водителя не может быть создан");
}

// Passing none closes the journal, and the reload then empties the list.
void WpDocsInmoveStore::serIreestr(std::optional<IreestrModel> ireestr)
{
    m_ireestr = std::move(ireestr);
    reload();
}

// The server id takes precedence: if it is given but not in the driver list, the local id is not
// tried and the name stays empty.
QString WpDocsInmoveStore::driverName(std::optional<qint64> driverId, std::optional<qint64> driverLocalId) const
{
    if (driverId) {
        for (const DriverModel &d : m_wpStore->driverList.value()) {
            if (d.id == *driverId)
                return d.driverfio;
        }
    } else if (driverLocalId) {
        for (const DriverModel &d : m_wpStore->unsentNewDriverList.value()) {
            if (d.id == *driverLocalId)
                return d.driverfio;
        }
    }
    return {};
}

void WpDocsInmoveStore::reload()
{
    if (!m_ireestr) {
        dreestrItemsList.assign({});
        return;
    }
    std::vector<DreestrInmoveItemInfo> rows;
    // Finds the registry's row or appends one. The reference holds only until the next call,
    // because emplace_back may move the rows to new storage.
    auto rowOf = [&](qint64 dreestrId) -> DreestrInmoveItemInfo & {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto &r) { return r.dreestrId == dreestrId; });
        if (it != rows.end())
            return *it;
        DreestrInmoveItemInfo &row = rows.emplace_back();
        row.dreestrId = dreestrId;
        return row;
    };
    // The registry a document is attached to is written into it with its
    // link record, so the document alone tells it.
    for (const InmoveModel &inmove : m_repository->getDocInmoveListFromIreestr(m_ireestr->id)) {
        // Unattached and deleted documents make no row, so a registry whose documents are all
        // deleted disappears from the list and is not reused for its driver.
        if (!inmove.dreestrLocalId || inmove.signDel)
            continue;
        DreestrInmoveItemInfo &row = rowOf(*inmove.dreestrLocalId);
        // If several movements share a registry, the last one read supplies the driver and the
        // template.
        row.driverId = inmove.driverId;
        row.driverLocalId = inmove.driverLocalId;
        row.inmoveDocTemplate = inmove;
    }
    // Receipts join the same rows: a movement and a receipt both attached to registry 7 give one
    // row with both templates, and the driver is then the receipt's.
    for (const ProdIncomeModel &receipt : m_repository->getDocProdIncomeListFromIreestr(m_ireestr->id)) {
        if (!receipt.dreestrLocalId || receipt.signDel)
            continue;
        DreestrInmoveItemInfo &row = rowOf(*receipt.dreestrLocalId);
        row.driverId = receipt.driverId;
        row.driverLocalId = receipt.driverLocalId;
        row.prodIncomeDocTemplate = receipt;
    }
    // Names are looked up after both passes, when the driver ids of the rows are final.
    for (DreestrInmoveItemInfo &row : rows)
        row.driverName = driverName(row.driverId, row.driverLocalId);
    dreestrItemsList.assign(std::move(rows));
}

// Searches the rows as last loaded, so callers reload first. The first match in row order wins.
std::optional<qint64> WpDocsInmoveStore::registryOf(std::optional<qint64> driverId,
                                                    std::optional<qint64> driverLocalId)
{
    for (const DreestrInmoveItemInfo &row : dreestrItemsList.value()) {
        // With a server id only server ids are compared, and local ids count only without one. A
        // document with neither matches no row and gets a new registry.
        if (driverId ? row.driverId == driverId : (driverLocalId && row.driverLocalId == driverLocalId))
            return row.dreestrId;
    }
    return std::nullopt;
}

qint64 WpDocsInmoveStore::makeRegistry()
{
    if (!m_ireestr)
        throw StoreError(noJournalMessage());
    const QString kindName = numbering_kind::dreestr();
    const collections::DocModel kind = m_sysStore->getInfo(kindName);
    // The number is only read here; it is marked as used by toNextNum below.
    const qint64 number = m_sysStore->getCheckedNextNum(kindName);
    DreestrModel registry;
    registry.status = DocStatuses::closed;
    registry.zskId = m_settings->global().zskId;
    // Without a current weighing point the registry keeps the model's own jurpersonId.
    if (const std::optional<WeightZoneModel> &wp = m_wpStore->currentWp())
        registry.jurpersonId = wp->jurpersonId;
    registry.docType = kind.doctype;
    registry.docDate = m_ireestr->docDate;
    registry.docPref = kind.docpref;
    registry.docNum = number;
    registry.docStatus = 0;
    registry.reestrType = DreestrTypes::inmove;
    registry.createTimestamp = m_wpStore->clock().now();
    const qint64 id = m_repository->addDocDreestr(registry);
    // Advanced only after the registry is stored, so an exception from addDocDreestr leaves the
    // number free for the next attempt.
    m_sysStore->toNextNum(kindName, number);
    return id;
}

// Builds the link record for either document kind. It is not a mere conversion: when the driver
// has no registry yet, one is created and a number is used up.
template <typename Link, typename Document>
Link WpDocsInmoveStore::linkOf(const Document &document)
{
    // Brings in documents attached since the last load; stale rows could lead to a second registry
    // for the same driver.
    reload();
    Link link;
    link.docLocalId = document.id;
    const std::optional<qint64> registry = registryOf(document.driverId, document.driverLocalId);
    link.dreestrLocalId = registry ? *registry : makeRegistry();
    link.createTimestamp = m_wpStore->clock().now();
    return link;
}

void WpDocsInmoveStore::addProdIncome(qint64 localId)
{
    // An unknown id is passed over silently: no registry, link or reload.
    if (const std::optional<ProdIncomeModel> receipt = m_repository->getDocProdIncome(localId)) {
        m_repository->addModProdIncomeSetDreestr(linkOf<ModProdIncomeSetDreestrModel>(*receipt));
        // The new link shows in the rows only after this second reload; the one inside linkOf ran
        // before the link existed.
        reload();
    }
}

void WpDocsInmoveStore::addInmove(qint64 localId)
{
    if (const std::optional<InmoveModel> inmove = m_repository->getDocInmove(localId)) {
        // linkOf finishes before the link is stored, so if no journal is chosen and a registry is
        // needed, its StoreError leaves no link behind.
        m_repository->addModInmoveSetDreestr(linkOf<ModInmoveSetDreestrModel>(*inmove));
        reload();
    }
}

} // namespace vm
