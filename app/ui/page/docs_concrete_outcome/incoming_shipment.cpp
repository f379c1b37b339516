/*
 * Matches a receiving copy with the sender's documents and, for a shipment split in two, shows and
 * stores both copies as one vehicle. readPair has to run first: isPair and the documents it keeps
 * decide which branch shownWeights and readSender take, and whether write does anything. copyLinks
 * relies on the sender that either of the two reads leaves in m_sender.
 */
#include "ui/page/docs_concrete_outcome/incoming_shipment.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"

namespace vm {

IncomingShipment::IncomingShipment(WpDocsStore &docs) : m_docs(docs) {}

void IncomingShipment::readPair(const OutcomeModel &copy)
{
    WpCollectionsRepository &repo = m_docs.repository();
    const auto sender = repo.getDocOutcomeFromServerId(*copy.parentId);
    const auto senderDifference = sender ? repo.getDocOutcomeFromOverload(sender->id) : std::nullopt;
    // Without a difference document the shipment is not treated as split, and the copy is neither
    // paired nor frozen.
    if (!senderDifference)
        return;
    const auto difference =
        senderDifference->serverId ? repo.getDocOutcomeFromParent(*senderDifference->serverId) : std::nullopt;
    const auto shares = outcome::incomingShares(sender, senderDifference, copy, difference);
    if (!shares) {
        isFrozen.set(true);
        return;
    }
    // The members are filled only once the shares are known, so a set isPair vouches for the
    // documents that the other methods dereference.
    m_sender = sender;
    m_main = copy;
    m_senderDifference = senderDifference;
    m_difference = difference;
    m_shares = *shares;
    isPair = true;
}

IncomingShipment::Weights IncomingShipment::shownWeights(const OutcomeModel &copy) const
{
    if (!isPair)
        return {copy.brutto, copy.netto};
    const OutcomeModel &difference = *m_difference;
    // Each gross includes the same tare, so one tare is taken off the sum. With 24000 gross and
    // 9000 tare on the copy and 14000 gross on the difference, the vehicle shows 29000; nets of
    // 15000 and 5000 show 20000.
    return {copy.brutto ? std::optional(*copy.brutto + difference.brutto.value_or(0) - copy.tara.value_or(0))
                        : std::nullopt,
            copy.netto ? std::optional(*copy.netto + difference.netto.value_or(0)) : std::nullopt};
}

void IncomingShipment::readSender(const OutcomeModel &copy)
{
    const auto hint = [](double v) -> QString { return QStringLiteral("При отгрузке: ") + QString::number(v, 'f', 0); };
    if (isPair) {
        const double senderNet = m_sender->netto.value_or(0);
        const double senderDifferenceNet = m_senderDifference->netto.value_or(0);
        declaredNetto = senderNet + senderDifferenceNet;
        bruttoHint.set(hint(m_sender->tara.value_or(0) + *declaredNetto));
        taraHint.set(hint(m_sender->tara.value_or(0)));
        nettoHint.set(hint(*declaredNetto) + QStringLiteral(" (") + QString::number(senderNet, 'f', 0)
                      + QLatin1Char('+') + QString::number(senderDifferenceNet, 'f', 0) + QLatin1Char(')'));
        return;
    }
    const auto sender = m_docs.repository().getDocOutcomeFromServerId(*copy.parentId);
    if (!sender)
        return;
    if (sender->brutto) {
        bruttoHint.set(hint(*sender->brutto));
        taraHint.set(hint(sender->tara.value_or(0)));
        nettoHint.set(hint(sender->netto.value_or(0)));
    }
    // The net is declared even when the sender has no gross and so no hints were set.
    declaredNetto = sender->netto;
    m_sender = sender;
}

IncomingShipment::CopyLinks IncomingShipment::copyLinks() const
{
    CopyLinks links;
    if (!m_sender)
        return links;
    WpCollectionsRepository &repo = m_docs.repository();
    // A sender's document with overloadLocalId is the difference one, so this copy gets only a
    // parent; otherwise it can get only a child.
    if (m_sender->overloadLocalId) {
        const auto main = repo.getDocOutcome(*m_sender->overloadLocalId);
        if (main && main->serverId)
            links.parent = repo.getDocOutcomeFromParent(*main->serverId);
        return links;
    }
    const auto part = repo.getDocOutcomeFromOverload(m_sender->id);
    if (part && part->serverId)
        links.child = repo.getDocOutcomeFromParent(*part->serverId);
    return links;
}

std::optional<IncomingShipment::Written> IncomingShipment::write(OutcomeModel main, std::optional<double> brutto,
                                                                 std::optional<double> tara,
                                                                 std::optional<double> netto, qint64 userId,
                                                                 const QString &mainTag,
                                                                 const QString &differenceTag)
{
    if (!m_main || !m_difference)
        return std::nullopt;
    const outcome::IncomingSplit split = outcome::incomingSplit(brutto, tara, netto, m_shares);
    main.brutto = split.mainBrutto;
    main.netto = split.mainNetto;
    const OutcomeModel difference =
        outcome::incomingDifference(*m_difference, main, split.differenceBrutto, split.differenceNetto);
    m_docs.repository().runInTransaction([&] {
        m_docs.updateDocOutcome(main, true, userId, mainTag);
        m_docs.updateDocOutcome(difference, true, userId, differenceTag);
    });
    // Kept after the transaction, so the next save builds on the difference as last written;
    // m_shares still comes from the sender, so repeated saves divide by the same proportion.
    m_main = main;
    m_difference = difference;
    return Written{main, difference};
}

} // namespace vm
