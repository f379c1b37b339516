/*
 * Turns the list of locally changed fields into JSON text and back, and tells which field names
 * are stamped and so stay out of that list. Writing and reading must agree on the keys "field",
 * "base" and "at".
 */
#include "domain/model/mod/changed_fields.h"

#include <array>

namespace vm {

namespace {

// Compared by exact, case-sensitive name, so renaming a model field means renaming it here too.
constexpr std::array<std::string_view, 10> kStamped = {
    "id",         "serverId",           "sendingTimestamp", "changeTimestamp", "createTimestamp",
    "error",      "introduceStatus",    "introduceTimestamp", "lockDate",      "signDel",
};

} // namespace

bool stampedField(std::string_view name)
{
    for (std::string_view stamped : kStamped) {
        if (stamped == name)
            return true;
    }
    return false;
}

QString changedFieldsText(const ChangedFields &fields)
{
    // Starting from an array makes an empty list "[]", which reads back as an empty list and not
    // as none.
    Json list = Json::array();
    for (const ChangedField &f : fields) {
        Json one = Json::object();
        one["field"] = toStd(f.name);
        one["base"] = f.base;
        fields::put(one, "at", f.at);
        list.push_back(std::move(one));
    }
    return jsonToText(list);
}

std::optional<ChangedFields> changedFieldsFrom(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    try {
        const Json list = jsonFromText(*text);
        if (!list.is_array())
            return std::nullopt;
        ChangedFields out;
        for (const Json &one : list) {
            // One bad entry rejects the whole text: a shortened list would pass off a changed
            // field as unchanged.
            if (!one.is_object() || !one.contains("field") || !one["field"].is_string() || !one.contains("base"))
                return std::nullopt;
            ChangedField f{fromStd(one["field"].get<std::string>()), one["base"], {}};
            fields::get(one, "at", f.at);
            out.append(std::move(f));
        }
        return out;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace vm
