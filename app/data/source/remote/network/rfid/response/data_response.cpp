/*
 * Turns the raw bytes of a tag reader's answer into a typed record, and renders the stages of that
 * work as debug text. readRfidAnswer() decodes, parses and converts in turn, and fills the
 * caller's trail after each step, so a throw leaves the later entries untouched. Both conversions
 * between record and JSON are generated from the header's field macro, so a field added there
 * reaches the two of them. Keys the macro does not list are ignored.
 */
#include "data/source/remote/network/rfid/response/data_response.h"

#include "utils/exceptions.h"
#include "utils/json.h"
#include "utils/json_depth.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vm {

namespace {

FormatException wrongType(const char *key, const char *expected)
{
    return FormatException(QStringLiteral("Ответ считывателя RFID: поле \"") + QLatin1String(key)
                           + QStringLiteral("\" должно быть ") + QString::fromUtf8(expected));
}

// Declared without a body on purpose of the build: a field type that has no specialisation below
// cannot be linked, so it is not converted in some default way.
template <typename T>
std::optional<T> readValue(const Json &object, const char *key, bool required);

template <>
std::optional<qint64> readValue<qint64>(const Json &object, const char *key, bool required)
{
    const auto it = object.find(key);
    // An absent key and an explicit null count as the same thing: an error for a required field,
    // nullopt for an optional one.
    if (it == object.end() || it->is_null()) {
        if (required)
            throw wrongType(key, "целым числом");
        return std::nullopt;
    }
    // A number written with a fraction is refused even when it is whole, so 5 passes and 5.0 does
    // not.
    if (!it->is_number_integer())
        throw wrongType(key, "целым числом");
    // Values above the signed maximum are held as unsigned and would turn negative in
    // get<qint64>(): 9223372036854775807 passes, 9223372036854775808 throws.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        throw wrongType(key, "целым числом");
    return it->get<qint64>();
}

template <>
std::optional<QString> readValue<QString>(const Json &object, const char *key, bool required)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        if (required)
            throw wrongType(key, "строкой");
        return std::nullopt;
    }
    if (!it->is_string())
        throw wrongType(key, "строкой");
    return QString::fromStdString(it->get<std::string>());
}

QString nullOr(const std::optional<QString> &s) { return s ? *s : QStringLiteral("null"); }

} // namespace

DataResponse readRfidAnswer(const QByteArray &bytes, RfidAnswerTrail &trail)
{
    trail.length = bytes.size();
    // Stateless makes a multi-byte character cut off at the end count as an error instead of being
    // held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // The conversion runs when the result of decode() becomes a QString, so the error flag means
    // something only after that assignment.
    if (utf8.hasError())
        throw FormatException(QStringLiteral("Ответ считывателя RFID не является текстом UTF-8"));
    trail.text = text;
    // The depth is measured on the bytes before parsing, so a text nested 33 deep never reaches
    // the recursive JSON handling. It yields the same discarded value as a syntax error, and the
    // one check below reports both.
    const Json json = jsonNestingDepth(bytes) > kMaxRfidAnswerDepth
                          ? Json(Json::value_t::discarded)
                          : Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded())
        throw FormatException(QStringLiteral("Ответ считывателя RFID не является JSON: ") + text);
    // Stored before the fields are checked, so the debug record still shows an answer that
    // fromJson() rejects.
    trail.json = json;
    DataResponse response = DataResponse::fromJson(json);
    trail.object = response.toJson();
    return response;
}

// A stage that was not reached prints as null. With a fresh trail, the five bytes "hello" give
// length 5, the text itself, then null for JSON and Obj.
QString rfidDebugRecordText(const RfidAnswerTrail &t)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Debug mode::Action ::RfidRepositorySocketImpl :: getLastData ") + crlf
           + QStringLiteral(":: rData.length= ") + (t.length ? QString::number(*t.length) : QStringLiteral("null"))
           + QLatin1Char(' ') + crlf + QStringLiteral(":: String= ") + nullOr(t.text) + QLatin1Char(' ') + crlf
           + QStringLiteral(":: JSON= ") + (t.json ? plainMapText(*t.json) : QStringLiteral("null"))
           + QLatin1Char(' ') + crlf + QStringLiteral(":: Obj= ")
           + (t.object ? plainMapText(*t.object) : QStringLiteral("null"));
}

DataResponse DataResponse::fromJson(const Json &object)
{
    if (!object.is_object())
        throw FormatException(QStringLiteral("Ответ считывателя RFID не является объектом JSON"));
    DataResponse r;
// The dereference needs no check: with required set, readValue() either returns a value or throws.
#define VM_DR_REQ(type, name, key) r.name = *readValue<type>(object, key, true);
#define VM_DR_OPT(type, name, key) r.name = readValue<type>(object, key, false);
    VM_RFID_DATA_RESPONSE_FIELDS(VM_DR_REQ, VM_DR_OPT)
#undef VM_DR_REQ
#undef VM_DR_OPT
    return r;
}

Json DataResponse::toJson() const
{
    Json j = Json::object();
#define VM_DR_REQ(type, name, key) j[key] = name;
#define VM_DR_OPT(type, name, key) j[key] = name ? Json(*name) : Json(nullptr);
    VM_RFID_DATA_RESPONSE_FIELDS(VM_DR_REQ, VM_DR_OPT)
#undef VM_DR_REQ
#undef VM_DR_OPT
    return j;
}

// Recurses through objects and arrays, so {"id":5,"car_reg_no":null} becomes {id: 5, car_reg_no:
// null}. The text "null" and a real null look alike here, which makes the result unfit for parsing
// back.
QString plainMapText(const Json &value)
{
    if (value.is_object()) {
        QString text = QStringLiteral("{");
        bool first = true;
        for (const auto &[key, item] : value.items()) {
            if (!first)
                text += QStringLiteral(", ");
            first = false;
            text += QString::fromStdString(key) + QStringLiteral(": ") + plainMapText(item);
        }
        return text + QLatin1Char('}');
    }
    if (value.is_array()) {
        QString text = QStringLiteral("[");
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i)
                text += QStringLiteral(", ");
            text += plainMapText(value[i]);
        }
        return text + QLatin1Char(']');
    }
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

} // namespace vm
