#pragma once

#include "utils/obs.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace vw {
class AppButton;
class AppTable;
class AppTextField;
}

namespace vm {

class DocsConcreteDreestrInmovePageController;
class DocsConcreteDreestrPageController;
class DreestrPageCore;
class PageRegistry;
class Services;

// The parts both registry views show: the ids card and the administrator's
// button beside the title, the error panel, and the side card with the date
// and number fields.
struct DreestrViewParts {
    QLabel *ids = nullptr;
    vw::AppButton *admin = nullptr;
    QWidget *errorPanel = nullptr;
    QLabel *errorText = nullptr;
    vw::AppTextField *date = nullptr;
    vw::AppTextField *number = nullptr;
};

// The driver registry of trips: the trips card (its table) beside the side
// card, the save button under it while the registry was not closed.
class DocsConcreteDreestrPage final : public QWidget {
public:
    DocsConcreteDreestrPage(DocsConcreteDreestrPageController &controller, Services &services,
                            std::function<void()> close, QWidget *parent = nullptr);

    const DreestrViewParts &parts() const { return m_parts; }
    vw::AppButton *saveButton() const { return m_save; }
    vw::AppButton *printButton() const { return m_print; }
    vw::AppTable *table() const { return m_table; }

private:
    DreestrViewParts m_parts;
    vw::AppButton *m_save = nullptr;
    vw::AppButton *m_print = nullptr;
    vw::AppTable *m_table = nullptr;
    std::vector<Subscription> m_subscriptions;
};

// The driver registry of internal movements: the documents card with its
// print button and sortable table beside the side card; the lock badge by
// the title.
class DocsConcreteDreestrInmovePage final : public QWidget {
public:
    DocsConcreteDreestrInmovePage(DocsConcreteDreestrInmovePageController &controller, Services &services,
                                  std::function<void()> close, QWidget *parent = nullptr);

    const DreestrViewParts &parts() const { return m_parts; }
    vw::AppButton *printButton() const { return m_print; }
    QWidget *lockBadge() const { return m_lock; }
    vw::AppTable *table() const { return m_table; }

private:
    void rebuildTable();

    DocsConcreteDreestrInmovePageController &m_controller;
    Services &m_services;
    DreestrViewParts m_parts;
    vw::AppButton *m_print = nullptr;
    QWidget *m_lock = nullptr;
    QVBoxLayout *m_tableHolder = nullptr;
    vw::AppTable *m_table = nullptr;
    std::vector<Subscription> m_subscriptions;
};

// Registers the pages under "/docs_concrete_dreestr" and "/docs_concrete_dreestr_inmove".
void registerDreestrPage(PageRegistry &pages);
void registerDreestrInmovePage(PageRegistry &pages);

} // namespace vm
