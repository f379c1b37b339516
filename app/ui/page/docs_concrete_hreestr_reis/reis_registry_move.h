#pragma once

#include "domain/model/registry/hreestr_reis_model.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class PageLife;
class WpCollectionsRepository;
class WpStore;

// What the registry-move dialog offers and what the weigher picks in it: one
// card per harvest registry, in the order read, and the registry chosen.
struct ReisHreestrMove {
    struct Card {
        qint64 id = -1;   // the registry's local id
        QString title;    // "Смена: 2 (ПР - 15)"
        QString subtitle; // "02.09.2024 (Иванов)"
    };
    std::vector<Card> cards;
    Obs<std::optional<qint64>> selectedHreestr;
    void selectHreestr(qint64 id) { selectedHreestr.set(id); }
};
// Shows the move dialog: true when closed with OK.
using ReisHreestrDialog = std::function<QCoro::Task<bool>(std::shared_ptr<ReisHreestrMove>)>;

// The move of a harvest trip to another harvest registry of the site. The
// move changes the trip the page holds; the next save stores it. A trip
// that is attached to a driver registry, or on its way to one, must leave
// it with the move: `changed` tells that save to detach it.
class ReisRegistryMove final {
public:
    ReisRegistryMove(PageLife &life, WpStore &session, WpCollectionsRepository &repo);
    ReisRegistryMove(const ReisRegistryMove &) = delete;
    ReisRegistryMove &operator=(const ReisRegistryMove &) = delete;

    void setDialog(ReisHreestrDialog dialog) { m_dialog = std::move(dialog); }
    // The trip moved away from a driver registry it belongs to.
    bool changed = false;
    // Offers the registries with the trip's own chosen; OK on another one
    // moves `trip` there. Nothing without a dialog or a stored registry.
    QCoro::Task<> choose(std::optional<HreestrReisModel> &trip);

private:
    PageLife &m_life;
    WpStore &m_session;
    WpCollectionsRepository &m_repo;
    ReisHreestrDialog m_dialog;
};

} // namespace vm
