#pragma once
// The document operations of the SQLite facade, generated from the family
// lists (domain/repository/documents/document_members.h). Each forwards to
// the query object's member of the same name and signature; the single adds
// and updates are change-logged around it.

#include "domain/repository/documents/registry_documents_repository.h"
#include "domain/repository/documents/weighing_documents_repository.h"

namespace vm {

class Dao;
class DocChangeLogger;

#define VM_DOC_OVERRIDE(R, name, PARAMS, ARGS, how) R name PARAMS override;

class DocumentsRepositorySqlite : public virtual WeighingDocumentsRepository,
                                  public virtual RegistryDocumentsRepository {
public:
    VM_WEIGHING_DOCUMENT_MEMBERS(VM_DOC_OVERRIDE)
    VM_REGISTRY_DOCUMENT_MEMBERS(VM_DOC_OVERRIDE)

protected:
    // The query object of the open database and the facade's change logger.
    virtual Dao &dao() = 0;
    virtual const DocChangeLogger &changeLogger() const = 0;
};

#undef VM_DOC_OVERRIDE

} // namespace vm
