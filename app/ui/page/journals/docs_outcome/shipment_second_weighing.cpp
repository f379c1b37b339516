/*
 * Stores a shipment's second weight and, when asked, closes the shipment, dividing an overweight
 * load between two documents. weigh() rereads the shipment by its local id, saves the weight first
 * and only then hands its copy to overload(). The answer decides the rest: a document to go on
 * with, or none, which leaves the weight stored and the status as it was. Both methods can wait on
 * dialogs and use members afterwards, so the object, the links and the PageLife it refers to must
 * outlive a running call.
 */
#include "ui/page/journals/docs_outcome/shipment_second_weighing.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/outcome_overload.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "ui/page/journals/journal/journal_flows.h"
#include "ui/router/page_life.h"
#include "utils/clock.h"
#include "utils/number_text.h"

namespace vm {

ShipmentSecondWeighing::ShipmentSecondWeighing(const OutcomeJournalLinks &links, PageLife &life,
                                               std::function<bool()> outgoing, std::function<qint64()> userId)
    : m_links(links), m_life(life), m_outgoing(std::move(outgoing)), m_userId(std::move(userId))
{
}

QCoro::Task<> ShipmentSecondWeighing::weigh(qint64 id, ReverseWeighingResult r)
{
    const journal::JournalPolicy &policy = journal::JournalPolicy::outcome();
    const bool gross = m_outgoing();
    const char *operation = gross ? "onReverseBruttoWeighingTap" : "onReverseTaraWeighingTap";
    // First save tag of the direction: 0 to 3 for an outgoing order, 4 to 7 otherwise. Within each
    // group, 0 is a weight without closing, 1 a closing that lacks the other weight, 3 the weight
    // saved ahead of a closing and 2 the closing itself. overload() spells out 2 and 6 for its
    // split, so it must change together with this numbering.
    const int base = gross ? 0 : 4;
    const std::optional<OutcomeModel> read = m_links.docs->repository().getDocOutcome(id);
    if (!read)
        co_return;
    OutcomeModel doc = *read;
    // Automatic needs weightAuto to be set and exactly equal to the weight: 18.2 against 18.3, or
    // no weightAuto at all, gives manual.
    const InputType type = r.weightAuto && *r.weightAuto == r.weight ? InputType::automatic : InputType::manual;
    const auto setWeight = [&](OutcomeModel &m) {
        if (gross) {
            m.brutto = r.weight;
            m.bruttoInputType = type;
            m.bruttoDate = r.date;
        } else {
            m.tara = r.weight;
            m.taraInputType = type;
            m.taraDate = r.date;
        }
    };
    // The weight this weighing does not supply: the tare when the gross is taken, the gross when
    // the tare is. A closing needs both.
    const bool otherKnown = gross ? doc.tara.has_value() : doc.brutto.has_value();
    if (!r.closeDocument) {
        setWeight(doc);
        doc.netto = r.netto;
        m_links.docs->updateDocOutcome(doc, true, m_userId(), policy.saveTag(base + 0, operation));
    } else if (!otherKnown) {
        co_await m_life.guard(m_links.dialogs.warn(
            QStringLiteral("Внимание!"),
            gross ? QStringLiteral("Для завершения:\r\nВнесите «Тара» вес и произведите закрытие документа в ручную!")
                  : QStringLiteral("Для завершения:\r\nВнесите «Брутто» вес и произведите закрытие документа в ручную!")));
        // Only the weight fields change here; netto and the status stay as read, because one of
        // the two weights is still unknown.
        setWeight(doc);
        m_links.docs->updateDocOutcome(doc, true, m_userId(), policy.saveTag(base + 1, operation));
    } else {
        setWeight(doc);
        doc.netto = r.netto;
        // Saved before the overload question, so a refused or declined split does not lose the
        // weighing.
        m_links.docs->updateDocOutcome(doc, true, m_userId(), policy.saveTag(base + 3, operation));
        // A receiving copy is never split: its sender split the original.
        std::optional<OutcomeModel> closing = doc;
        if (gross || !doc.parentId)
            closing = co_await overload(doc);
        if (closing) {
            // A flag that is on the result but was not on doc marks a split made just now, already
            // written by commitOverloadSplit, so it is not saved again here. A shipment flagged
            // before this weighing still takes the plain closing.
            if (!closing->isOverloaded || doc.isOverloaded) {
                // No split: close it here; its posting goes to the queue again.
                OutcomeModel closed = *closing;
                closed.status = DocStatuses::closed;
                m_links.docs->updateDocOutcome(closed, true, m_userId(), policy.saveTag(base + 2, operation));
                if (const auto own = m_links.docs->repository().getModIntroduceFromDoc(closed.id, IDocumentType::outcome))
                    m_links.docs->repository().addModIntroduce(*own);
            }
            // Reached after a split as well as after a plain closing, but not when overload()
            // returned none.
            journal::sendDetached(m_links.shortSend);
        }
    }
}

QCoro::Task<std::optional<OutcomeModel>> ShipmentSecondWeighing::overload(OutcomeModel doc)
{
    // With the setting off, or no settings linked, the shipment comes back unchanged and weigh()
    // closes it whatever it weighs.
    if (!m_links.settings || !m_links.settings->docs().isOutcomeOverload)
        co_return doc;
    const OverloadCheck check = checkOverload(doc, journal::listOf(m_links.session.transportList),
                                              journal::listOf(m_links.session.trailerList),
                                              journal::listOf(m_links.session.maxVehileWeightList));
    switch (check.verdict) {
    case OverloadCheck::notNeeded: co_return doc;
    case OverloadCheck::noMaximum:
        co_await m_life.guard(m_links.dialogs.error(
            QStringLiteral("Нет значений максимальной загрузки для указанного количества осей!"), std::nullopt));
        co_return std::nullopt;
    case OverloadCheck::tooHeavy:
        co_await m_life.guard(m_links.dialogs.error(QStringLiteral("Указанный вес требует создания более двух документов!"),
                                                    QStringLiteral("Для продолжения \r\nукажите брутто не более ")
                                                        + realToText(check.highestGross)
                                                        + QStringLiteral(" и произведите закрытие документа в ручную!")));
        co_return std::nullopt;
    case OverloadCheck::split: break;
    }
    const bool accepted = co_await m_life.guard(m_links.dialogs.confirm(
        QStringLiteral("Внимание!"),
        QStringLiteral("Указанный вес превышает допустимую норму при транспортировке. Продолжить?"),
        QStringLiteral("Будет создан дополнительный документ который необходимо будет закрыть в ручную!")));
    if (!accepted)
        co_return std::nullopt;
    QString failure;
    try {
        const journal::JournalPolicy &policy = journal::JournalPolicy::outcome();
        // Read after the user has confirmed, so time spent in the dialog does not date the split
        // too early.
        const DateTime now = m_links.clock ? m_links.clock->now() : DateTime::currentLocal();
        const OverloadSplit split = commitOverloadSplit(*m_links.docs, *m_links.numbers, doc, check.max, m_userId(),
                                                        m_outgoing() ? policy.saveTag(2, "onReverseBruttoWeighingTap")
                                                                     : policy.saveTag(6, "onReverseTaraWeighingTap"),
                                                        now);
        co_return split.parent;
    } catch (const std::exception &e) {
        // A catch handler may not contain co_await, so the text is carried out of it and shown
        // below.
        failure = QString::fromUtf8(e.what());
    }
    // No free number (or a failed write): nothing of the split was written.
    co_await m_life.guard(m_links.dialogs.error(QStringLiteral("Ошибка!"), failure));
    co_return std::nullopt;
}

} // namespace vm
