#pragma once

#include "domain/repository/weighing_repository.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace vm::screens {

// One picture of the screens step: a widget made fresh for each theme, shown
// in a window of the given size. `settle` runs once it is shown (to open a
// dialog or a menu over it).
struct Screen {
    QString name;
    QSize size;
    std::function<QWidget *()> make;
    std::function<void(QWidget *window)> settle;
};

// A scale that answers nothing: the weighing form only needs its weight observable.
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

std::vector<Screen> kitScreens();
std::vector<Screen> tableScreens();
std::vector<Screen> controlScreens();
std::vector<Screen> loginScreens();
std::vector<Screen> storeControlScreens();

} // namespace vm::screens
