/*
 * Converts single model fields to and from JSON for the code that the field-list macros expand to.
 * Writers assign the value under its key. Most readers go through at(), which checks presence and
 * type before a value is taken, so bad input ends in a ModelJsonError naming the key. Enumerations
 * take one more step through codeText(), which turns decimal text back into a number.
 */
#include "domain/model/model_fields.h"

#include "utils/json.h"
#include "utils/number_text.h"

namespace vm::fields {

namespace {

[[noreturn]] void fail(const char *key, const char *expected)
{
    throw ModelJsonError(std::string("\"") + key + "\": expected " + expected);
}

// The caller passes the type test as a member pointer, so one lookup serves each kind of value.
// The result refers into obj and is valid only while obj lives.
const Json &at(const Json &obj, const char *key, bool (Json::*isType)() const, const char *expected)
{
    const auto it = obj.find(key);
    if (it == obj.end() || !((*it).*isType)())
        fail(key, expected);
    return *it;
}

// Enumeration codes travel as the decimal text of the code.
qint64 codeText(const Json &obj, const char *key)
{
    // A JSON number is refused here: "3" is read as code 3, a bare 3 throws.
    const auto code = parseInt(fromStd(at(obj, key, &Json::is_string, "a text").get<std::string>()));
    if (!code)
        fail(key, "the decimal text of a code");
    return *code;
}

} // namespace

void putNull(Json &obj, const char *key) { obj[key] = nullptr; }
void put(Json &obj, const char *key, qint64 v) { obj[key] = v; }
void put(Json &obj, const char *key, int v) { obj[key] = v; }
void put(Json &obj, const char *key, double v) { obj[key] = v; }
void put(Json &obj, const char *key, bool v) { obj[key] = v; }
void put(Json &obj, const char *key, const QString &v) { obj[key] = v.toStdString(); }
void put(Json &obj, const char *key, const DateTime &v) { obj[key] = v.toIso8601String().toStdString(); }
void put(Json &obj, const char *key, DocStatuses v) { obj[key] = std::to_string(v.value()); }
void put(Json &obj, const char *key, InputType v) { obj[key] = std::to_string(v.value()); }
void put(Json &obj, const char *key, IDocumentType v) { obj[key] = std::to_string(v.value()); }
void put(Json &obj, const char *key, DreestrTypes v) { obj[key] = std::to_string(v.index()); }

void requireObject(const Json &obj)
{
    // Checked before the fields are read, so a wrong top-level value is reported as such and not
    // as a missing key.
    if (!obj.is_object())
        throw ModelJsonError("expected a JSON object");
}

bool isAbsent(const Json &obj, const char *key)
{
    // Null counts as missing, so an optional field written by putNull reads back empty.
    const auto it = obj.find(key);
    return it == obj.end() || it->is_null();
}

void get(const Json &obj, const char *key, qint64 &v)
{
    v = at(obj, key, &Json::is_number_integer, "an integer").get<qint64>();
}

void get(const Json &obj, const char *key, int &v)
{
    // Read wide first and narrowed only after the range check: 2147483648 throws here instead of
    // turning into a negative int.
    const qint64 wide = at(obj, key, &Json::is_number_integer, "an integer").get<qint64>();
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        fail(key, "a 32-bit integer");
    v = int(wide);
}

void get(const Json &obj, const char *key, double &v)
{
    // Accepts integers too, so 25340 reads as 25340.0.
    v = at(obj, key, &Json::is_number, "a number").get<double>();
}

void get(const Json &obj, const char *key, bool &v)
{
    v = at(obj, key, &Json::is_boolean, "true or false").get<bool>();
}

void get(const Json &obj, const char *key, QString &v)
{
    v = fromStd(at(obj, key, &Json::is_string, "a text").get<std::string>());
}

void get(const Json &obj, const char *key, DateTime &v)
{
    const auto parsed = DateTime::parse(fromStd(at(obj, key, &Json::is_string, "a text").get<std::string>()));
    if (!parsed)
        fail(key, "an ISO 8601 date-time");
    v = *parsed;
}

void get(const Json &obj, const char *key, DocStatuses &v) { v = DocStatuses::fromIndex(codeText(obj, key)); }

void get(const Json &obj, const char *key, InputType &v)
{
    v = *InputType::fromIndex(codeText(obj, key));
}

void get(const Json &obj, const char *key, IDocumentType &v)
{
    // RangeError of a code that is no kind goes through as it is.
    v = IDocumentType::fromIndex(codeText(obj, key));
}

void get(const Json &obj, const char *key, DreestrTypes &v) { v = DreestrTypes::fromIndex(codeText(obj, key)); }

} // namespace vm::fields
