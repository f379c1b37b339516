/*
 * Flattens the typed link tables of the document kinds into one list without model types, which
 * the data layer can walk by column name.
 */
#include "domain/model/document_links.h"

namespace vm {

namespace {

// A model without its own link table does not compile here, since only the specializations have
// `kind`.
template <class... Models>
std::vector<StoredLink> storedOf()
{
    std::vector<StoredLink> out;
    const auto add = [&]<class M>() {
        for (const KindLink<M> &link : LinksOf<M>::all) {
            if (link.column)
                out.push_back({LinksOf<M>::kind, link.names, link.column});
        }
    };
    (add.template operator()<Models>(), ...);
    return out;
}

} // namespace

const std::vector<StoredLink> &storedLinks()
{
    // Built once, on the first call; a new kind must be added to this list by hand.
    static const std::vector<StoredLink> links =
        storedOf<OutcomeModel, ProdIncomeModel, InmoveModel, TaraModel, InmoveBoxModel, ProdincomeBoxModel,
                 HreestrReisModel, HreestrTicketModel, HreestrConGroupModel, HreestrBoxModel,
                 ModProdIncomeSetDreestrModel, ModInmoveSetDreestrModel, HreestrReisModDreestrModel>();
    return links;
}

} // namespace vm
