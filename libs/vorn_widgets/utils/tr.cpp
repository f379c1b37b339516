/*
 * Chooses between English and Russian texts by the default locale, and fills "@name" placeholders
 * by plain text replacement.
 */
#include "vorn_widgets/utils/tr.h"

#include <QLocale>

namespace vw {

bool interfaceIsRussian()
{
    return QLocale().language() == QLocale::Russian;
}

QString tr(const QString &english, const QString &russian)
{
    return interfaceIsRussian() ? russian : english;
}

QString params(QString text, const Params &values)
{
    // A name that begins a longer one must come after it: "n" would also match the front of
    // "@name".
    for (const auto &[name, value] : values)
        text.replace(QLatin1Char('@') + name, value);
    return text;
}

} // namespace vw
