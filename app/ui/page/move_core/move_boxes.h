#pragma once

// Box entry of an internal movement: the barcode field (a scanner types a
// number and stops; the number is taken once the field has been still for
// the reading delay) and the reload of the box rows.

#include "domain/model/reference/box_model.h"
#include "utils/clock.h"
#include "vorn_widgets/core/completion.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace vm {

inline constexpr int kBarcodeMaxDigits = 32;
inline constexpr int kBarcodeReadingDelayMs = 300;

// The form a scanned box must match.
struct BarcodeForm {
    std::span<const qint64> listed;    // numbers of the rows already in the table
    std::span<const BoxModel> stock;   // WpStore.boxList
    std::optional<qint64> lotId, storeId, agnId, fondId;
};

struct BarcodeVerdict {
    QString error;            // shown under the field; empty: none
    bool forceAdd = false;    // "Всё равно добавить" is offered
    bool rejected = false;    // the reading delay will not add it
    bool operator==(const BarcodeVerdict &) const = default;
};

// The box number a scanned text reads as: none when it is empty, longer
// than a number holds, or longer than kBarcodeMaxDigits.
std::optional<qint64> boxNumberOf(const QString &text);

BarcodeVerdict barcodeVerdict(const QString &text, const BarcodeForm &form);

// The barcode field. Keystrokes arrive through type(); while no reading is
// under way they start a new number, so each scan replaces the last one.
class BoxBarcodeEntry final {
public:
    struct Setup {
        TimerFactory &timers;
        int delayMs = kBarcodeReadingDelayMs;
        std::function<BarcodeForm()> form;
        std::function<void(qint64 number)> add;   // stores the box, then clear() is due
        std::function<void()> changed = {};       // text or verdict changed
    };
    explicit BoxBarcodeEntry(Setup setup);

    void type(const QString &typed);
    void setText(const QString &text);   // the field edited as a whole
    void clear();
    // The button "Всё равно добавить" and Enter: adds what the delay refuses,
    // when the verdict allows it.
    bool forceAdd();
    void stop();

    const QString &text() const { return m_text; }
    const BarcodeVerdict &verdict() const { return m_verdict; }
    bool reading() const;

private:
    void changedTo(QString text);
    void due();

    Setup m_setup;
    QString m_text;
    BarcodeVerdict m_verdict;
    std::unique_ptr<Timer> m_timer;
};

// Reloads that never overlap and are never lost: one asked for while
// another runs (or while the rows are held, the box list page being open)
// runs once more afterwards, however many were asked meanwhile; each caller
// resumes once a run that started after its request has ended.
class ReloadGate final {
public:
    explicit ReloadGate(std::function<QCoro::Task<>()> reload) : m_reload(std::move(reload)) {}

    QCoro::Task<> request();
    void hold() { m_held = true; }
    QCoro::Task<> release();
    bool running() const { return m_running; }

private:
    std::function<QCoro::Task<>()> m_reload;
    bool m_running = false;
    bool m_pending = false;
    bool m_held = false;
    std::vector<std::shared_ptr<vw::Completion<bool>>> m_waiters;
};

// The parties a movement's sender store holds, asked of the server each time
// the store (or its cell) changes. Two questions may be out at once and
// answer in any order: an answer for a store that is no longer the chosen
// one is dropped, so the list always belongs to the store on the page.
class StorePartyLookup final {
public:
    struct Setup {
        std::function<QCoro::Task<QList<qint64>>(qint64 storeId)> fetch;
        std::function<std::optional<qint64>()> chosenStore;
        // The ids held in the store; none: the question failed (all parties).
        std::function<void(std::optional<QList<qint64>> ids)> apply;
    };
    explicit StorePartyLookup(Setup setup) : m_setup(std::move(setup)) {}

    // True when an answer was applied.
    QCoro::Task<bool> load();

private:
    Setup m_setup;
};

// The parties offered for the ids a store holds, in the session list's order
// (local parties are not among them); all parties, the unsent local ones
// after, when the question failed.
template <typename Party>
std::vector<Party> partiesOffered(const std::vector<Party> &all, const std::vector<Party> &unsent,
                                  const std::optional<QList<qint64>> &ids)
{
    std::vector<Party> out;
    for (const Party &p : all) {
        if (!ids || ids->contains(p.id))
            out.push_back(p);
    }
    if (!ids)
        out.insert(out.end(), unsent.begin(), unsent.end());
    return out;
}

} // namespace vm
