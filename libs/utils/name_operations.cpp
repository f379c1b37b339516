/*
 * Rewrites names piece by piece after a split at single blanks. A run of blanks yields empty
 * pieces: toFio drops them, while toNormalRegister keeps them as empty words.
 */
#include "utils/name_operations.h"

namespace vm::NameOperations {
namespace {

// The first character of a non-empty piece, a whole surrogate pair included.
QStringView firstLetter(QStringView piece)
{
    const bool pair = piece.size() > 1 && piece[0].isHighSurrogate() && piece[1].isLowSurrogate();
    return piece.left(pair ? 2 : 1);
}

} // namespace

QString toFio(QStringView name)
{
    QString out;
    const auto pieces = name.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QStringView piece = pieces[i];
        if (piece.isEmpty())
            continue;
        if (i == 0) {
            out += piece;
            continue;
        }
        out += QLatin1Char(' ');
        if (piece.size() >= 2 && piece.endsWith(QLatin1Char('.')))
            out += piece;
        else
            out += firstLetter(piece) + QLatin1Char('.');
    }
    return out;
}

QString toNormalRegister(QStringView text)
{
    QStringList words;
    for (const QStringView piece : text.split(QLatin1Char(' '))) {
        if (piece.isEmpty()) {
            // The empty word holds its place for the join: "a  b" splits into "a", "", "b" and
            // comes back with both blanks.
            words.append(QString());
            continue;
        }
        const QStringView first = firstLetter(piece);
        // The rest is cut by the length of the source letter, as the upper-case form may be
        // longer: "ß" becomes "SS".
        words.append(first.toString().toUpper() + piece.mid(first.size()).toString().toLower());
    }
    return words.join(QLatin1Char(' '));
}

} // namespace vm::NameOperations
