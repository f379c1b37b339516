#pragma once

#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "utils/obs.h"

#include <QString>

#include <memory>
#include <optional>

namespace vm {

class Services;
class SettingsStore;
class WpCollectionsRepository;
class WpStore;
class WpSysStore;

// One driver registry of the open shift journal, with the driver its
// documents were weighed with and its latest movement and receipt, which a
// new document of the registry starts from.
struct DreestrInmoveItemInfo {
    qint64 dreestrId = -1;   // local id of the driver registry
    QString driverName;      // empty when the driver is not known
    std::optional<qint64> driverId;
    std::optional<qint64> driverLocalId;
    std::optional<InmoveModel> inmoveDocTemplate;
    std::optional<ProdIncomeModel> prodIncomeDocTemplate;

    bool operator==(const DreestrInmoveItemInfo &) const = default;
};

// The internal-movement registry (shift journal) open on its page: its
// driver registries, and the attaching of movements and receipts to the
// registry of their driver, made when the driver has none yet. Synchronous,
// on the local database.
class WpDocsInmoveStore final {
public:
    WpDocsInmoveStore(std::shared_ptr<WpCollectionsRepository> repository, std::shared_ptr<WpStore> wpStore,
                      std::shared_ptr<WpSysStore> sysStore, std::shared_ptr<SettingsStore> settings);
    static std::shared_ptr<WpDocsInmoveStore> fromServices(const Services &services);
    WpDocsInmoveStore(const WpDocsInmoveStore &) = delete;
    WpDocsInmoveStore &operator=(const WpDocsInmoveStore &) = delete;

    // One row per driver registry a movement or receipt of the journal is
    // attached to (a pending link counts); empty without a journal. Told on
    // every rebuild, also when nothing changed.
    ObsList<DreestrInmoveItemInfo> dreestrItemsList;

    // The name is the one its callers know.
    void serIreestr(std::optional<IreestrModel> ireestr);
    const std::optional<IreestrModel> &ireestr() const { return m_ireestr; }
    void reload();

    // Attach the document to the registry of its driver in the journal,
    // making the registry when there is none. A document that no longer
    // exists is left alone; without a journal a registry cannot be made
    // (StoreError).
    void addProdIncome(qint64 localId);
    void addInmove(qint64 localId);

    static QString noJournalMessage();

private:
    // The link record of a document to the registry of its driver.
    template <typename Link, typename Document>
    Link linkOf(const Document &document);
    std::optional<qint64> registryOf(std::optional<qint64> driverId, std::optional<qint64> driverLocalId);
    qint64 makeRegistry();
    QString driverName(std::optional<qint64> driverId, std::optional<qint64> driverLocalId) const;

    std::shared_ptr<WpCollectionsRepository> m_repository;
    std::shared_ptr<WpStore> m_wpStore;
    std::shared_ptr<WpSysStore> m_sysStore;
    std::shared_ptr<SettingsStore> m_settings;
    std::optional<IreestrModel> m_ireestr;
};

} // namespace vm
