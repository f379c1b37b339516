#pragma once

#include "device_connection/protocol/weigher_protocol.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

// Helpers the protocols share to find frames in the bytes read and to read
// the numbers in them.
namespace vm::frame {

// One character per byte, the byte's value as the character code.
QString latin1Text(const QByteArray &bytes);

// A frame pattern written as the protocols write it (JavaScript-style: "."
// stops at CR and LF), kept beside its compiled form.
class Pattern final {
public:
    // `compiled` is the same expression in the engine's syntax where the two differ.
    explicit Pattern(QString source, const QString &compiled = {});
    const QString &source() const { return m_source; }
    // "RegExp(r'<source>')", the text put into the controller's failure.
    QString description() const;
    // The start of the last place where the pattern matches: the greatest
    // position at which a match begins (matches may overlap), or -1.
    qsizetype lastMatchStart(const QString &text) const;

private:
    QString m_source;
    QRegularExpression m_re;
};

// Characters that JavaScript's \s matches beyond ASCII white space, for use
// inside a character class.
QString jsExtraSpaceClass();

// Greatest i at which every present mask byte equals bytes[i + k]; -1 when
// none or the mask is longer than the bytes; an empty mask gives the length.
qsizetype lastFindMask(const QByteArray &bytes, const DataMask &mask);

// Decimal readers: optional sign, digits, point and exponent, surrounding
// blanks. The lenient one gives none, the strict one throws FormatException.
std::optional<double> lenientNumber(const QString &text);
double strictNumber(const QString &text);

// Keeps the characters that are digits, "." or "-".
QString numberChars(const QString &text);

// Throws DeviceError(range) unless `size` >= `needed`.
void requireLength(qsizetype size, qsizetype needed);

// The device address of the options; throws DConnectionError when none is set.
UByte requireAdr(const Options &options);

} // namespace vm::frame
