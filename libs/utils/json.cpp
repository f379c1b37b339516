/*
 * Writes JSON values as compact text by walking them recursively, because the library's own dump
 * would give reals a different form; reading goes straight to the library's parser.
 */
#include "utils/json.h"

#include "utils/number_text.h"

#include <cmath>

namespace vm {

namespace {

void writeJson(const Json &j, std::string &out)
{
    switch (j.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!std::exchange(first, false))
                out += ',';
            // Dumped as a JSON string so that quotes, backslashes and control characters in the
            // key are escaped.
            out += Json(it.key()).dump();
            out += ':';
            writeJson(it.value(), out);
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json &item : j) {
            if (!std::exchange(first, false))
                out += ',';
            writeJson(item, out);
        }
        out += ']';
        break;
    }
    case Json::value_t::number_float: {
        const double value = j.get<double>();
        out += std::isfinite(value) ? realToText(value).toStdString() : std::string("null");
        break;
    }
    // Texts, integers, booleans and null hold no reals, so the library's own form serves for them.
    default:
        out += j.dump();
        break;
    }
}

} // namespace

std::string jsonToStdText(const Json &j)
{
    std::string out;
    writeJson(j, out);
    return out;
}

QString jsonToText(const Json &j) { return QString::fromStdString(jsonToStdText(j)); }

Json jsonFromText(const QString &text) { return Json::parse(text.toStdString()); }

} // namespace vm
