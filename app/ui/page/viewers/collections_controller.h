#pragma once

#include "ui/page/viewers/viewer_base.h"
#include "ui/router/page_life.h"

#include <QSet>

#include <memory>

namespace vm {

// One read-only table of the collections viewer: its rows as texts (a tick
// column holds "✓" or nothing) and the lists whose change redraws it.
struct CollectionSection {
    QString title;
    QStringList headers;
    QSet<int> tickColumns;
    bool addButton = false;
    std::function<std::vector<QStringList>()> rows;
    // Each subscribes a redraw to one list the rows read.
    std::vector<std::function<Subscription(std::function<void()>)>> sources;
};

inline const QString kTick = QStringLiteral("✓");

// The fourteen reference collections of the session as tables, and the new
// party started from the last of them. The equipment, store and party rows
// are derived once per change of their own lists, one row per element.
class CollectionsController final {
public:
    explicit CollectionsController(ViewerLinks links);
    CollectionsController(const CollectionsController &) = delete;
    CollectionsController &operator=(const CollectionsController &) = delete;

    // Two texts per equipment, three per store (the lock a tick), five per
    // party (the last the tick of a party made here and not yet sent).
    Obs<std::vector<QStringList>> equipmentRows;
    Obs<std::vector<QStringList>> storeRows;
    Obs<std::vector<QStringList>> partyRows;

    const std::vector<CollectionSection> &sections() const { return m_sections; }
    QStringList materialRow(const MaterialModel &material) const;
    QStringList harvPlanRow(const HarvPlanModel &plan) const;

    // Opens the new-party page; a saved party (its local id back) reloads the parties.
    QCoro::Task<> onCreatePartyButtonPressed();
    void close();

private:
    void rebuildEquipmentRows();
    void rebuildStoreRows();
    void rebuildPartyRows();
    void buildSections();
    QCoro::Task<> createParty();

    ViewerLinks m_links;
    IdIndex<MatGroupModel> m_groups;
    IdIndex<CropModel> m_crops;
    IdIndex<MaterialModel> m_materials;
    IdIndex<TechModel> m_tech;
    IdIndex<AgnlistModel> m_agns;
    IdIndex<FondModel> m_fonds;
    std::vector<Subscription> m_subscriptions;
    std::vector<CollectionSection> m_sections;
    PageLife m_life;
};

} // namespace vm
