#pragma once
// Header-only: the support library stays below the domain layer, and only
// the test areas that see the domain include this file.

#include "domain/repository/weighing_repository.h"

namespace vm::test {

// A scale that answers nothing: a weighing form only needs its weight
// observable. Controls: weightStream().set(...) delivers a reading.
class QuietScale final : public WeighingRepository {
public:
    QCoro::Task<> getWeightRequest() override { co_return; }
    QCoro::Task<> checkConnectionRequest() override { co_return; }
    QCoro::Task<> realoadSettings() override { co_return; }
    Obs<double> &weightStream() override { return m_weight; }
    Obs<WeighingConnectionStatus> &statusStream() override { return m_status; }
    std::exception_ptr lastException() const override { return {}; }

private:
    Obs<double> m_weight;
    Obs<WeighingConnectionStatus> m_status;
};

} // namespace vm::test
