#pragma once
// The page of "/browser" as far as the start-up and the sign-in need it: it
// starts the application controller's scheduler after its first frame,
// records the user's button presses for the scheduler's hold-off, shows who
// is signed in at which weighing point and the scale's reading, and signs
// out. Its sections, drawer and journals come with the browser page itself.

#include "domain/repository/weighing_repository.h"
#include "domain/model/reference/person_model.h"
#include "domain/model/reference/weight_zone_model.h"
#include "ui/router/navigator.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace vw {
class AppButton;
}

namespace vm {

class AppController;
class Clock;
class SettingsStore;
class WeighingStore;
class WpStore;

class BrowserPageController final : public PageController {
public:
    BrowserPageController(Services &services, Navigator &navigator);
    ~BrowserPageController() override;

    const std::optional<PersonModel> currentUser;
    // The name of the saved weighing point, empty when it is not in the list.
    QString workPointName() const;
    // The scale's last weight and connection; none without a scale service.
    Obs<double> *weight() const;
    Obs<WeighingConnectionStatus> *weighingStatus() const;
    // The session's weighing points (the title names this computer's one).
    ObsList<WeightZoneModel> *workPoints() const;

    // After the first frame: the scheduler starts (once per process).
    QCoro::Task<> onFirstFrame();
    // Asks the scale for its state and weight.
    QCoro::Task<> onWeightRequested();
    // Signs out and returns to "/login", every other route removed.
    QCoro::Task<> onLogoutButtonPressed();
    // Opens the tare weighing page (a plain way in until the sections exist).
    QCoro::Task<> onTareWeighingPressed();

    void close() override;

private:
    Services &m_services;
    Navigator &m_navigator;
    WpStore *m_session;
    AppController *m_app;
    WeighingStore *m_weighing;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class BrowserPage final : public QWidget {
public:
    explicit BrowserPage(BrowserPageController &controller, QWidget *parent = nullptr);
    vw::AppButton *logoutButton() const { return m_logout; }
    vw::AppButton *weightRefreshButton() const { return m_refresh; }
    vw::AppButton *tareWeighingButton() const { return m_tare; }
    QString weightText() const;
    QString titleText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyTexts();
    void showWeight();

    BrowserPageController &m_controller;
    QLabel *m_title;
    QLabel *m_user;
    QLabel *m_weight;
    QLabel *m_scale;
    vw::AppButton *m_logout;
    vw::AppButton *m_refresh;
    vw::AppButton *m_tare = nullptr;
    bool m_firstFrame = false;
    double m_kg = 0.0;
    std::vector<Subscription> m_subscriptions;
};

void registerBrowserPage(PageRegistry &pages);

} // namespace vm
