#include "domain/model/document_links.h"

namespace vm {

namespace {

template <class M>
void addStored(std::vector<StoredLink> &out)
{
    for (const KindLink<M> &link : LinksOf<M>::all) {
        if (link.column)
            out.push_back({LinksOf<M>::kind, link.names, link.column});
    }
}

} // namespace

const std::vector<StoredLink> &storedLinks()
{
    static const std::vector<StoredLink> links = [] {
        std::vector<StoredLink> out;
        addStored<OutcomeModel>(out);
        addStored<ProdIncomeModel>(out);
        addStored<InmoveModel>(out);
        addStored<TaraModel>(out);
        addStored<InmoveBoxModel>(out);
        addStored<ProdincomeBoxModel>(out);
        addStored<HreestrReisModel>(out);
        addStored<HreestrTicketModel>(out);
        addStored<HreestrConGroupModel>(out);
        addStored<HreestrBoxModel>(out);
        return out;
    }();
    return links;
}

} // namespace vm
