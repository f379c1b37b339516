#pragma once

#include "domain/model/reference/cargo_point_model.h"
#include "domain/model/registry/ireestr_model.h"
#include "domain/model/reference/driver_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/reference/person_model.h"
#include "domain/model/reference/store_model.h"
#include "domain/model/reference/tech_model.h"
#include "domain/model/reference/weight_zone_model.h"
#include "domain/model/reference/work_shift_model.h"
#include "domain/model/reference/zsk_model.h"
#include "utils/obs.h"

#include <functional>
#include <exception>
#include <optional>
#include <vector>

namespace vm {

class WpStore;

// The session store's lists and values the journals read: X(Model, list).
// clang-format off
#define VM_JOURNAL_SESSION_LISTS(X)           \
    X(DriverModel, driverList)                \
    X(DriverModel, unsentNewDriverList)       \
    X(TechModel, transportList)               \
    X(TechModel, trailerList)                 \
    X(CargoPointModel, cargoPointList)        \
    X(StoreModel, storeList)                  \
    X(WeightZoneModel, wpList)                \
    X(ZskModel, zskList)                      \
    X(MaxVehileWeightModel, maxVehileWeightList) \
    X(WorkShiftModel, workShiftList)          \
    X(MaterialModel, materialList)
// clang-format on

// In the program they are the session store's own (`of`); tests and the
// screens hold their own (`OwnedJournalSession`).
struct JournalSession {
#define VM_JOURNAL_SESSION_POINTER(Model, list) ObsList<Model> *list = nullptr;
    VM_JOURNAL_SESSION_LISTS(VM_JOURNAL_SESSION_POINTER)
#undef VM_JOURNAL_SESSION_POINTER
    Obs<std::optional<PersonModel>> *currentUser = nullptr;
    Obs<std::optional<ZskModel>> *currentZsk = nullptr;
    Obs<std::optional<WeightZoneModel>> *currentWp = nullptr;
    // The progress of the document sends and downloads: as they move, a
    // journal reads its opened parent again, so that the server's id and
    // number show once stored (none: it reads it only when opened).
    Obs<int> *docsSendProgress = nullptr;
    Obs<int> *docsLoadProgress = nullptr;
    // The last send could not sign in (none: a journal never shows why a send failed).
    Obs<std::exception_ptr> *docsSendSignInFailure = nullptr;

    static JournalSession of(WpStore &store);
};

struct OwnedJournalSession {
#define VM_JOURNAL_SESSION_OWNED(Model, list) ObsList<Model> list;
    VM_JOURNAL_SESSION_LISTS(VM_JOURNAL_SESSION_OWNED)
#undef VM_JOURNAL_SESSION_OWNED
    Obs<std::optional<PersonModel>> currentUser;
    Obs<std::optional<ZskModel>> currentZsk;
    Obs<std::optional<WeightZoneModel>> currentWp;
    Obs<int> docsSendProgress{100};
    Obs<int> docsLoadProgress{100};
    Obs<std::exception_ptr> docsSendSignInFailure;

    JournalSession view()
    {
        JournalSession s;
#define VM_JOURNAL_SESSION_VIEW(Model, list) s.list = &list;
        VM_JOURNAL_SESSION_LISTS(VM_JOURNAL_SESSION_VIEW)
#undef VM_JOURNAL_SESSION_VIEW
        s.currentUser = &currentUser;
        s.currentZsk = &currentZsk;
        s.currentWp = &currentWp;
        s.docsSendProgress = &docsSendProgress;
        s.docsLoadProgress = &docsLoadProgress;
        s.docsSendSignInFailure = &docsSendSignInFailure;
        return s;
    }
};

// Runs `reread` each time the document sends or downloads of the session
// move (a parent's server id or number may have been stored meanwhile); the
// journal keeps the subscriptions while it is open.
std::vector<Subscription> followStoredParent(const JournalSession &session, const std::function<void()> &reread);

class WpDocsStore;
// Takes into `held` what the server has given the stored shift journal of
// the same local id (its server id and sending time, a send's failure); the
// status stays the held one (edited, saved by the page). True when what a
// header shows of it changed. A read that fails changes nothing: the next
// send or download reads it again.
bool takeStoredIreestr(WpDocsStore &docs, IreestrModel &held);

// The same for a numbered parent (an order, a harvest registry): what the
// server gives it (its server id, kind, prefix and number, sending time, a
// send's failure) is taken from the row `read` gives for its local id.
template <class Doc, class Read>
bool takeStoredParent(Doc &held, const Read &read)
{
    std::optional<Doc> stored;
    try {
        stored = read(held.id);
    } catch (const std::exception &) {
        return false;
    }
    if (!stored)
        return false;
    const bool changed = stored->serverId != held.serverId || stored->docType != held.docType
                         || stored->docPref != held.docPref || stored->docNum != held.docNum
                         || stored->error != held.error;
    held.serverId = stored->serverId;
    held.error = stored->error;
    held.sendingTimestamp = stored->sendingTimestamp;
    held.docType = stored->docType;
    held.docPref = stored->docPref;
    held.docNum = stored->docNum;
    return changed;
}

} // namespace vm
