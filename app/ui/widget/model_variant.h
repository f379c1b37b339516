#pragma once
// Models of the domain carried through the kit's drop-downs, which hold their
// items as QVariant, and objects kept alive by the widget that uses them.

#include "utils/obs.h"

#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace vm {

template <typename Model>
std::optional<Model> modelOf(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<Model>())
        return std::nullopt;
    return value.value<Model>();
}

template <typename Model>
QVariant variantOf(const std::optional<Model> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

template <typename Model>
std::vector<QVariant> variantsOf(const std::vector<Model> &models)
{
    std::vector<QVariant> out;
    out.reserve(models.size());
    for (const Model &m : models)
        out.push_back(QVariant::fromValue(m));
    return out;
}

// Two items are the same record when their ids are equal (none equals none).
template <typename Model>
bool sameId(const QVariant &a, const QVariant &b)
{
    const auto x = modelOf<Model>(a);
    const auto y = modelOf<Model>(b);
    return x.has_value() == y.has_value() && (!x || x->id == y->id);
}

// Keeps an object (a dialog's controller) and the subscriptions on it for as
// long as the QObject it is a child of lives.
template <typename T>
class OwnedBy final : public QObject {
public:
    OwnedBy(std::unique_ptr<T> value, QObject *parent) : QObject(parent), value(std::move(value)) {}
    std::unique_ptr<T> value;
    std::vector<Subscription> subscriptions;
};

} // namespace vm
