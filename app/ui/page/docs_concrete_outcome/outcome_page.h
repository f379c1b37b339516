#pragma once

#include "utils/obs.h"

#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace vw {
class AppButton;
class AppDropdown;
class AppTextFieldContent;
}

namespace vm {

class AppWeighingForm;
class DocsConcreteOutcomePageController;
class PageRegistry;
class Services;

// The view of the shipment page. While the controller loads it shows a
// progress line (or the loading error, with only the close button); once
// loaded, the frame with the status panel and the header actions, the
// message lines, and the cards: vehicle and weights on the left, the
// document in the middle with the save buttons, the extra fields on the right.
class DocsConcreteOutcomePage final : public QWidget {
public:
    static constexpr int kStackBelowWidth = 960;

    DocsConcreteOutcomePage(DocsConcreteOutcomePageController &controller, Services &services,
                            std::function<void()> close, QWidget *parent = nullptr);

    // For tests and the screens (null until loaded).
    QLabel *loadingLabel() const { return m_loading; }
    QLabel *messagesLabel() const { return m_messages; }
    QLabel *certificateLabel() const { return m_certificate; }
    vw::AppDropdown *transportField() const { return m_transport; }
    vw::AppDropdown *driverField() const { return m_driver; }
    vw::AppButton *saveButton() const { return m_save; }
    vw::AppButton *applyButton() const { return m_apply; }
    vw::AppButton *adminButton() const { return m_admin; }
    AppWeighingForm *weighingForm() const { return m_weighing; }
    vw::AppTextFieldContent *numberField() const { return m_number; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showLoading();
    void showLoaded();
    QWidget *buildTransportCard();
    QWidget *buildDocumentCard();
    QWidget *buildExtraCard();
    void updateMessages();
    void updateCertificate();
    void updateEnabled();

    DocsConcreteOutcomePageController &m_controller;
    Services &m_services;
    std::function<void()> m_close;
    QVBoxLayout *m_root = nullptr;
    QBoxLayout *m_columns = nullptr;
    QWidget *m_frame = nullptr;
    QLabel *m_loading = nullptr;
    QLabel *m_messages = nullptr;
    QLabel *m_certificate = nullptr;
    AppWeighingForm *m_weighing = nullptr;
    vw::AppTextFieldContent *m_number = nullptr;
    vw::AppDropdown *m_transport = nullptr;
    vw::AppDropdown *m_trailer = nullptr;
    vw::AppDropdown *m_driver = nullptr;
    vw::AppButton *m_save = nullptr;
    vw::AppButton *m_apply = nullptr;
    vw::AppButton *m_admin = nullptr;
    std::vector<QWidget *> m_documentFields;   // follow editable()
    std::vector<Subscription> m_subscriptions;
    bool m_loaded = false;
};

// Registers the page under "/docs_concrete_outcome".
void registerOutcomePage(PageRegistry &pages);

} // namespace vm
