#include "device_connection/protocol/frame_text.h"

#include "device_connection/errors.h"
#include "utils/list_search.h"
#include "utils/number_text.h"

namespace vm::frame {

QString latin1Text(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

Pattern::Pattern(QString source, const QString &compiled)
    : m_source(std::move(source))
    // (*ANYCRLF) keeps "." from matching CR as well as LF.
    , m_re(QStringLiteral("(*ANYCRLF)") + (compiled.isEmpty() ? m_source : compiled))
{
    Q_ASSERT(m_re.isValid());
}

QString Pattern::description() const { return QStringLiteral("RegExp(r'") + m_source + QStringLiteral("')"); }

qsizetype Pattern::lastMatchStart(const QString &text) const
{
    // A quick look first: most buffers either hold no frame at all or hold it
    // near the end, so the backward anchored scan runs only when needed.
    if (!m_re.match(text).hasMatch())
        return -1;
    // The first search has checked the text as UTF-16 (it is Latin-1 anyway);
    // each anchored try would check it again from its offset to the end,
    // which makes the scan grow with the square of the bytes read.
    const auto anchored = QRegularExpression::AnchorAtOffsetMatchOption
        | QRegularExpression::DontCheckSubjectStringMatchOption;
    for (qsizetype start = text.size(); start >= 0; --start) {
        if (m_re.match(text, start, QRegularExpression::NormalMatch, anchored).hasMatch())
            return start;
    }
    return -1;
}

QString jsExtraSpaceClass()
{
    return QStringLiteral("\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");
}

namespace {
// The bytes read seen as a list of UByte, for the shared list searches.
struct ByteList {
    const QByteArray &bytes;
    qsizetype size() const { return bytes.size(); }
    UByte operator[](qsizetype i) const { return UByte(static_cast<quint8>(bytes[i])); }
};
} // namespace

qsizetype lastFindMask(const QByteArray &bytes, const DataMask &mask)
{
    return AppListExtension::lastFindMask(ByteList{bytes}, mask);
}

std::optional<double> lenientNumber(const QString &text) { return parseReal(text); }

double strictNumber(const QString &text)
{
    if (auto v = parseReal(text))
        return *v;
    throw FormatException(QStringLiteral("Invalid double ") + text);
}

QString numberChars(const QString &text)
{
    QString out;
    for (QChar c : text)
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-')
            out += c;
    return out;
}

UByte requireAdr(const Options &options)
{
    if (!options.adr)
        throw DConnectionError(device_messages::adrRequired());
    return *options.adr;
}

void requireLength(qsizetype size, qsizetype needed)
{
    if (size < needed)
        throw DeviceError(DeviceError::Kind::range,
                          QStringLiteral("Invalid value: Not in inclusive range 0..%1: %2").arg(size).arg(needed));
}

} // namespace vm::frame
