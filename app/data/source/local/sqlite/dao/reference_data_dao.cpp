#include "data/source/local/sqlite/dao/reference_data_dao.h"

#include "data/source/local/sqlite/dao/dao_core.h"
#include "data/source/local/sqlite/dao/reference_mappings.h"

#include <type_traits>

namespace vm {

template <class Collection>
QList<typename Collection::Model> ReferenceDataDao::read() const
{
    using M = refdata::Mapping<Collection>;
    const auto rows = db::select<typename M::Table>(m_core.connection(), M::kReadOrder);
    QList<typename Collection::Model> models;
    models.reserve(qsizetype(rows.size()));
    for (const auto &row : rows)
        models.append(M::toModel(row));
    return models;
}

// The models are converted one by one inside the transaction: a model that
// cannot be converted or stored rolls the whole call back, the table as it
// was before, without a second copy of the list held in memory. With
// `replacing` the old rows are deleted in the same transaction, so a list
// that fails keeps them.
template <class Collection>
void ReferenceDataDao::insert(const QList<typename Collection::Model> &models, bool replacing) const
{
    using M = refdata::Mapping<Collection>;
    db::SqliteConnection &conn = m_core.connection();
    db::Transaction tx(conn);
    if (replacing)
        db::deleteWhere<typename M::Table>(conn);
    for (const auto &model : models)
        db::insert(conn, M::toCompanion(model, m_core));
    tx.commit();
}

// The mapping's model is the one the repository names for the collection.
#define VM_REFERENCE_DAO_DEFINE(Collection_, Model_, get_, add_, remove_, refresh_)                 \
    static_assert(std::is_same_v<Model_, refdata::Collection_::Model>);                            \
    QList<Model_> ReferenceDataDao::get_() const { return read<refdata::Collection_>(); }          \
    void ReferenceDataDao::add_(const QList<Model_> &models) const                                 \
    {                                                                                              \
        insert<refdata::Collection_>(models, false);                                               \
    }                                                                                              \
    void ReferenceDataDao::remove_() const                                                         \
    {                                                                                              \
        db::deleteWhere<refdata::Mapping<refdata::Collection_>::Table>(m_core.connection());       \
    }                                                                                              \
    void ReferenceDataDao::refresh_(const QList<Model_> &models) const                             \
    {                                                                                              \
        insert<refdata::Collection_>(models, true);                                                \
    }
VM_REFERENCE_COLLECTIONS(VM_REFERENCE_DAO_DEFINE)
#undef VM_REFERENCE_DAO_DEFINE

TechModel ReferenceDataDao::_getTech(qint64 id) const
{
    using M = refdata::Mapping<refdata::TechList>;
    const auto row = db::selectOne<M::Table>(m_core.connection(), "WHERE id = ?", {id});
    if (!row)
        throw RowNotFoundError(QStringLiteral("colls_tech_list has no row with id %1").arg(id));
    return M::toModel(*row);
}

} // namespace vm
