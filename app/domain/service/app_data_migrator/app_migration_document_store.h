#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/mod/mod_introduce_model.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

namespace vm {

// What the application-data migrator needs of the document store: the
// outcomes, and their posting records read and written through the store's
// own rules (a write replaces the document's earlier posting records).
class AppMigrationDocumentStore {
public:
    virtual ~AppMigrationDocumentStore() = default;

    virtual QCoro::Task<QList<OutcomeModel>> outcomeDocuments() = 0;
    virtual QCoro::Task<std::optional<ModIntroduceModel>> modIntroduce(qint64 docLocalId, IDocumentType docType) = 0;
    virtual QCoro::Task<> addModIntroduce(ModIntroduceModel record) = 0;
};

} // namespace vm
