#pragma once
// What the forms read: documents by local id, and the reference lists and
// current work point of the session. The print service reaches the data only
// through these two interfaces; tests put in-memory fakes in their place.

#include "domain/model/docs/prod_income_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/reference/material_model.h"
#include "domain/model/registry/hreestr_box_model.h"
#include "domain/model/registry/hreestr_reis_model.h"

#include <QList>

#include <memory>
#include <optional>

namespace vm {

// Documents as the repository stores them. Reads fail with the database's
// error; a document that does not exist is nothing, not an error.
class PrintDocuments {
public:
    virtual ~PrintDocuments() = default;

    virtual std::optional<ProdIncomeModel> getDocProdIncome(qint64 id) = 0;
    // Every box of the receipt, deleted ones too, in storage order.
    virtual QList<ProdincomeBoxModel> getDocProdincomeBoxListFromReis(qint64 prodIncomeId) = 0;
    virtual std::optional<HreestrReisModel> getDocHreestrReis(qint64 id) = 0;
    // Every box of the trip, deleted ones too, in storage order.
    virtual QList<HreestrBoxModel> getDocHreestrBoxListFromReis(qint64 reisId) = 0;
};

// The reference lists as the session holds them, in their list order; a
// form takes the first entry that matches.
class PrintReferences {
public:
    virtual ~PrintReferences() = default;

    virtual QList<MaterialModel> materialList() = 0;
    virtual QList<HarvLotModel> harvLotList() = 0;
};

struct PrintDataSource {
    std::shared_ptr<PrintDocuments> documents;
    std::shared_ptr<PrintReferences> references;
};

// The first element of a list that passes the test, or nothing.
template <typename T, typename Test>
std::optional<T> firstWhere(const QList<T> &list, Test test)
{
    for (const T &item : list)
        if (test(item))
            return item;
    return std::nullopt;
}

} // namespace vm
