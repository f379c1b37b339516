#pragma once

#include "ui/page/docs_concrete_outcome/outcome_rules.h"
#include "utils/obs.h"

#include <optional>

namespace vm {

class WpDocsStore;

// This site's receiving copy of a shipment, and the sender's documents it is
// weighed against. The sender's weights show as hints, its net is the one
// the certificate declared. When the sender split the shipment at the
// vehicle's maximum, its two documents arrive as two receiving copies: the
// vehicle is weighed once on the main copy, and a save divides its weight
// between both copies by the sender's shares. Without the whole pair (or
// with empty weights) nothing can be divided: the copy stays frozen rather
// than store a half.
class IncomingShipment final {
public:
    explicit IncomingShipment(WpDocsStore &docs);
    IncomingShipment(const IncomingShipment &) = delete;
    IncomingShipment &operator=(const IncomingShipment &) = delete;

    // The copy is the main one of a whole pair: its saves write both copies.
    bool isPair = false;
    // The copy belongs to an incomplete pair: nothing may change.
    Obs<bool> isFrozen{false};
    Obs<std::optional<QString>> bruttoHint, taraHint, nettoHint;
    // The net the sender declared: its shipment's, or both of a pair's.
    std::optional<double> declaredNetto;
    // The sender's shipment (its main document when split); none when it
    // has not arrived.
    const std::optional<OutcomeModel> &sender() const { return m_sender; }

    // Looks for the pair of a receiving copy still in work.
    void readPair(const OutcomeModel &copy);
    // The gross and the net the page shows: a pair's whole vehicle, else the copy's own.
    struct Weights {
        std::optional<double> brutto, netto;
    };
    Weights shownWeights(const OutcomeModel &copy) const;
    // Reads the sender, declares its net and shows its weights as hints.
    void readSender(const OutcomeModel &copy);
    // The two receiving copies of a split shipment link to each other as
    // the sender's two documents do: the main copy to the copy of the
    // difference document (`child`), that one to the main copy (`parent`).
    struct CopyLinks {
        std::optional<OutcomeModel> parent, child;
    };
    CopyLinks copyLinks() const;

    // Both copies of a pair with `main`'s choices and the weighed vehicle
    // divided by the sender's shares, in one transaction; none when the
    // copy is not the main one of a pair. The tags name the two writes in
    // the change log.
    struct Written {
        OutcomeModel main, difference;
    };
    std::optional<Written> write(OutcomeModel main, std::optional<double> brutto, std::optional<double> tara,
                                 std::optional<double> netto, qint64 userId, const QString &mainTag,
                                 const QString &differenceTag);

private:
    WpDocsStore &m_docs;
    std::optional<OutcomeModel> m_sender, m_main, m_senderDifference, m_difference;
    outcome::IncomingShares m_shares;
};

} // namespace vm
