/*
 * Keeps one observable card per kind of numbering, with its prefix, current number and reserved
 * ranges, and lets the user delete a kind's cursor and ranges. Box numbers live in the store's
 * global lists; the other kinds are first looked up by name among the document kinds, whose record
 * gives the doctype that selects cursors and ranges. Reloading builds a new card from the store,
 * and cleaning asks first, removes the entries and then reloads. Without a numbering store both do
 * nothing.
 */
#include "ui/page/settings/settings_number_cards.h"

#include "domain/store/wp_sys_store.h"
#include "ui/page/settings/settings_forms.h"
#include "ui/page/settings/settings_page_controller.h"
#include "ui/router/page_life.h"

namespace vm {

namespace {

QString numberingName(NumberKind kind)
{
    switch (kind) {
    case NumberKind::dreestr: return numbering_kind::dreestr();
    case NumberKind::conGroupParty: return numbering_kind::conGroupParty();
    case NumberKind::inmove: return numbering_kind::inmove();
    case NumberKind::prodIncome: return numbering_kind::prodIncome();
    case NumberKind::outcome: return numbering_kind::outcome();
    // Box numbers have no document kind; the callers deal with them before asking for a name.
    case NumberKind::box: break;
    }
    return {};
}

// Returns a copy of the first record with that name, so the caller can hold it while the store's
// list changes.
std::optional<collections::DocModel> kindRecord(const WpSysStore &store, NumberKind kind)
{
    const QString name = numberingName(kind);
    for (const collections::DocModel &k : store.docKindList.value()) {
        if (k.unitName == name)
            return k;
    }
    return std::nullopt;
}

} // namespace

SettingsNumberCards::SettingsNumberCards(Setup setup) : m_setup(setup)
{
    // Each kind needs its card here, because reload looks it up with at(), which throws for a
    // missing key.
    for (NumberKind kind : kNumberKinds)
        m_cards[kind] = std::make_unique<Obs<NumberCard>>();
}

void SettingsNumberCards::reload(NumberKind kind)
{
    if (!m_setup.numbering)
        return;
    const WpSysStore &store = *m_setup.numbering;
    Obs<NumberCard> &card = *m_cards.at(kind);
    QList<std::pair<qint64, qint64>> ranges;
    if (kind == NumberKind::box) {
        // Filled from a fresh card, so a cursor that is gone from the store does not linger from
        // the previous one.
        NumberCard next;
        for (const GlobalDocnumCursorModel &c : store.globalDocnumCursorList.value()) {
            if (c.doctype == GlobalDocTypes::boxNumbers) {
                next.cursor = c.cur;
                break;
            }
        }
        for (const GlobalDocnumReserveModel &r : store.globalDocnumReserveList.value())
            ranges.append({r.min, r.max});
        next.reserves = rangesText(ranges);
        card.set(next);
        return;
    }
    const std::optional<collections::DocModel> record = kindRecord(store, kind);
    if (!record)
        return;   // the card keeps what it showed
    // Set on the observable only once complete, so no card with a new prefix and old ranges is
    // ever put there.
    NumberCard next;
    next.prefix = record->docpref;
    for (const DocnumCursorModel &c : store.docnumCursorList.value()) {
        if (c.doctype == record->doctype) {
            next.cursor = c.cur;
            break;
        }
    }
    for (const DocnumReserveModel &r : store.docnumReserveList.value()) {
        if (r.doctype == record->doctype)
            ranges.append({r.min, r.max});
    }
    next.reserves = rangesText(ranges);
    card.set(next);
}

QCoro::Task<> SettingsNumberCards::clean(NumberKind kind)
{
    if (!m_setup.numbering)
        co_return;
    WpSysStore &store = *m_setup.numbering;
    // Looked up before the question, so an unknown kind ends without a dialog. The copy is used
    // again after the wait.
    const std::optional<collections::DocModel> record =
        kind == NumberKind::box ? std::nullopt : kindRecord(store, kind);
    if (kind != NumberKind::box && !record)
        co_return;
    const QString what = kind == NumberKind::box ? QStringLiteral("номеров ящиков")
                                                 : QStringLiteral("«") + numberingName(kind) + QStringLiteral("»");
    QString question = QStringLiteral("Удалить диапазоны резервирования и курсор ") + what
        + QStringLiteral("?\r\nДо синхронизации справочников новые номера этого вида выдаваться не будут.");
    // The lists to delete from are read only after this wait, so they are those of the moment of
    // removal and not of the question.
    if (!co_await m_setup.life.guard(m_setup.dialogs.confirm(std::move(question))))
        co_return;
    // Carried out of the handler because C++ does not allow co_await inside a catch block.
    std::exception_ptr failure;
    try {
        if (kind == NumberKind::box) {
            // Copied, as the removals inside the loop may change the store's own list.
            const std::vector<GlobalDocnumReserveModel> reserves = store.globalDocnumReserveList.value();
            for (const GlobalDocnumReserveModel &r : reserves) {
                if (r.doctype == GlobalDocTypes::boxNumbers)
                    store.removeGlobalDocnumReserve(r);
            }
            const std::vector<GlobalDocnumCursorModel> cursors = store.globalDocnumCursorList.value();
            for (const GlobalDocnumCursorModel &c : cursors) {
                if (c.doctype == GlobalDocTypes::boxNumbers) {
                    // Stops at the first match, the same cursor that reload shows.
                    store.removeGlobalCursor(c);
                    break;
                }
            }
        } else {
            // Same steps on the per-document lists, selected by the record's doctype; `record` is
            // set here, since a missing one returned above.
            const std::vector<DocnumReserveModel> reserves = store.docnumReserveList.value();
            for (const DocnumReserveModel &r : reserves) {
                if (r.doctype == record->doctype)
                    store.removeDocnumReserve(r);
            }
            const std::vector<DocnumCursorModel> cursors = store.docnumCursorList.value();
            for (const DocnumCursorModel &c : cursors) {
                if (c.doctype == record->doctype) {
                    store.removeCursor(c);
                    break;
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await m_setup.life.guard(m_setup.dialogs.showException(failure, std::nullopt));
        co_return;
    }
    // Reads the store again instead of blanking the card, so it shows what is really left.
    reload(kind);
}

} // namespace vm
