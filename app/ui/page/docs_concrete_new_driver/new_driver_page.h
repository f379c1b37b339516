/*
 * Declares the widget that shows the new driver form on top of a controller it holds by reference,
 * so the controller has to outlive the widget. The controller owns the entered data and the save
 * rules, while this class keeps pointers to the input widgets and the subscriptions taken on the
 * controller's observable values. The accessors hand out those same pointers, without passing
 * ownership.
 */
#pragma once

#include "utils/obs.h"

#include <QWidget>

#include <functional>
#include <vector>

class QBoxLayout;

namespace vw {
class AppButton;
class AppDropdown;
class AppTextField;
class AppTickBox;
}

namespace vm {

class DocsConcreteNewDriverPageController;
class PageRegistry;
class Services;

// The view of the new driver page: the names, the full name and the
// counterparty on the left; hired, key card and the driving licence on the
// right, the save button below them.
class DocsConcreteNewDriverPage final : public QWidget {
public:
    static constexpr int kStackBelowWidth = 900;

    // The close callback is taken by value and has no member of its own here.
    DocsConcreteNewDriverPage(DocsConcreteNewDriverPageController &controller, Services &services,
                              std::function<void()> close, QWidget *parent = nullptr);

    // For tests and the screens.
    vw::AppTextField *lnameField() const { return m_lname; }
    vw::AppTextField *fnameField() const { return m_fname; }
    vw::AppTextField *snameField() const { return m_sname; }
    vw::AppTextField *fioField() const { return m_fio; }
    vw::AppTextField *keyNumField() const { return m_keyNum; }
    vw::AppTextField *licSer0Field() const { return m_licSer0; }
    vw::AppTextField *licSer1Field() const { return m_licSer1; }
    vw::AppTextField *licNumField() const { return m_licNum; }
    vw::AppTextField *licDateField() const { return m_licDate; }
    vw::AppDropdown *agnField() const { return m_agn; }
    vw::AppTickBox *signFiredBox() const { return m_signFired; }
    vw::AppButton *saveButton() const { return m_save; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildBasicCard();
    QWidget *buildAdvancedCard();

    DocsConcreteNewDriverPageController &m_controller;
    // The widget pointers start as null, so an accessor called before its widget is built returns
    // null.
    vw::AppTextField *m_lname = nullptr;
    vw::AppTextField *m_fname = nullptr;
    vw::AppTextField *m_sname = nullptr;
    vw::AppTextField *m_fio = nullptr;
    vw::AppTextField *m_keyNum = nullptr;
    vw::AppTextField *m_licSer0 = nullptr;
    vw::AppTextField *m_licSer1 = nullptr;
    vw::AppTextField *m_licNum = nullptr;
    vw::AppTextField *m_licDate = nullptr;
    vw::AppDropdown *m_agn = nullptr;
    vw::AppTickBox *m_signFired = nullptr;
    vw::AppButton *m_save = nullptr;
    QBoxLayout *m_columns = nullptr;
    bool m_focused = false;
    // Declared last and so destroyed first: the subscriptions are gone before the QWidget
    // destructor deletes the child widgets that their callbacks may use.
    std::vector<Subscription> m_subscriptions;
};

// Registers the page under "/docs_concrete_new_driver".
void registerNewDriverPage(PageRegistry &pages);

} // namespace vm
