#pragma once

#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/docs/small_records.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"

#include <nlohmann/json_fwd.hpp>

namespace vm {

using Json = nlohmann::ordered_json;

// Bodies of the operations whose wire form this program defines itself (see
// the README): a create is the update body of its kind without the server id.
struct KsRequestBodies final {
    static Json createOutcome(const OutcomeModel &model);
    static Json createHreestr(const HreestrModel &model);
    static Json createHreestrReis(const HreestrReisModel &model);
    static Json createProdIncome(const ProdIncomeModel &model);
    // The tare journal entry: site, shift, user, vehicle, trailer and driver
    // with their input types, weighing time and weight, shift date, comment.
    static Json createTw(const TaraModel &model);
};

} // namespace vm
