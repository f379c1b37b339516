#pragma once
// The welcome screen: the synchronisation block, the site's lock panel with
// the warnings, and below either the records that need attention (the
// all-documents section in its wrong-accounting form) or, for
// administrators, the synchronisation log.

#include "ui/page/browser/components/welcome/welcome_component_controller.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace vw {
class AppButton;
}

namespace vm {

class SyncRowComponent;
class SyncWidget;

class WelcomeComponent final : public QWidget {
public:
    WelcomeComponent(WelcomeComponentController &controller, const SectionContext &context, QWidget *parent = nullptr);
    ~WelcomeComponent() override;

    WelcomeComponentController &controller() const { return m_controller; }
    QLabel *queueLine() const { return m_queueLine; }
    QWidget *lockPanel() const { return m_lockPanel; }
    QWidget *warningsBox() const { return m_warningsBox; }
    QWidget *attentionHeader() const { return m_header; }
    vw::AppButton *hardSyncButton() const { return m_hardSync; }
    vw::AppButton *clearLogButton() const { return m_clearLog; }
    SyncRowComponent *boxesRow() const { return m_boxesRow; }
    SyncRowComponent *stockBalanceRow() const { return m_stockBalanceRow; }
    // The status lines of the reference-data, sending and document download rows.
    SyncWidget *collectionsStatus() const { return m_collectionsStatus; }
    SyncWidget *sendStatus() const { return m_sendStatus; }
    SyncWidget *docBaseStatus() const { return m_docSyncStatus; }
    QStackedWidget *lowerArea() const { return m_lower; }
    // Above the attention records: the server's records the last download
    // could not store and the rows of the sending queues that cannot be
    // read; hidden when there are none.
    QLabel *unstoredRecords() const { return m_unstored; }
    // Above them: the shipment orders that wait for a person's decision,
    // each with both versions and its buttons; hidden when there are none.
    QWidget *ordersInDoubt() const { return m_doubts; }
    QPlainTextEdit *adminLog() const { return m_log; }
    // The rows of the synchronisation block, by caption.
    QStringList blockCaptions() const { return m_captions; }
    // The load-time report as the tooltip shows it.
    QString loadReportHtml() const;

private:
    void buildBlock();
    void buildLockPanel();
    void buildWarnings();
    void buildHeader();
    void refreshQueueLine();

    WelcomeComponentController &m_controller;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_block = nullptr;
    QWidget *m_blockHolder = nullptr;
    QLabel *m_queueLine = nullptr;
    QWidget *m_lockSeparator = nullptr;
    QWidget *m_lockPanel = nullptr;
    QWidget *m_lockHolder = nullptr;
    QWidget *m_warningsHolder = nullptr;
    QWidget *m_warningsBox = nullptr;
    QWidget *m_headerHolder = nullptr;
    QWidget *m_header = nullptr;
    vw::AppButton *m_hardSync = nullptr;
    vw::AppButton *m_clearLog = nullptr;
    SyncRowComponent *m_boxesRow = nullptr;
    SyncRowComponent *m_stockBalanceRow = nullptr;
    SyncWidget *m_collectionsStatus = nullptr;
    SyncWidget *m_sendStatus = nullptr;
    QStackedWidget *m_lower = nullptr;
    QLabel *m_unstored = nullptr;
    QWidget *m_doubts = nullptr;
    void buildOrdersInDoubt();
    QPlainTextEdit *m_log = nullptr;
    SyncWidget *m_docSyncStatus = nullptr;
    QStringList m_captions;
    // The embedded all-documents section of the attention page.
    std::unique_ptr<SectionController> m_attentionController;
    QWidget *m_attentionView = nullptr;
    std::vector<Subscription> m_subscriptions;
    std::vector<Subscription> m_blockSubscriptions;
};

} // namespace vm
