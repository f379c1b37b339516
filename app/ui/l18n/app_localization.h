#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <map>
#include <utility>
#include <vector>

// The interface texts by key, in Russian and English. Pages hold keys (the
// constants of vm::l10n::key or a key composed from a number) and look them
// up whenever they draw.
namespace vm::l10n {

namespace key {
#define VM_TEXT(k, ru, en) inline constexpr QStringView k = u"" #k;
#include "ui/l18n/text_table.inc"
#undef VM_TEXT
} // namespace key

// The two tables {"en": ..., "ru": ...}, each with the same keys.
using Table = QHash<QString, QString>;
const std::map<QString, Table> &tables();

// The language the texts are looked up in: QLocale's default language,
// "ru" for Russian in any country, "en" for English, otherwise its code.
QString currentLanguage();

// The text of the key in the current language; a key that language lacks
// gives the English text, a key no table holds gives the key itself.
QString text(QStringView key);
// The same with "@name" placeholders filled in the given order.
QString text(QStringView key, const std::vector<std::pair<QString, QString>> &params);

// Keys composed from numbers (a key without a text shows as itself).
QString connectivityStatusKey(int position);   // Bluetooth, Wi-Fi, Ethernet, mobile, none, VPN, other
QString materialsColumnKey(int column);
QString weighingErrorKey(int kind);
QString statusOperationKey(int id);

} // namespace vm::l10n
