/*
 * Turns the text table into one lookup table per language and finds texts in them by key. The
 * tables are built on first use and stay unchanged afterwards. The language is read from the
 * default QLocale at each lookup, so a switch takes effect at the next call without any
 * rebuilding.
 */
#include "ui/l18n/app_localization.h"

#include "vorn_widgets/utils/tr.h"

#include <QLocale>

namespace vm::l10n {

namespace {

struct Entry {
    const char16_t *key;
    const char16_t *ru;
    const char16_t *en;
};

// The same table file declares the key constants in the header through another VM_TEXT, so keys
// and entries cannot drift apart.
constexpr Entry kEntries[] = {
#define VM_TEXT(k, ru, en) {u"" #k, ru, en},
#include "ui/l18n/text_table.inc"
#undef VM_TEXT
};

QString fromLiteral(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

const std::map<QString, Table> &tables()
{
    static const std::map<QString, Table> built = [] {
        std::map<QString, Table> t;
        // Both references stay valid, because inserting into a std::map does not move its existing
        // nodes.
        Table &ru = t[QStringLiteral("ru")];
        Table &en = t[QStringLiteral("en")];
        ru.reserve(std::size(kEntries));
        en.reserve(std::size(kEntries));
        for (const Entry &e : kEntries) {
            const QString k = fromLiteral(e.key);
            ru.insert(k, fromLiteral(e.ru));
            en.insert(k, fromLiteral(e.en));
        }
        return t;
    }();
    return built;
}

QString currentLanguage()
{
    const QLocale locale;
    if (locale.language() == QLocale::Russian)
        return QStringLiteral("ru");
    if (locale.language() == QLocale::English)
        return QStringLiteral("en");
    // Another language, such as "de", has no table here, so text() goes on to English.
    return QLocale::languageToCode(locale.language());
}

QString text(QStringView key)
{
    const auto &all = tables();
    const QString k = key.toString();
    const auto table = all.find(currentLanguage());
    if (table != all.end()) {
        const auto it = table->second.constFind(k);
        if (it != table->second.constEnd())
            return *it;
    }
    const Table &english = all.at(QStringLiteral("en"));
    const auto it = english.constFind(k);
    // An unknown key comes back as itself, which keeps a missing text visible on the page.
    return it != english.constEnd() ? *it : k;
}

QString text(QStringView key, const std::vector<std::pair<QString, QString>> &params)
{
    return vw::params(text(key), params);
}

QString connectivityStatusKey(int position)
{
    // Position 1 gives "browserPage_cs_1".
    return QStringLiteral("browserPage_cs_") + QString::number(position);
}

QString materialsColumnKey(int column)
{
    return QStringLiteral("browserPage_collections_materials_t_") + QString::number(column);
}

QString weighingErrorKey(int kind)
{
    return QStringLiteral("exception_") + QString::number(kind);
}

QString statusOperationKey(int id)
{
    return QStringLiteral("browserPage_sto_") + QString::number(id);
}

} // namespace vm::l10n
