#pragma once

#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace vm {

class PageLife;
class SettingsPageDialogs;
class WpSysStore;

// One number card: a kind's prefix, cursor and reserves as the numbering store holds them.
struct NumberCard {
    QString prefix;
    std::optional<qint64> cursor;
    std::optional<QString> reserves;
    bool operator==(const NumberCard &) const = default;
};

// The numbered kinds of the documents tab; `box` is the global box numbers.
enum class NumberKind { dreestr, conGroupParty, box, inmove, prodIncome, outcome };
inline constexpr NumberKind kNumberKinds[] = {NumberKind::dreestr, NumberKind::conGroupParty, NumberKind::box,
                                              NumberKind::inmove, NumberKind::prodIncome, NumberKind::outcome};

// The number cards of the settings page: what the numbering store holds of
// each numbered kind, and the cleaning of a kind's reserves and cursor.
class SettingsNumberCards final {
public:
    struct Setup {
        PageLife &life;
        SettingsPageDialogs &dialogs;
        WpSysStore *numbering = nullptr;   // none: the cards stay empty
    };
    explicit SettingsNumberCards(Setup setup);
    SettingsNumberCards(const SettingsNumberCards &) = delete;
    SettingsNumberCards &operator=(const SettingsNumberCards &) = delete;

    Obs<NumberCard> &card(NumberKind kind) { return *m_cards.at(kind); }
    // Reads the kind's card again; a kind the store does not list keeps what it showed.
    void reload(NumberKind kind);
    // After the operator's confirmation, removes the kind's reserves and cursor.
    QCoro::Task<> clean(NumberKind kind);

private:
    Setup m_setup;
    std::map<NumberKind, std::unique_ptr<Obs<NumberCard>>> m_cards;
};

} // namespace vm
