#include "utils/json.h"

namespace vm {

QString jsonToText(const Json &j) { return QString::fromStdString(j.dump()); }

Json jsonFromText(const QString &text) { return Json::parse(text.toStdString()); }

} // namespace vm
