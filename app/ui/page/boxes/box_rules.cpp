/*
 * Parses and checks percentages and formats numbers and harvest lots for display. The functions
 * keep no state; for percentages, no value means none was given, which is accepted.
 */
#include "ui/page/boxes/box_rules.h"

#include <QLocale>

namespace vm {

std::optional<qint64> percentFromText(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // Empty, non-numeric or overflowing text all give no value.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString percentMessage(std::optional<qint64> percent)
{
    if (percent && *percent > 100)
        return QStringLiteral("Значение не может быть больше 100%");
    if (percent && *percent == 0)
        return QStringLiteral("Значение не может равняться 0%");
    return {};
}

bool percentAccepted(std::optional<qint64> percent) { return !percent || (*percent >= 1 && *percent <= 100); }

QString reisNumberText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Whole numbers get a decimal part: 5 becomes "5.0", while 12.5 stays as it is. Exponents,
    // infinity and NaN are left alone.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf") && !text.contains(u"nan"))
        text += u".0";
    return text;
}

QString reisHarvLotText(const HarvLotTextParts &lot)
{
    QString text = QString::number(lot.number);
    // A missing field number drops the whole bracket; a missing department name leaves only empty
    // quotes.
    if (lot.fieldNum)
        text += u" (" + *lot.fieldNum + u" «" + lot.deptName.value_or(QString()) + u"»)";
    text += u" от " + lot.harvDate.toQDateTime().toString(u"dd.MM.yyyy");
    if (lot.matname)
        text += u", " + *lot.matname;
    return text;
}

} // namespace vm
