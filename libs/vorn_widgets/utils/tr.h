#pragma once

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

namespace vw {

// The kit's own texts come as an English and a Russian pair: the Russian one
// when the interface language (QLocale's default, read anew on every call) is
// Russian in any country, the English one otherwise.
QString tr(const QString &english, const QString &russian);
bool interfaceIsRussian();

// Placeholders "@name" filled in the order given; a later entry also searches
// the values that earlier ones put in. No escape for "@"; a placeholder
// without an entry stays.
using Params = std::vector<std::pair<QString, QString>>;
QString params(QString text, const Params &values);

} // namespace vw
