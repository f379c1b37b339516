#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <span>

namespace vm {

// The arguments a route reads, by key.
enum class RouteArgType { Bool, Int, IntList, Model };

struct RouteArgDecl {
    const char *key;
    RouteArgType type;
    const char *model = nullptr;   // the model type of a Model argument
};

// One named route: its page, the controller its binding makes and the
// argument keys it reads.
struct RouteDecl {
    const char *name;
    const char *page;
    const char *controller;   // null: the page makes its own
    std::span<const RouteArgDecl> args;
    bool returnsId = false;   // the page closes with the local id of what it created
};

// The 22 routes of the application, in their order.
std::span<const RouteDecl> routeTable();
const RouteDecl *findRoute(const QString &name);

namespace route {
inline const QString login = QStringLiteral("/login");
inline const QString settings = QStringLiteral("/settings");
inline const QString browser = QStringLiteral("/browser");
inline const QString docsConcreteTare = QStringLiteral("/docs_concrete_tare");
inline const QString docsConcreteProdIncome = QStringLiteral("/docs_concrete_prod_income");
inline const QString docsConcreteHreestrReis = QStringLiteral("/docs_concrete_hreestr_reis");
inline const QString docsConcreteHreestr = QStringLiteral("/docs_concrete_hreestr");
inline const QString docsConcreteDreestr = QStringLiteral("/docs_concrete_dreestr");
inline const QString docsConcreteNewDriver = QStringLiteral("/docs_concrete_new_driver");
inline const QString docsConcreteNewParty = QStringLiteral("/docs_concrete_new_party");
inline const QString docsConcreteInmove = QStringLiteral("/docs_concrete_inmove");
inline const QString docsConcreteDreestrInmove = QStringLiteral("/docs_concrete_dreestr_inmove");
inline const QString docsConcreteOutcome = QStringLiteral("/docs_concrete_outcome");
inline const QString docsConcreteOutcomeTask = QStringLiteral("/docs_concrete_outcome_task");
inline const QString docsIreestr = QStringLiteral("/docs_ireestr");
inline const QString globalLog = QStringLiteral("/global_log");
inline const QString weighingLog = QStringLiteral("/weighing_log");
inline const QString docChangeLog = QStringLiteral("/doc_change_log");
inline const QString stockBalance = QStringLiteral("/stock_balance");
inline const QString boxList = QStringLiteral("/box_list");
inline const QString dataWarnHreestrList = QStringLiteral("/data_warn_hreestr_list");
inline const QString dataWarnHreestrReisList = QStringLiteral("/data_warn_hreestr_reis_list");
} // namespace route

// The argument map of an opening. Readers follow the routes' rules: an absent
// key is none, a boolean counts only when it is exactly true.
class RouteArgs final {
public:
    RouteArgs() = default;
    RouteArgs(QVariantMap values) : m_values(std::move(values)) {}

    bool contains(const QString &key) const { return m_values.contains(key); }
    bool isTrue(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<QList<qint64>> integers(const QString &key) const;
    template <typename T>
    std::optional<T> model(const QString &key) const
    {
        const auto it = m_values.constFind(key);
        if (it == m_values.constEnd() || !it->canConvert<T>() || it->metaType() != QMetaType::fromType<T>())
            return std::nullopt;
        return it->value<T>();
    }
    const QVariantMap &values() const { return m_values; }

private:
    QVariantMap m_values;
};

} // namespace vm
