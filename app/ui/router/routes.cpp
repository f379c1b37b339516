/*
 * Holds the fixed table of routes and the typed reading of their arguments. Each row of the table
 * names a page, its controller and the argument keys it takes; findRoute() is the lookup by which
 * the registry and the navigator refuse unknown names. The RouteArgs readers work on the values
 * passed at opening and do not consult the declarations, so a key must be spelled alike in the
 * table, at the caller and in the page.
 */
#include "ui/router/routes.h"

namespace vm {

namespace {

using ArgT = RouteArgType;

// An array cannot have zero elements, so this one holds a placeholder that the empty span below
// leaves out.
constexpr RouteArgDecl kNone[] = {{"", ArgT::Bool}};
// Length 0 over a real array: a loop over the arguments of a route that uses it runs no times.
constexpr std::span<const RouteArgDecl> none{kNone, 0};

// A Model entry names its type as a third value; for the other kinds that field stays null. The
// names are plain strings, so the compiler does not notice when a model type is renamed.
constexpr RouteArgDecl kProdIncome[] = {
    {"prodIncomeDoc", ArgT::Model, "ProdIncomeModel"}, {"readonly", ArgT::Bool}, {"fromChLog", ArgT::Bool},
    {"parentId", ArgT::Int}, {"prodOrder", ArgT::Model, "ProdOrderModel"}, {"inmoveDocTemplate", ArgT::Model, "InmoveModel"},
    {"prodIncomeDocTemplate", ArgT::Model, "ProdIncomeModel"}};
constexpr RouteArgDecl kHreestrReis[] = {
    {"hreestrReisDoc", ArgT::Model, "HreestrReisModel"}, {"readonly", ArgT::Bool}, {"fromChLog", ArgT::Bool},
    {"showTiket", ArgT::Int}, {"parentId", ArgT::Int}, {"hreestrReisDocTemplate", ArgT::Model, "HreestrReisModel"}};
constexpr RouteArgDecl kDreestr[] = {{"dreestrDoc", ArgT::Model, "DreestrModel"}, {"dreestrDocPpuList", ArgT::IntList}};
constexpr RouteArgDecl kInmove[] = {
    {"inmoveDoc", ArgT::Model, "InmoveModel"}, {"readonly", ArgT::Bool}, {"fromChLog", ArgT::Bool}, {"parentId", ArgT::Int},
    {"inmoveDocTemplate", ArgT::Model, "InmoveModel"}, {"prodIncomeDocTemplate", ArgT::Model, "ProdIncomeModel"}};
constexpr RouteArgDecl kDreestrInmove[] = {{"dreestrInmoveDoc", ArgT::Model, "DreestrModel"}};
// The key repeats DocOutcomePageOpt::kArgKey and has to change together with it. The options
// travel as one object, so readonly and fromChLog are fields of it here and not keys of their own.
constexpr RouteArgDecl kOutcome[] = {{"/docs_concrete_outcome_opt", ArgT::Model, "DocOutcomePageOpt"}};
constexpr RouteArgDecl kOutcomeTask[] = {{"outcomeTaskDoc", ArgT::Model, "OutcomeTaskModel"}, {"fromChLog", ArgT::Bool}};
// The document type is passed as a Model, while the two ids are separate integers under their own
// keys.
constexpr RouteArgDecl kDocChangeLog[] = {
    {"docType", ArgT::Model, "IDocumentType"}, {"docServerId", ArgT::Int}, {"docId", ArgT::Int}};
constexpr RouteArgDecl kStockBalance[] = {
    {"materialIdFilter", ArgT::Int}, {"cropIdFilter", ArgT::Int}, {"partyFondIdFilter", ArgT::Int}, {"partyAgnIdFilter", ArgT::Int}};
// excludeNumbers is the list argument here, read with integers(); the other keys are single
// numbers for integer().
constexpr RouteArgDecl kBoxList[] = {{"storeIdFilter", ArgT::Int}, {"partyAgnId", ArgT::Int}, {"partyFondId", ArgT::Int},
                                     {"lotId", ArgT::Int}, {"excludeNumbers", ArgT::IntList}};
constexpr RouteArgDecl kParent[] = {{"parentId", ArgT::Int}};

// The spans point at the arrays above, which live as long as the program. A trailing true sets
// returnsId, as for "/docs_concrete_tare"; rows without it keep false. The names must match the
// constants in namespace route, since pages are registered and opened by that text.
constexpr RouteDecl kRoutes[] = {
    {"/login", "LoginPage", "LoginPageController", none},
    {"/settings", "SettingsPage", "SettingsPageController", none},
    {"/browser", "BrowserPage", "BrowserPageController", none},
    {"/docs_concrete_tare", "DocsConcreteTaraPage", "DocsConcreteTaraPageController", none, true},
    {"/docs_concrete_prod_income", "DocsConcreteProdIncomePage", "DocsConcreteProdIncomePageController", kProdIncome},
    {"/docs_concrete_hreestr_reis", "DocsConcreteHreestrReisPage", "DocsConcreteHreestrReisPageController",
     kHreestrReis},
    {"/docs_concrete_hreestr", "DocsConcreteHreestrPage", "DocsConcreteHreestrPageController", none},
    {"/docs_concrete_dreestr", "DocsConcreteDreestrPage", "DocsConcreteDreestrPageController", kDreestr},
    {"/docs_concrete_new_driver", "DocsConcreteNewDriverPage", "DocsConcreteNewDriverPageController", none},
    {"/docs_concrete_new_party", "DocsConcreteNewPartyPage", "DocsConcreteNewPartyPageController", none, true},
    {"/docs_concrete_inmove", "DocsConcreteInmovePage", "DocsConcreteInmovePageController", kInmove},
    {"/docs_concrete_dreestr_inmove", "DocsConcreteDreestrInmovePage", "DocsConcreteDreestrInmovePageController",
     kDreestrInmove},
    {"/docs_concrete_outcome", "DocsConcreteOutcomePage", nullptr, kOutcome},
    {"/docs_concrete_outcome_task", "DocsConcreteOutcomeTaskPage", "DocsConcreteOutcomeTaskPageController",
     kOutcomeTask},
    {"/docs_ireestr", "DocsIreestrPage", "DocsIreestrPageController", none, true},
    {"/global_log", "GlobalLogPage", "GlobalLogPageController", none},
    {"/weighing_log", "WeightLogPage", "WeightLogPageController", none},
    {"/doc_change_log", "DocChangeLogPage", "DocChangeLogPageController", kDocChangeLog},
    {"/stock_balance", "StockBalancePage", "StockBalancePageController", kStockBalance},
    {"/box_list", "BoxListPage", "BoxListPageController", kBoxList},
    {"/data_warn_hreestr_list", "DataWarnHreestrListPage", "DataWarnHreestrListPageController", none},
    {"/data_warn_hreestr_reis_list", "DataWarnHreestrReisListPage", "DataWarnHreestrReisListPageController", kParent},
};

} // namespace

// The span views static data, so callers may keep it and the pointers into it.
std::span<const RouteDecl> routeTable()
{
    return kRoutes;
}

// Compares the whole name with case, so "/login" is found while "login" and "/Login" give null.
// The pointer refers into the static table and needs no release.
const RouteDecl *findRoute(const QString &name)
{
    for (const RouteDecl &r : kRoutes) {
        if (name == QLatin1String(r.name))
            return &r;
    }
    return nullptr;
}

// The type is tested before the value because toBool() also converts other types: an integer 1 or
// the text "true" under the key gives false here.
bool RouteArgs::isTrue(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it != m_values.constEnd() && it->metaType() == QMetaType::fromType<bool>() && it->toBool();
}

std::optional<qint64> RouteArgs::integer(const QString &key) const
{
    const auto it = m_values.constFind(key);
    // A key that is present with a null value counts as absent, so a caller may pass an optional
    // id without leaving the key out.
    if (it == m_values.constEnd() || it->isNull())
        return std::nullopt;
    const QMetaType type = it->metaType();
    // Only these integer types pass. A text "42", a double 42.0 or a boolean gives none, although
    // QVariant could convert them. An unsigned 4294967295 keeps its value, since the result has 64
    // bits.
    if (type == QMetaType::fromType<int>() || type == QMetaType::fromType<qint64>()
        || type == QMetaType::fromType<qlonglong>() || type == QMetaType::fromType<uint>())
        return it->toLongLong();
    return std::nullopt;
}

// Takes a typed list as it is, or a list of variants converted one by one. An empty list comes
// back as an empty list, which differs from none for a missing key; a list of another element
// type, such as QList<int>, gives none.
std::optional<QList<qint64>> RouteArgs::integers(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd() || it->isNull())
        return std::nullopt;
    if (it->metaType() == QMetaType::fromType<QList<qint64>>())
        return it->value<QList<qint64>>();
    if (it->metaType() == QMetaType::fromType<QVariantList>()) {
        QList<qint64> out;
        for (const QVariant &v : it->toList()) {
            bool ok = false;
            // Looser than integer(), since elements are converted: a list of 1 and "7" gives 1 and
            // 7.
            const qint64 n = v.toLongLong(&ok);
            // One bad element rejects the whole list, so 1 and "x" give none and not a shortened
            // list that would pass for complete.
            if (!ok)
                return std::nullopt;
            out.append(n);
        }
        return out;
    }
    return std::nullopt;
}

} // namespace vm
