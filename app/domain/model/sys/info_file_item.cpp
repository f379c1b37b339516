/*
 * Turns a nested variant map into a tree of help topics, calling itself for each child. One
 * malformed topic at any depth throws and abandons the whole tree.
 */
#include "domain/model/sys/info_file_item.h"

#include <QVariantList>

namespace vm {

namespace {
// A missing key yields an invalid variant, which fails the same type check as a wrong type; an
// empty text passes.
QString requiredText(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        throw std::invalid_argument("help topic without a text \"" + key.toStdString() + "\"");
    return value.toString();
}
} // namespace

InfoFileItem InfoFileItem::fromMap(const QVariantMap &map)
{
    InfoFileItem item{.title = requiredText(map, QStringLiteral("title")),
                      .path = requiredText(map, QStringLiteral("path")),
                      .children = std::nullopt};
    const QVariant children = map.value(QStringLiteral("children"));
    // Absent or null leaves children unset, while an empty list gives a set but empty one, and the
    // two compare unequal.
    if (children.isValid() && !children.isNull()) {
        if (children.typeId() != QMetaType::QVariantList)
            throw std::invalid_argument("help topic whose \"children\" is no list");
        QList<InfoFileItem> list;
        for (const QVariant &child : children.toList()) {
            if (child.typeId() != QMetaType::QVariantMap)
                throw std::invalid_argument("help topic child that is no map");
            list.append(fromMap(child.toMap()));
        }
        item.children = std::move(list);
    }
    return item;
}

} // namespace vm
