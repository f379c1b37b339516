#pragma once

#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/cargo_point_model.h"
#include "domain/model/reference/faceacc_model.h"
#include "domain/model/reference/storeplace_model.h"
#include "domain/model/reference/zsk_model.h"
#include "utils/obs.h"

#include <functional>
#include <optional>
#include <vector>

namespace vm {

class SettingsStore;
class WpStore;

// Where the shipment goes: the receiving agent, and what its choice offers
// and decides. The agent offers its sites (this site only to a receiving
// copy or an external receipt), its unloading points and its face accounts;
// the site chooses its unloading point and the store operation (to another
// site of the company or to an outside agent; a receiving copy takes an
// incoming operation). Each choice is checked by the page at once.
class ShipmentDestination final {
public:
    struct Links {
        WpStore &session;            // the agents' sites, points, accounts, operations
        SettingsStore &settings;     // this site
    };

    // What the choice reads of its page.
    struct Page {
        std::function<bool()> receiving;   // a receiving copy or an external receipt
        std::function<void()> checked;     // the page's check after each choice
    };

    ShipmentDestination(Links links, Page page);
    ShipmentDestination(const ShipmentDestination &) = delete;
    ShipmentDestination &operator=(const ShipmentDestination &) = delete;

    Obs<std::optional<AgnlistModel>> agnTo;
    Obs<std::vector<ZskModel>> zskList;
    Obs<std::optional<ZskModel>> zskTo;
    Obs<std::vector<CargoPointModel>> cargoPointToList;
    Obs<std::optional<CargoPointModel>> cargoPointTo;
    Obs<std::vector<FaceaccModel>> faceaccList;
    Obs<std::optional<FaceaccModel>> faceacc;
    // The store operations of this kind of shipment (incoming or outgoing).
    std::vector<StoreoperModel> storeoperOutList;
    Obs<std::optional<StoreoperModel>> stoperFrom;

    // Reads the operations offered; once the page knows whether it receives.
    void readOperations();

    void onAgnToSelected(std::optional<AgnlistModel> agent);
    void onZskSelected(std::optional<ZskModel> site);
    void onCargoPointToSelected(std::optional<CargoPointModel> value);
    void onFaceaccSelected(std::optional<FaceaccModel> value);
    void onStoperFromSelected(std::optional<StoreoperModel> value);
    // With no unloading point chosen yet, chooses the one of `siteId` if offered.
    void choosePointOfSite(std::optional<qint64> siteId);

private:
    std::optional<CargoPointModel> pointOfSite(qint64 siteId) const;

    Links m_links;
    Page m_page;
};

} // namespace vm
