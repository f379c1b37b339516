/*
 * Expands the two document family lists twice, first into overloads that read a stored document by
 * id, then into the class members that forward to the query object. Single adds and updates pass
 * through the change logger. An update picks its reader by the model's type, so the readers have
 * to be expanded before the members.
 */
#include "data/repository/collections/documents_repository_sqlite.h"

#include "data/repository/collections/doc_change_logging.h"
#include "data/source/local/sqlite/dao/dao.h"

#include <type_traits>

namespace vm {

namespace {

// The read by local id of each family (the `byId` entries): the stored
// document whose change a logged update records.
#define VM_DOC_STORED_READER(R, name, PARAMS, ARGS, how) VM_DOC_STORED_READER_##how(R, name)
// Entries of these three kinds make no reader, so only a byId entry adds an overload.
#define VM_DOC_STORED_READER_plain(R, name)
#define VM_DOC_STORED_READER_loggedAdd(R, name)
#define VM_DOC_STORED_READER_loggedUpdate(R, name)
// Overloads cannot differ by return type alone, so the empty tag argument carries the model type
// and selects the reader.
#define VM_DOC_STORED_READER_byId(R, name)                                                 \
    [[maybe_unused]] R storedDocument(Dao &dao, std::type_identity<R::value_type>, qint64 id) \
    {                                                                                      \
        return dao.name(id);                                                               \
    }
VM_WEIGHING_DOCUMENT_MEMBERS(VM_DOC_STORED_READER)
VM_REGISTRY_DOCUMENT_MEMBERS(VM_DOC_STORED_READER)

} // namespace

// Out of the class, default arguments are not repeated.
#undef VM_DEFAULT_ARG
#define VM_DEFAULT_ARG(value)

#define VM_DOC_FORWARD(R, name, PARAMS, ARGS, how) \
    R DocumentsRepositorySqlite::name PARAMS { VM_DOC_FORWARD_##how(name, ARGS) }
#define VM_DOC_FORWARD_plain(name, ARGS) return dao().name ARGS;
#define VM_DOC_FORWARD_byId(name, ARGS) return dao().name ARGS;
#define VM_DOC_FORWARD_loggedAdd(name, ARGS) \
    return changeLogger().add(loggedSave::name, model, [&] { return dao().name ARGS; });
// The list entry has to name its parameter model. Its type is stripped of const and reference to
// match the tag of storedDocument.
#define VM_DOC_FORWARD_loggedUpdate(name, ARGS)                                                                   \
    changeLogger().update(                                                                                        \
        loggedSave::name, model,                                                                                  \
        [&](qint64 id) { return storedDocument(dao(), std::type_identity<std::decay_t<decltype(model)>>{}, id); }, \
        [&] { dao().name ARGS; });

VM_WEIGHING_DOCUMENT_MEMBERS(VM_DOC_FORWARD)
VM_REGISTRY_DOCUMENT_MEMBERS(VM_DOC_FORWARD)

#undef VM_DEFAULT_ARG
#define VM_DEFAULT_ARG(value) = value

} // namespace vm
