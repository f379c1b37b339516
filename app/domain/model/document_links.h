#pragma once

// Which field of a document names which other record, declared once per kind.
// The sender turns the local ids of these fields into server ids before a
// request; a download turns the server ids its records carry into local rows
// and tells the outbox which registry a record names; a hard download keeps
// the rows the fields name, under the local ids they hold.

#include "domain/enums/i_document_type.h"
#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/mod/hreestr_reis_mod_dreestr_model.h"
#include "domain/model/mod/mod_set_dreestr_models.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_con_group_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "domain/model/registry/hreestr_ticket_model.h"

#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace vm {

// Who gives the id a link carries to the server.
enum class LinkId {
    // This computer: the local id names the record, and its server id goes
    // to the server in its place; a download's server id is turned back into
    // the local row.
    here,
    // The server, where the document holds one (a driver or party chosen
    // from the reference lists, a registry a download named): the local id
    // names one made here only until the server id is known.
    server,
};

template <class M>
using LinkField = std::variant<qint64 M::*, std::optional<qint64> M::*>;

template <class M>
struct KindLink {
    IDocumentType names;   // the kind of the record the field names
    LinkField<M> local;    // its local id
    // Where its server id goes on the wire and comes in a record; none: in
    // the local field itself, which holds the server id there.
    std::optional<qint64> M::*server = nullptr;
    LinkId given = LinkId::here;
    // The stored column of `local`: the rows a hard download keeps. Every
    // column of the schema that holds a local id of another row is named
    // here, at the kind whose rows hold it (a test holds the schema to it).
    const char *column = nullptr;
    // The link goes with the document's own create and update; one that
    // does not goes as a change of its own (a registry link) or not at all.
    bool sent = true;
};

// Whether downloads bring records of the kind, so that a server id of it
// has a local row here (drivers and parties made here are sent only).
constexpr bool downloadedKind(IDocumentType kind)
{
    return kind != IDocumentType::newDriver && kind != IDocumentType::newParty;
}

// The links of each kind's document, in the order the sender checks them.
template <class M>
struct LinksOf {
    static constexpr std::span<const KindLink<M>> all{};
};

#define VM_DOCUMENT_LINKS(Model, Kind, ...)                                                                       \
    template <>                                                                                                   \
    struct LinksOf<Model> {                                                                                       \
        using M = Model;                                                                                          \
        using T = IDocumentType;                                                                                  \
        static constexpr IDocumentType kind = IDocumentType::Kind;                                                \
        static inline const KindLink<M> table[] = {__VA_ARGS__};                                                  \
        static inline const std::span<const KindLink<M>> all{table};                                              \
    };

VM_DOCUMENT_LINKS(OutcomeModel, outcome,
                  {T::outcomeTask, &M::taskLocalId, nullptr, LinkId::here, "task_local_id"},
                  {T::outcome, &M::overloadLocalId, nullptr, LinkId::here, "overload_local_id"},
                  {T::tara, &M::taraLocalId, &M::taraId, LinkId::here, "tara_jrn_local"},
                  {T::newDriver, &M::driverLocalId, &M::driverId, LinkId::server, "driver_local"},
                  {T::newParty, &M::partyLocalId, &M::partyId, LinkId::server, "party_local"},
                  // The receipt a shipment was made from: the server names it, nothing here sends it.
                  {T::prodIncome, &M::prodIncomeLocalId, nullptr, LinkId::here, "prod_income_local_id", false})

VM_DOCUMENT_LINKS(ProdIncomeModel, prodIncome,
                  {T::tara, &M::taraLocalId, &M::taraId, LinkId::here, "tara_jrn_local"},
                  {T::ireestr, &M::ireestrLocalId, nullptr, LinkId::here, "ireestr_local_id"},
                  {T::newDriver, &M::driverLocalId, &M::driverId, LinkId::server, "driver_local"},
                  {T::newParty, &M::partyLocalId, &M::partyId, LinkId::server, "party_local"},
                  // Linked by a change of its own (the registry link).
                  {T::dreestr, &M::dreestrLocalId, nullptr, LinkId::here, "dreestr_local_id", false})

VM_DOCUMENT_LINKS(InmoveModel, inmove,
                  {T::tara, &M::taraLocalId, &M::taraId, LinkId::here, "tara_jrn_local"},
                  {T::dreestr, &M::dreestrLocalId, nullptr, LinkId::here, "dreestr_local_id"},
                  {T::ireestr, &M::ireestrLocalId, nullptr, LinkId::here, "ireestr_local_id"},
                  {T::newDriver, &M::driverLocalId, &M::driverId, LinkId::server, "driver_local"},
                  {T::newParty, &M::partyLocalId, &M::partyId, LinkId::server, "party_local"})

VM_DOCUMENT_LINKS(TaraModel, tara, {T::newDriver, &M::driverLocalId, &M::driverId, LinkId::server, "driver_local"})

VM_DOCUMENT_LINKS(InmoveBoxModel, inmoveBox, {T::inmove, &M::parentLocalId, nullptr, LinkId::here, "parent_local_id"})

VM_DOCUMENT_LINKS(ProdincomeBoxModel, prodincomeBox,
                  {T::prodIncome, &M::parentLocalId, nullptr, LinkId::here, "parent_local_id"})

VM_DOCUMENT_LINKS(HreestrReisModel, hreestrReis,
                  {T::hreestr, &M::parentLocalId, &M::parentId, LinkId::here, "pid_local"},
                  {T::tara, &M::taraLocalId, nullptr, LinkId::here, "tara_local_id"},
                  {T::dreestr, &M::dreestrLocalId, &M::dreestrId, LinkId::server, "dreestr_local_id"},
                  {T::newDriver, &M::driverLocalId, &M::driverId, LinkId::server, "driver_local"})

VM_DOCUMENT_LINKS(HreestrTicketModel, hreestrTicket,
                  {T::hreestrReis, &M::parentLocalId, nullptr, LinkId::here, "pid_local"})

VM_DOCUMENT_LINKS(HreestrConGroupModel, hreestrConGroup,
                  {T::hreestrReis, &M::parentLocalId, nullptr, LinkId::here, "parent_local_id"})

VM_DOCUMENT_LINKS(HreestrBoxModel, hreestrBox,
                  {T::hreestrReis, &M::parentLocalId, nullptr, LinkId::here, "parent_local_id"})

// The changes that put a document in a driver registry (or take it out).
VM_DOCUMENT_LINKS(ModProdIncomeSetDreestrModel, modProdIncomeSetDreestr,
                  {T::prodIncome, &M::docLocalId, nullptr, LinkId::here, "doc_local_id"},
                  {T::dreestr, &M::dreestrLocalId, nullptr, LinkId::here, "dreestr_local_id"})

VM_DOCUMENT_LINKS(ModInmoveSetDreestrModel, modInmoveSetDreestr,
                  {T::inmove, &M::docLocalId, nullptr, LinkId::here, "doc_local_id"},
                  {T::dreestr, &M::dreestrLocalId, nullptr, LinkId::here, "dreestr_local_id"})

VM_DOCUMENT_LINKS(HreestrReisModDreestrModel, hreestrReisModDreestr,
                  {T::hreestrReis, &M::hreestrReisLocalId, &M::hreestrReisId, LinkId::here, "hreestr_reis_local_id"},
                  {T::dreestr, &M::dreestrLocalId, &M::dreestrId, LinkId::here, "dreestr_local_id"})

#undef VM_DOCUMENT_LINKS

// The id a link field holds, none when it names nothing.
template <class M>
std::optional<qint64> linkedId(const M &m, const LinkField<M> &field)
{
    return std::visit([&](auto pointer) -> std::optional<qint64> { return m.*pointer; }, field);
}
// Sets a link field; a field that cannot be empty takes -1 for none.
template <class M>
void setLinkedId(M &m, const LinkField<M> &field, std::optional<qint64> id)
{
    std::visit(
        [&](auto pointer) {
            if constexpr (std::is_same_v<decltype(pointer), qint64 M::*>)
                m.*pointer = id.value_or(-1);
            else
                m.*pointer = id;
        },
        field);
}

// A stored link of one kind's rows to another kind's, for the data layer.
struct StoredLink {
    IDocumentType of;      // the kind whose rows hold the column
    IDocumentType names;   // the kind whose local ids it holds
    const char *column;
};
// Every link with a stored column, of every kind of document and of the
// registry-link changes.
const std::vector<StoredLink> &storedLinks();

} // namespace vm
