/*
 * Draws the start page from the controller's observables and turns button presses into controller
 * calls, mostly started as detached tasks. The constructor installs the dialogs, puts empty
 * holders into one scrolling column and subscribes; the build methods then empty a holder and fill
 * it again when its data, the theme or the language changes. Pointers to widgets inside a holder
 * are therefore valid only until the next build. m_subscriptions lasts as long as the page, while
 * m_blockSubscriptions lasts for one build of the synchronisation table. The lower area switches
 * between an embedded document list, which has its own controller, and the administrators' log.
 */
#include "ui/page/browser/components/welcome/welcome_component.h"

#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/browser_core/browser_page_controller.h"
#include "ui/widget/app_wshift_alert.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "ui/widget/sync_row/sync_row_components.h"
#include "utils/date_format.h"
#include "utils/services.h"
#include "vorn_widgets/core/follow.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/divider.h"
#include "vorn_widgets/widgets/flow_layout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vm {

namespace {

const QColor kWelcomeRed(0xD3, 0x2F, 0x2F);
const QColor kWelcomeGreen(0x43, 0xA0, 0x47);
const QString kClearLogQuestion = QStringLiteral("Очистить журнал синхронизации? Его записи будут удалены.");
// What the hard download does, as the README tells it: nothing unsent is lost.
const QString kHardDownloadQuestion =
    QStringLiteral("Все документы будут заново получены с сервера и заменены его версией; документы, которых на "
                   "сервере больше нет, будут удалены и на этом компьютере. Неотправленные документы и изменения "
                   "сохранятся и будут отправлены на сервер. Продолжить?");

// The colour goes into the palette role that QLabel paints its text with, and is fixed at the time
// of the call. A label with a theme colour has to be built again when the theme changes. The label
// has no parent yet, so the caller must put it into a layout.
QLabel *coloured(const QString &text, const QColor &color, const vw::TextStyle &style)
{
    auto *label = new QLabel(text);
    label->setFont(style.font());
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

QFrame *greySeparator()
{
    QFrame *line = vw::makeDivider(Qt::Horizontal, QColor(0x9E, 0x9E, 0x9E));
    line->setContentsMargins(0, 6, 0, 6);
    return line;
}

// The main fields of one version of a shipment order.
QString orderFields(const OutcomeTaskModel &m)
{
    // An absent id is printed as "-", while an id of 0 is printed as "0", so the two stay
    // distinguishable.
    const auto id = [](const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    // The four single calls fill %1 to %4, as each takes the lowest marker left. The last call
    // fills %5 to %8 in one pass, so a percent sign with a digit inside the declaration number is
    // not mistaken for a marker.
    return QString::fromUtf8("от %1; материал %2; партия %3/%4; получатель %5; площадка получателя %6; "
                             "плательщик %7; декларация %8")
        .arg(m.docDate.toQDateTime().toString(QStringLiteral("dd.MM.yyyy")))
        .arg(m.materialId)
        .arg(m.partyFondId)
        .arg(m.partyAgnId)
        .arg(id(m.agnToId), id(m.cargoPointToId), id(m.payerId), m.declarationNumb.value_or(QStringLiteral("-")));
}

// Empties a layout but keeps the layout itself. Widgets are deleted later, not at once, because a
// rebuild can start from the press of a button that is itself being removed, and its handler must
// still be able to return. Nested layouts are not walked: the widgets in them would stay, so the
// holders take plain widgets.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

// Gives the colour as "#rrggbb" text for the style attribute in loadReportHtml; good, for example,
// gives "#43a047". The plain kind leaves the switch and takes the theme's ordinary text colour.
QString colorName(ReportColor color)
{
    const vw::AppThemeI &t = vw::theme();
    switch (color) {
    case ReportColor::primary:
        return t.primaryColor().name();
    case ReportColor::good:
        return kWelcomeGreen.name();
    case ReportColor::warn:
        return t.applyButtonColor().name();
    case ReportColor::bad:
        return kWelcomeRed.name();
    case ReportColor::plain:
        break;
    }
    return t.theme().onSurface.name();
}

} // namespace

WelcomeComponent::WelcomeComponent(WelcomeComponentController &controller, const SectionContext &context, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    // The dialog functions below capture nothing, so the controller can still call them after this
    // widget is gone. The controller itself is held by reference and is used again in the
    // destructor, so it must outlive the widget.
    setObjectName(QStringLiteral("vm.welcome"));
    // The screen's alerts.
    controller.dialogs.referenceGuard = []() -> QCoro::Task<> {
        co_await AppAlertDialog::titledMessage(QStringLiteral("Внимание!"), kWelcomeRed,
                                               QStringLiteral("Для получения документов необходимо провести "
                                                              "синхронизацию справочников!"))
            .show();
    };
    controller.dialogs.confirmHardDownload = []() -> QCoro::Task<bool> {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        auto *icon = new QLabel;
        icon->setPixmap(vw::iconPixmap(vw::Icon::Warning, kWelcomeRed, 42));
        row->addWidget(icon);
        row->addSpacing(16);
        auto *text = new QLabel(kHardDownloadQuestion);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setWordWrap(true);
        // The stretch gives the text all the width the icon leaves, which the word wrap needs to
        // break the long question sensibly.
        row->addWidget(text, 1);
        AppAlertDialog dialog(AppAlertDialog::Setup{.content = content,
                                                    .title = QStringLiteral("Внимание!"),
                                                    .titlePrefix = vw::Icon::Warning,
                                                    .titlePrefixColor = kWelcomeRed});
        // The dialog is a local of the coroutine, so it lives in the coroutine's frame and stays
        // valid while the answer is awaited. It is destroyed only after the result has been taken.
        co_return co_await dialog.show();
    };
    controller.dialogs.confirmClearAdminLog = []() -> QCoro::Task<bool> {
        auto *question = new QLabel(kClearLogQuestion);
        question->setWordWrap(true);
        AppAlertDialog dialog(AppAlertDialog::Setup{.content = question,
                                                    .title = QStringLiteral("Внимание!"),
                                                    .titlePrefix = vw::Icon::Warning,
                                                    .titlePrefixColor = kWelcomeRed});
        co_return co_await dialog.show();
    };
    controller.dialogs.showError = [](std::exception_ptr error) -> QCoro::Task<> { co_await AppExceptionDialog::from(error); };

    // In a small window the screen scrolls; the lower area keeps a useful height.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content widget grow to the size of the viewport. Without it the content would keep
    // its own size hint, and the stretch given to the lower area would have no spare height to
    // hand out.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    scroll->setWidget(content);
    outer->addWidget(scroll);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 8, 16, 8);
    // The holders are created once and fix the order of the page: synchronisation table, locks,
    // warnings, header. A rebuild replaces only what is inside, so a part that appears later still
    // lands in its place. Each layout installs itself on its holder here, which lets the build
    // methods use layout() without a null check.
    m_blockHolder = new QWidget;
    new QVBoxLayout(m_blockHolder);
    m_blockHolder->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_blockHolder);
    m_lockHolder = new QWidget;
    new QVBoxLayout(m_lockHolder);
    m_lockHolder->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_lockHolder);
    m_warningsHolder = new QWidget;
    new QVBoxLayout(m_warningsHolder);
    m_warningsHolder->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_warningsHolder);
    m_column->addWidget(greySeparator());
    m_headerHolder = new QWidget;
    new QVBoxLayout(m_headerHolder);
    m_headerHolder->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_headerHolder);

    // The lower area: the attention records, or the administrators' log.
    m_lower = new QStackedWidget;
    // The attention list is the all-documents section, opened as a list with one filter argument.
    // If that section is not registered, both attention members stay null and the page shows an
    // empty widget in its place.
    if (const SectionBinding *all = context.sections.find(Pages::viewingAllDocs)) {
        // Static, so the arguments outlive this constructor, unlike the context built from them on
        // the next line.
        static const RouteArgs kWrongOnly(QVariantMap{{QStringLiteral("wrongAccountingOnly"), true}});
        const SectionContext embedded{Pages::viewingAllDocs, SectionForm::list, std::nullopt, kWrongOnly,
                                      context.services,     context.navigator, context.browser, context.sections};
        if (all->makeController)
            m_attentionController = all->makeController(embedded);
        // The view is made after its controller because it receives the pointer, which is null
        // when the section supplies no controller factory. The destructor takes the two down in
        // the opposite order.
        m_attentionView = all->makeView(m_attentionController.get(), embedded);
        // The page's controller gets a plain pointer while ownership stays here, so the destructor
        // has to withdraw it before the object goes.
        controller.setAttentionController(m_attentionController.get());
    }
    auto *attentionPage = new QWidget;
    auto *attentionColumn = new QVBoxLayout(attentionPage);
    attentionColumn->setContentsMargins(0, 0, 0, 0);
    m_unstored = coloured(QString(), kWelcomeRed, vw::theme().theme().bodyMedium);
    m_unstored->setObjectName(QStringLiteral("vm.unstoredRecords"));
    m_unstored->setWordWrap(true);
    m_unstored->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_unstored->hide();
    m_doubts = new QWidget;
    m_doubts->setObjectName(QStringLiteral("vm.ordersInDoubt"));
    new QVBoxLayout(m_doubts);
    m_doubts->layout()->setContentsMargins(0, 0, 0, 0);
    m_doubts->hide();
    attentionColumn->addWidget(m_doubts);
    attentionColumn->addWidget(m_unstored);
    attentionColumn->addWidget(m_attentionView ? m_attentionView : new QWidget, 1);
    // The order of insertion matters: this page becomes index 0 and the log index 1, and the
    // isAttentionPage subscription below switches by these numbers. Until that value first
    // changes, the stack shows index 0.
    m_lower->addWidget(attentionPage);
    m_log = new QPlainTextEdit;
    m_log->setObjectName(QStringLiteral("vm.adminLog"));
    m_log->setReadOnly(true);
    // Bounds the log view: past 1000 blocks the oldest are dropped, so a text of 1200 blocks keeps
    // its last 1000. The controller's own text is not shortened by this.
    m_log->setMaximumBlockCount(1000);
    {
        // The log is light text on black in both themes, so it is coloured once here and needs no
        // rebuild when the theme changes.
        QPalette p = m_log->palette();
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
        m_log->setPalette(p);
    }
    m_lower->addWidget(m_log);
    // Together with the scroll area this makes a short window scroll instead of squeezing the list
    // or log below 220 pixels. In a tall window the stretch on the next line gives it the spare
    // height.
    m_lower->setMinimumHeight(220);
    m_column->addWidget(m_lower, 1);

    // Both parts depend on the current record: the table shows the boxes row only when its useLots
    // is set, and the lock panel shows its lock dates.
    m_subscriptions.push_back(controller.currentZsk.subscribe([this](const auto &) {
        buildBlock();
        buildLockPanel();
    }));
    m_subscriptions.push_back(controller.warnings.subscribe([this](const auto &) { buildWarnings(); }));
    m_subscriptions.push_back(controller.isAttentionPage.subscribe([this](bool attention) {
        m_lower->setCurrentIndex(attention ? 0 : 1);
        buildHeader();
    }));
    // The header's clear button takes its enabled state from this counter when it is built, so a
    // change of the counter has to rebuild the header.
    m_subscriptions.push_back(controller.loadCounter.subscribe([this](int) { buildHeader(); }));
    // What the last download could not store, then the creates that wait
    // for a download to tell whether the server took them.
    const auto showUnstored = [this](const auto &) {
        // Two observables feed one label, so the argument is ignored and both lists are read
        // afresh. That is also why the plain call with 0 below works for the first fill. One
        // unstored record and two waiting creates give the heading and three lines; with both
        // lists empty the label is hidden.
        const QStringList records = m_controller.unstoredRecords.value() + m_controller.waitingCreates.value();
        m_unstored->setText(records.isEmpty() ? QString()
                                              : QString::fromUtf8("Записи, требующие внимания:\n")
                                                    + records.join(u'\n'));
        m_unstored->setVisible(!records.isEmpty());
    };
    m_subscriptions.push_back(controller.ordersInDoubt.subscribe([this](const auto &) { buildOrdersInDoubt(); }));
    buildOrdersInDoubt();
    m_subscriptions.push_back(controller.unstoredRecords.subscribe(showUnstored));
    m_subscriptions.push_back(controller.waitingCreates.subscribe(showUnstored));
    showUnstored(0);
    m_subscriptions.push_back(controller.adminLogText.subscribe([this](const QString &text) { m_log->setPlainText(text); }));
    m_log->setPlainText(controller.adminLogText.value());
    vw::followThemeAndLanguage(this, [this] {
        buildBlock();
        buildLockPanel();
        buildWarnings();
        buildHeader();
    });
}

WelcomeComponent::~WelcomeComponent()
{
    // Subscriptions go first, so that no change in the controller can call a build method while
    // the widgets are being torn down. The pointer to the embedded controller is withdrawn next,
    // before its owner releases it.
    m_subscriptions.clear();
    m_blockSubscriptions.clear();
    m_controller.setAttentionController(nullptr);
    // The embedded list's view goes before its controller.
    delete m_attentionView;
    m_attentionView = nullptr;
    if (m_attentionController)
        m_attentionController->close();
}

QString WelcomeComponent::loadReportHtml() const
{
    const vw::AppThemeI &t = vw::theme();
    QString html;
    for (const ReportSpan &span : m_controller.docsLoadingReportNow()) {
        // Captions use the title size and other spans the small body size. Both are read from the
        // current theme on each call, so the text follows a theme change once it is requested
        // again.
        const int size = span.caption ? t.theme().titleMedium.pixelSize : t.theme().bodySmall.pixelSize;
        // Escaping must come before the line breaks are put in, or the inserted tags would be
        // escaped too. For example "a<b\r\n" becomes "a&lt;b<br>". The text is also the last
        // argument of the template below, so a marker such as "%1" inside it is left as it is.
        QString text = span.text.toHtmlEscaped();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        html += QStringLiteral("<span style=\"color:%1; font-size:%2px\">%3</span>").arg(colorName(span.color)).arg(size).arg(text);
    }
    return html;
}

void WelcomeComponent::refreshQueueLine()
{
    // The line exists only when the block was built for an administrator. For other users the
    // pointer stays null and there is nothing to update.
    if (!m_queueLine)
        return;
    const int length = m_controller.sendQueueLength.value();
    m_queueLine->setText(QStringLiteral("В очереди на отправку находится элементов: ") + QString::number(length));
    QPalette p = m_queueLine->palette();
    // Lighter shades on the dark theme's background.
    const bool dark = vw::NorvTheme::instance().isDarkMode();
    const QColor red = dark ? QColor(0xEF, 0x53, 0x50) : kWelcomeRed;
    const QColor green = dark ? QColor(0x66, 0xBB, 0x6A) : kWelcomeGreen;
    // A queue of 0 is shown in green, and 1 or more in red. The colours are chosen on each
    // refresh, and since a theme change rebuilds the block, which calls this method again, the
    // shade fits the new background.
    p.setColor(QPalette::WindowText, length > 0 ? red : green);
    m_queueLine->setPalette(p);
    m_queueLine->setToolTip(m_controller.sendQueueInfo.value());
}

void WelcomeComponent::buildOrdersInDoubt()
{
    // The whole list is rebuilt on each change, so a settled order disappears together with its
    // buttons. The list is copied on the next line, and the handlers below capture ids by value
    // and the controller by reference, so they need neither this copy nor the widget.
    clearLayout(m_doubts->layout());
    const QList<WpDocsLoader::OrderInDoubt> doubts = m_controller.ordersInDoubt.value();
    WelcomeComponentController &c = m_controller;
    for (const WpDocsLoader::OrderInDoubt &doubt : doubts) {
        const qint64 order = doubt.order.id;
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("vm.orderInDoubt.%1").arg(order));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 6);
        // The order's fields are the last argument, so a percent sign in a declaration number is
        // not treated as a marker. The same order is kept for the server's versions below.
        QLabel *text = coloured(QString::fromUtf8("Заказ на отгрузку этого компьютера №%1 ожидает решения: ответ на "
                                                  "его отправку не получен, а на сервере есть запись, которая может "
                                                  "быть им.\nЗдесь: %2")
                                    .arg(order)
                                    .arg(orderFields(doubt.order)),
                                kWelcomeRed, vw::theme().theme().bodyMedium);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(text);
        // The buttons share one wrapping row, added after the loop so that it stands below all the
        // versions. An order with two candidate records gives three texts, the local one first,
        // and then three buttons: one for each record and one to send the order as new.
        auto *buttons = new QWidget;
        auto *row = new vw::FlowLayout(buttons, 8, 4);
        row->setContentsMargins(0, 0, 0, 0);
        for (const OutcomeTaskModel &record : doubt.records) {
            const qint64 serverId = record.serverId.value_or(0);
            QLabel *version = coloured(QString::fromUtf8("На сервере (код %1): %2").arg(serverId).arg(orderFields(record)),
                                       kWelcomeRed, vw::theme().theme().bodyMedium);
            version->setWordWrap(true);
            version->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(version);
            vw::ButtonSetup take{.text = QString::fromUtf8("Принять запись сервера %1").arg(serverId)};
            // Started without waiting: the decision rebuilds this block, button and all.
            take.onPressed = [&c, order, serverId] { runDetached(c.onTakeServerRecordTap(order, serverId)); };
            auto *button = new vw::AppButton(std::move(take));
            button->setObjectName(QStringLiteral("vm.takeServerRecord.%1.%2").arg(order).arg(serverId));
            row->addWidget(button);
        }
        vw::ButtonSetup asNew{.text = QString::fromUtf8("Отправить как новый")};
        asNew.onPressed = [&c, order] { runDetached(c.onSendAsNewTap(order)); };
        auto *button = new vw::AppButton(std::move(asNew));
        button->setObjectName(QStringLiteral("vm.sendAsNew.%1").arg(order));
        row->addWidget(button);
        column->addWidget(buttons);
        m_doubts->layout()->addWidget(box);
    }
    // With no orders left the container is hidden, so it takes no room above the attention list.
    m_doubts->setVisible(!doubts.isEmpty());
}

void WelcomeComponent::buildBlock()
{
    // These subscriptions capture labels of the previous build, so they must be dropped before
    // those labels are removed. The pointers are then cleared because some of them are set only
    // under a condition, and would otherwise still point at deleted widgets.
    m_blockSubscriptions.clear();
    clearLayout(m_blockHolder->layout());
    m_queueLine = nullptr;
    m_hardSync = nullptr;
    m_boxesRow = nullptr;
    m_stockBalanceRow = nullptr;
    m_collectionsStatus = nullptr;
    m_sendStatus = nullptr;
    m_docSyncStatus = nullptr;
    m_captions.clear();
    WelcomeComponentController &c = m_controller;
    const vw::AppThemeI &t = vw::theme();
    // The actions passed in are plain functions that return the controller's task and are not
    // coroutines themselves. A running task therefore does not rely on the captures of the
    // button's handler, and a rebuild may delete the button while the task continues.
    const auto syncButton = [](std::function<QCoro::Task<>()> action) {
        vw::ButtonSetup s{.text = l10n::text(l10n::key::buttons_synchronize), .prefixIcon = vw::Icon::Refresh};
        // Started without waiting: the store drops or defers a second press.
        s.onPressed = [action] { runDetached(action()); };
        return new vw::AppButton(std::move(s));
    };
    // The button goes under the status line when the window is narrow.
    const auto statusRow = [](QWidget *status, QWidget *button) {
        auto *row = new QWidget;
        auto *layout = new vw::FlowLayout(row, 8, 4);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(status);
        layout->addWidget(button);
        return row;
    };
    std::vector<std::pair<vw::AppContentTable::Label, QWidget *>> rows;

    // The failed steps are given as an observable together with a function that makes their text,
    // so the wording is computed from the value at the time it is asked for. The documents'
    // download below is wired in the same way.
    auto *colls = new SyncWidget(c.collectionsSyncProgress, c.collectionsSyncTimestamp,
                                 [&c] { runDetached(c.onCollectionsSyncErrorPressedListener()); }, nullptr,
                                 {&c.collectionsSyncFailedSteps,
                                  [&c] { return referencesNotReceivedText(c.collectionsSyncFailedSteps.value()); }});
    m_collectionsStatus = colls;
    rows.push_back({QStringLiteral("Получение справочников:"),
                    statusRow(colls, syncButton([&c] { return c.onCollectionsSyncButtonPressedListener(); }))});

    auto *sendCell = new QWidget;
    auto *sendColumn = new QVBoxLayout(sendCell);
    sendColumn->setContentsMargins(0, 0, 0, 0);
    auto *send = new SyncWidget(c.docsSyncProgress, c.docsSyncTimestamp, [&c] { runDetached(c.onDocsSyncErrorPressedListener()); });
    send->setObjectName(QStringLiteral("vm.sendDocsStatus"));
    m_sendStatus = send;
    sendColumn->addWidget(send);
    // While a send waits for the server, which entry's request it waits on.
    auto *sendingNow = new QLabel;
    sendingNow->setObjectName(QStringLiteral("vm.sendingNow"));
    sendingNow->setFont(t.theme().bodySmall.font());
    sendingNow->setWordWrap(true);
    sendColumn->addWidget(sendingNow);
    const auto showSendingNow = [sendingNow](const QString &text) {
        sendingNow->setText(text);
        sendingNow->setVisible(!text.isEmpty());
    };
    m_blockSubscriptions.push_back(c.sendingNow.subscribe(showSendingNow));
    // The label is filled by hand once, so that a send already under way when the block is rebuilt
    // is shown without waiting for the next change. An empty text hides the label.
    showSendingNow(c.sendingNow.value());
    // The role is read while building, so the queue line appears or disappears only with a
    // rebuild. Length and details are separate observables and either one refreshes the line,
    // since the details are its tooltip.
    if (c.isAdmin()) {
        m_queueLine = new QLabel;
        m_queueLine->setObjectName(QStringLiteral("vm.sendQueueLine"));
        m_queueLine->setFont(t.theme().bodySmall.font());
        sendColumn->addWidget(m_queueLine);
        m_blockSubscriptions.push_back(c.sendQueueLength.subscribe([this](int) { refreshQueueLine(); }));
        m_blockSubscriptions.push_back(c.sendQueueInfo.subscribe([this](const QString &) { refreshQueueLine(); }));
        refreshQueueLine();
    }
    QWidget *sendButton = syncButton([&c] { return c.onDocsSyncButtonPressedListener(); });
    sendButton->setObjectName(QStringLiteral("vm.sendDocsButton"));
    rows.push_back({QStringLiteral("Отправка документов:"), statusRow(sendCell, sendButton)});

    auto *docsCell = new QWidget;
    auto *docsColumn = new QVBoxLayout(docsCell);
    docsColumn->setContentsMargins(0, 0, 0, 0);
    auto *docs = new SyncWidget(c.docBaseSyncProgress, c.docsBaseSyncTimestamp,
                                [&c] { runDetached(c.onDocBaseSyncErrorPressedListener()); }, nullptr,
                                {&c.docBaseSyncFailedKinds, [&c] { return notReceivedText(c.docBaseSyncFailedKinds.value()); }});
    docs->setObjectName(QStringLiteral("vm.docsDownloadStatus"));
    m_docSyncStatus = docs;
    docs->setToolTip(loadReportHtml());
    // The report is not observed itself. Its tooltip is made again at each step of the progress,
    // so it grows along with the download; the call above covers a block built between two steps.
    m_blockSubscriptions.push_back(c.docBaseSyncProgress.subscribe([this, docs](int) { docs->setToolTip(loadReportHtml()); }));
    QWidget *docsButton = syncButton([&c] { return c.onDocBaseSyncTap(); });
    docsButton->setObjectName(QStringLiteral("vm.docsDownloadButton"));
    docsColumn->addWidget(statusRow(docs, docsButton));
    auto *extraBox = new QWidget;
    auto *extra = new vw::FlowLayout(extraBox, 8, 6);
    extra->setContentsMargins(0, 0, 0, 0);
    vw::ButtonSetup full{.text = QStringLiteral("СИНХРОНИЗИРОВАТЬ ПОЛНОСТЬЮ"),
                         .backgroundColor = t.applyButtonColor(),
                         .prefixIcon = vw::Icon::Refresh};
    full.onPressed = [&c] { runDetached(c.onDocBaseFullSyncTap()); };
    extra->addWidget(new vw::AppButton(std::move(full)));
    // The overwrite button is built only for support users, and m_hardSync stays null for others,
    // so code using that pointer must check it.
    if (c.isSupport()) {
        vw::ButtonSetup hard{.text = QStringLiteral("ПЕРЕЗАПИСЬ ДОКУМЕНТОВ С СЕРВЕРА"),
                             .backgroundColor = kWelcomeRed,
                             .prefixIcon = vw::Icon::Refresh};
        hard.onPressed = [&c] { runDetached(c.onDocBaseHardSyncTap()); };
        m_hardSync = new vw::AppButton(std::move(hard));
        m_hardSync->setObjectName(QStringLiteral("vm.hardSyncButton"));
        extra->addWidget(m_hardSync);
    }
    docsColumn->addWidget(extraBox);
    rows.push_back({QStringLiteral("Синхронизация документов с сервером:"), docsCell});

    m_stockBalanceRow = new SyncRowComponent(c.wpStore(), {.kind = SyncRowController::Kind::stockBalance});
    rows.push_back({QStringLiteral("Обновить складские остатки"), m_stockBalanceRow});
    const std::optional<ZskModel> &zsk = c.currentZsk.value();
    // Without a current record, or with useLots off, there is no boxes row and m_boxesRow stays
    // null.
    if (zsk && zsk->useLots) {
        m_boxesRow = new SyncRowComponent(c.wpStore(), {.kind = SyncRowController::Kind::boxes});
        rows.push_back({QStringLiteral("Обновить ящики"), m_boxesRow});
    }
    for (auto &row : rows) {
        // The rows above carry their captions as text, and this loop replaces each with a label of
        // controlled width. std::get throws if a row already holds something other than text, so a
        // new row must also be added with a string. The caption is copied because assigning the
        // label destroys the text stored in the row.
        const QString caption = std::get<QString>(row.first);
        m_captions << caption;
        // Long captions wrap in a narrow window: at most 200 pixels are kept
        // for one, so that the widest button still fits beside it at the
        // window's smallest width.
        auto *label = new QLabel(caption);
        label->setWordWrap(true);
        // The 4 pixels are slack over the measured text. A caption of 120 pixels gets a minimum of
        // 124 and stays on one line; one of 300 gets the minimum of 200 and, limited to 250 by the
        // next line, has to wrap.
        label->setMinimumWidth(qMin(label->fontMetrics().horizontalAdvance(caption) + 4, 200));
        label->setMaximumWidth(250);
        row.first = label;
    }
    m_block = new vw::AppContentTable(std::move(rows), true);
    m_blockHolder->layout()->addWidget(m_block);
}

void WelcomeComponent::buildLockPanel()
{
    clearLayout(m_lockHolder->layout());
    m_lockPanel = nullptr;
    const std::optional<ZskModel> &zsk = m_controller.currentZsk.value();
    if (!zsk)
        return;
    const vw::AppThemeI &t = vw::theme();
    // Pairs each label key with its optional date. A new kind of lock needs just one more entry
    // here, as the loop below skips the absent dates and keeps this order.
    const std::pair<QStringView, std::optional<DateTime>> dates[] = {
        {l10n::key::browserPage_zskHarvLockLabel, zsk->harvLockDate},
        {l10n::key::browserPage_zskInmoveLockLabel, zsk->inmoveLockDate},
        {l10n::key::browserPage_zskProdIncomeLockLabel, zsk->prodIncomeLockDate},
        {l10n::key::browserPage_zskOutcomeLockLabel, zsk->outcomeLockDate},
    };
    std::vector<std::pair<vw::AppContentTable::Label, QWidget *>> rows;
    for (const auto &[key, date] : dates) {
        if (date)
            rows.push_back({l10n::text(key), new QLabel(kDateFormatter.format(*date))});
    }
    // Without a full block and without dates nothing is added, not even the separator, so the page
    // shows no empty section. m_lockPanel is already null at this point.
    if (!zsk->zskBlocked && rows.empty())
        return;
    m_lockHolder->layout()->addWidget(greySeparator());
    m_lockPanel = new QWidget;
    m_lockPanel->setObjectName(QStringLiteral("vm.lockPanel"));
    auto *column = new QVBoxLayout(m_lockPanel);
    column->setContentsMargins(0, 0, 0, 0);
    if (zsk->zskBlocked)
        column->addWidget(coloured(l10n::text(l10n::key::browserPage_zskIsLockedLabel),
                                   vw::NorvTheme::instance().isDarkMode() ? QColor(0xEF, 0x53, 0x50) : kWelcomeRed,
                                   t.theme().titleLarge));
    // The two parts are independent: a blocked record with no dates shows only the large red line,
    // one with dates alone shows only the table, and both can appear together.
    if (!rows.empty()) {
        auto *table = new vw::AppContentTable(std::move(rows), false);
        table->setContentsMargins(16, 0, 0, 0);
        column->addWidget(new vw::AppContent(
            vw::ContentSetup{.title = l10n::text(l10n::key::browserPage_zskIsLockedDocsTitle), .content = table}));
    }
    m_lockHolder->layout()->addWidget(m_lockPanel);
}

void WelcomeComponent::buildWarnings()
{
    clearLayout(m_warningsHolder->layout());
    m_warningsBox = nullptr;
    const auto &warnings = m_controller.warnings.value();
    if (warnings.empty())
        return;
    const vw::AppThemeI &t = vw::theme();
    m_warningsHolder->layout()->addWidget(greySeparator());
    m_warningsBox = new QFrame;
    m_warningsBox->setObjectName(QStringLiteral("vm.warningsBox"));
    // The object name contains a dot, which a style sheet would read as the start of a class
    // selector, so it is escaped; the doubled backslash is the C++ spelling of one. Selecting by
    // name also keeps the thick border off the labels inside the box.
    m_warningsBox->setStyleSheet(QStringLiteral("#vm\\.warningsBox { border: 6px solid %1; }").arg(kWelcomeRed.name()));
    auto *column = new QVBoxLayout(m_warningsBox);
    column->setContentsMargins(12, 12, 12, 12);
    for (const WelcomeWarning &warning : warnings) {
        // A steady copy in the divider colour under a pulsing red one.
        const auto content = [&](const QColor &color) {
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            const auto icon = [] {
                auto *l = new QLabel;
                l->setPixmap(vw::iconPixmap(vw::Icon::Warning, kWelcomeRed, 24));
                return l;
            };
            layout->addStretch(1);
            layout->addWidget(icon());
            QLabel *label = coloured(warning.label, color, t.theme().headlineSmall);
            label->setWordWrap(true);
            layout->addWidget(label);
            layout->addWidget(icon());
            layout->addStretch(1);
            return row;
        };
        auto *stack = new QWidget;
        auto *grid = new QGridLayout(stack);
        grid->setContentsMargins(0, 0, 0, 0);
        // Both copies go into cell 0, 0 of the grid, and the one added later is drawn on top. The
        // steady copy below keeps the text readable while the upper one fades.
        grid->addWidget(content(t.colors().tableDividerColor), 0, 0);
        grid->addWidget(new AppFlashing(content(kWelcomeRed)), 0, 0);
        column->addWidget(stack);
    }
    m_warningsHolder->layout()->addWidget(m_warningsBox);
}

void WelcomeComponent::buildHeader()
{
    clearLayout(m_headerHolder->layout());
    m_header = nullptr;
    m_clearLog = nullptr;
    // Other users get no header and therefore no link to the log. Both pointers have been reset by
    // now, so they stay null for them.
    if (!m_controller.isAdmin())
        return;
    const vw::AppThemeI &t = vw::theme();
    WelcomeComponentController &c = m_controller;
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("vm.attentionHeader"));
    // One line, wrapping in a narrow window so that its buttons stay in view.
    auto *row = new vw::FlowLayout(m_header, 16, 4);
    row->setContentsMargins(0, 0, 0, 0);
    const bool attention = c.isAttentionPage.value();
    // The administrators' synchronisation log, named in the interface's language.
    const QString adminLog = QStringLiteral("Журнал синхронизации");
    // The link names the page it leads to and the title names the current one, so the two texts
    // swap with the state. On the attention page the link follows the title with an arrow to the
    // right; on the log page it comes first with an arrow back. Both directions call the same
    // handler.
    vw::ButtonSetup link{.text = attention ? adminLog : QStringLiteral("Записи требующие внимания"),
                         .prefixIcon = attention ? vw::Icon::None : vw::Icon::ArrowBack,
                         .suffixIcon = attention ? vw::Icon::ChevronRight : vw::Icon::None,
                         .textButton = true};
    link.onPressed = [&c] { c.onAdminLogTap(); };
    auto *linkButton = new vw::AppButton(std::move(link));
    linkButton->setObjectName(QStringLiteral("vm.adminLogLink"));
    QLabel *title = coloured(attention ? QStringLiteral("Записи требующие внимания") : adminLog,
                             t.theme().onSurface, t.theme().headlineSmall);
    if (attention) {
        row->addWidget(title);
        row->addWidget(linkButton);
    } else {
        row->addWidget(linkButton);
        row->addWidget(title);
    }
    if (attention) {
        vw::ButtonSetup refresh{.isPadding = false, .prefixIcon = vw::Icon::Refresh, .textButton = true};
        refresh.onPressed = [&c] { c.onWrongAccuntingRefreshTap(); };
        row->addWidget(new vw::AppButton(std::move(refresh)));
    } else {
        // Clearing is possible only while no load is counted. The state is fixed at build time and
        // kept current by the loadCounter subscription, which rebuilds the header.
        vw::ButtonSetup clear{.enabled = c.loadCounter.value() == 0,
                              .isPadding = false,
                              .prefixIcon = vw::Icon::Clear,
                              .textButton = true};
        clear.tooltipMessage = QStringLiteral("Очистить журнал синхронизации");
        // Unlike the detached buttons above, this one hands its task to the button.
        clear.onPressedAsync = [&c] { return PageLife::quietly(c.clearAdminLog()); };
        m_clearLog = new vw::AppButton(std::move(clear));
        m_clearLog->setObjectName(QStringLiteral("vm.clearAdminLog"));
        row->addWidget(m_clearLog);
    }
    m_headerHolder->layout()->addWidget(m_header);
}

void registerWelcomeSection(SectionRegistry &sections)
{
    sections.add(Pages::main,
                 SectionBinding{.makeController = [](const SectionContext &c) -> std::unique_ptr<SectionController> {
                                    // Without the store there is no controller, and the view
                                    // factory below then returns null as well, so the caller must
                                    // be ready for an empty section.
                                    if (!c.services.find<WpStore>())
                                        return nullptr;
                                    return std::make_unique<WelcomeComponentController>(c.services, c.browser);
                                },
                                .makeView = [](SectionController *controller, const SectionContext &c) -> QWidget * {
                                    if (!controller)
                                        return nullptr;
                                    // The cast is unchecked and relies on the controller having
                                    // come from the factory above. The view keeps a reference to
                                    // it, so the view must be destroyed first.
                                    return new WelcomeComponent(*static_cast<WelcomeComponentController *>(controller), c);
                                }});
}

} // namespace vm
