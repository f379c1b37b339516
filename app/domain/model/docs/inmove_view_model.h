#pragma once

#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/prod_income_model.h"

#include <variant>

namespace vm {

// The common row of an internal movement or a production receipt attached to
// a driver registry of internal movements (its page and print form). The
// vehicle, driver, material and creation time are optional as in the
// documents themselves, so an incomplete document still gives a row.
struct InmoveViewModel final {
    std::variant<InmoveModel, ProdIncomeModel> doc;
    std::optional<qint64> ireestrLocalId;
    DocStatuses status;
    std::optional<qint64> transportId;
    std::optional<qint64> trailerId;
    std::optional<qint64> driverId;
    std::optional<qint64> driverLocalId;
    std::optional<qint64> materialId;
    qint64 zskId = 0;
    std::optional<qint64> storeFromId;   // receipt: the production store
    std::optional<qint64> storeToId;     // receipt: the storage store
    std::optional<double> brutto;
    std::optional<DateTime> bruttoDate;
    std::optional<double> tara;
    std::optional<double> netto;
    qint64 userId = 0;
    std::optional<DateTime> createTimestamp;   // the page orders rows by it

    static InmoveViewModel fromInmove(const InmoveModel &m);
    static InmoveViewModel fromProdIncome(const ProdIncomeModel &m);
};

// Where the server has an internal movement now ("get_inmove_stat").
struct InmoveStatusResponseModel final {
    qint64 stFromId = 0;
    qint64 cellFrom = 0;
    qint64 stToId = 0;
    qint64 cellTo = 0;
    bool docStatus = false;   // the server has the movement posted

    bool operator==(const InmoveStatusResponseModel &) const = default;
};

} // namespace vm
