#pragma once

#include "ui/widget/app_docs_status_panel.h"

#include <QWidget>

#include <functional>

class QScrollArea;

namespace vm {

class Services;

struct ModalWrapperSetup {
    QString title;
    QWidget *child = nullptr;
    std::function<void()> onClose;   // before the page closes
    bool scrollable = false;
    Obs<DocStatuses> *status = nullptr;
    Obs<QList<DocStatuses>> *statusList = nullptr;   // a panel only when given and not empty
    Obs<QList<DocStatuses>> *blockedStatuses = nullptr;
    std::vector<QWidget *> actions;
    bool locked = false;
    std::optional<DateTime> lockDate;
    std::function<void(DocStatuses, DocStatuses)> onStatusChanged;
    Obs<StatusTooltips> *statusButtonTooltipStrings = nullptr;
    // How the page closes (its route is popped).
    std::function<void()> closeRoute;
    // Where the document settings are read (the mouse's back button); the
    // process's container when null.
    Services *services = nullptr;
};

// The frame of every full-screen page opened over the browser page: title,
// status panel, actions and a close button over the body. The mouse's back
// button closes it when the settings allow. It counts the frames open, which
// the synchronisation scheduler reads.
class ModalWrapper final : public QWidget {
public:
    explicit ModalWrapper(ModalWrapperSetup setup, QWidget *parent = nullptr);
    ~ModalWrapper() override;

    static int openCount();
    void onCloseTap();
    AppDocsStatusPanel *statusPanel() const { return m_panel; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildPanel();

    ModalWrapperSetup m_setup;
    QWidget *m_panelHolder = nullptr;
    AppDocsStatusPanel *m_panel = nullptr;
    QScrollArea *m_scroll = nullptr;
    std::vector<Subscription> m_subscriptions;
};

// Covers a section of the browser page with a notice while the weighing
// site is blocked; the section below takes no input then.
class LockWrapper final : public QWidget {
public:
    LockWrapper(bool locked, QWidget *child, QWidget *parent = nullptr);
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    QWidget *cover() const { return m_cover; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_locked;
    QWidget *m_cover;
};

} // namespace vm
