#pragma once

#include "domain/enums/doc_statuses.h"
#include "ui/widget/app_introduce_controller.h"

#include <QWidget>

#include <memory>

namespace vm {

class Services;

// The stores and dialogs of the program for posting: the document store and
// the session's user from the container, the alert dialogs over the main window.
IntroduceLinks introduceLinksFromServices(const Services &services);

// The posting block of a document page: the "Отработать" tick box and, for
// an administrator on a closed document, the action buttons. Compact: the
// buttons only (the popup of a journal row).
class AppIntroduceForm final : public QWidget {
public:
    struct Setup {
        AppIntroduceController *controller = nullptr;   // required; outlives the form
        Obs<DocStatuses> *status = nullptr;             // none: closed
        bool enabled = true;
        bool compact = false;
        bool readonly = false;
    };
    explicit AppIntroduceForm(Setup setup, QWidget *parent = nullptr);
    ~AppIntroduceForm() override;

    QWidget *tickBox() const;
    // The button of an action, whether shown or not.
    QWidget *button(IntroduceAction action) const;

private:
    struct Parts;
    void refresh();
    DocStatuses status() const;

    Setup m_setup;
    std::unique_ptr<Parts> m_parts;
    std::vector<Subscription> m_subscriptions;
};

// The posting sign in a row of a journal: a red circle (not posted), a
// circle in the apply colour (posted when the document is closed) or a green
// tick. A right click, a long press or a double click opens the stock
// accounting details with the same actions.
class AppIntroduceInfo final : public QWidget {
public:
    struct Setup {
        QString title;   // the document as the list names it
        qint64 docId = 0;
        std::optional<qint64> serverId;
        std::optional<DateTime> lockDate;
        IDocumentType docType = IDocumentType::outcome;
        std::optional<bool> introduceStatus;
        std::function<void()> onRefresh;
        bool isNotClosed = false;
        // How the popup reaches the stores; none: from the program's container.
        std::function<IntroduceLinks()> links;
    };
    explicit AppIntroduceInfo(Setup setup, QWidget *parent = nullptr);

    enum class Sign { notPosted, waitsForClosing, posted };
    static Sign signOf(std::optional<bool> introduceStatus, bool isNotClosed);
    // The popup's entries, as opened now.
    QCoro::Task<std::vector<QWidget *>> popupEntries();
    const Setup &setup() const { return m_setup; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Setup m_setup;
};

} // namespace vm
