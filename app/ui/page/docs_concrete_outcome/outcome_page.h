#pragma once

#include "ui/page/docs_concrete_outcome/outcome_view_rules.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace vw {
class AppButton;
class AppContent;
class AppDropdown;
class AppTickBox;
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
    QWidget *messagePanel() const { return m_messages; }
    // The texts of the message lines shown now, in their order.
    QStringList messageTexts() const;
    // The button of a message line; null when no shown line carries it.
    vw::AppButton *messageButton(outcome::LineAction action) const;
    QLabel *certificateLabel() const { return m_certificate; }
    vw::AppDropdown *transportField() const { return m_transport; }
    vw::AppDropdown *driverField() const { return m_driver; }
    QString driverCaption() const;
    vw::AppButton *rfidButton() const { return m_rfid; }
    vw::AppButton *saveButton() const { return m_save; }
    vw::AppButton *applyButton() const { return m_apply; }
    vw::AppButton *adminButton() const { return m_admin; }
    vw::AppButton *repayButton() const { return m_repay; }
    vw::AppButton *certificatePrintButton() const { return m_printVsd; }
    vw::AppButton *waybillPrintButton() const { return m_printTtn; }
    QWidget *postingForm() const { return m_posting; }
    AppWeighingForm *weighingForm() const { return m_weighing; }
    vw::AppTextFieldContent *numberField() const { return m_number; }
    // A field of the document cards by its caption ("Номенклатура", "Плательщик", ...).
    QWidget *field(const QString &caption) const;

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
    void updateHeader();
    void rebuildPosting();
    void rebuildDepartment();
    void rebuildProductionOrder();
    QCoro::Task<> showCertificatePrint();
    outcome::ViewConditions conditions() const;
    QWidget *named(QWidget *field, const QString &caption);

    DocsConcreteOutcomePageController &m_controller;
    Services &m_services;
    std::function<void()> m_close;
    QVBoxLayout *m_root = nullptr;
    QBoxLayout *m_columns = nullptr;
    QWidget *m_frame = nullptr;
    QLabel *m_loading = nullptr;
    QWidget *m_messages = nullptr;
    std::vector<std::pair<outcome::LineAction, vw::AppButton *>> m_lineButtons;
    std::vector<QLabel *> m_lineLabels;
    QLabel *m_certificate = nullptr;
    AppWeighingForm *m_weighing = nullptr;
    vw::AppTextFieldContent *m_number = nullptr;
    vw::AppDropdown *m_transport = nullptr;
    vw::AppDropdown *m_trailer = nullptr;
    vw::AppDropdown *m_driver = nullptr;
    vw::AppButton *m_save = nullptr;
    vw::AppButton *m_apply = nullptr;
    vw::AppButton *m_admin = nullptr;
    vw::AppButton *m_repay = nullptr;
    vw::AppButton *m_printVsd = nullptr;
    vw::AppButton *m_printTtn = nullptr;
    vw::AppButton *m_rfid = nullptr;
    QWidget *m_rfidGap = nullptr;
    vw::AppContent *m_driverContent = nullptr;
    vw::AppTickBox *m_gost = nullptr;
    QWidget *m_posting = nullptr;
    QWidget *m_postingHost = nullptr;
    QWidget *m_buttonsRow = nullptr;
    QWidget *m_weightComment = nullptr;
    QWidget *m_department = nullptr;
    QWidget *m_productionOrder = nullptr;
    std::map<QString, QWidget *> m_fields;   // by caption
    std::vector<Subscription> m_subscriptions;
    bool m_loaded = false;
    bool m_built = false;   // every region exists
};

// Registers the page under "/docs_concrete_outcome".
void registerOutcomePage(PageRegistry &pages);

} // namespace vm
