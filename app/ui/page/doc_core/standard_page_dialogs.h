#pragma once

#include "ui/page/doc_core/page_dialogs.h"

namespace vw {
class Clipboard;
}

namespace vm {

class Services;

// The application's page dialogs: the alert and exception dialogs, the
// kit's date picker, the help, the reverse weighing dialog and the box card,
// over the main window. The stores they read come from the container.
class StandardPageDialogs final : public PageDialogs {
public:
    explicit StandardPageDialogs(Services &services) : m_services(services) {}

    QCoro::Task<> message(PageMessage message) override;
    QCoro::Task<bool> confirm(PageMessage message) override;
    QCoro::Task<> failure(std::exception_ptr error, QString logMessage) override;
    QCoro::Task<std::optional<DateTime>> pickDate(DatePick pick) override;
    QCoro::Task<> help(QString topicPath) override;
    QCoro::Task<> whatIsNew(std::optional<int> previousBuild) override;
    QCoro::Task<std::optional<ReverseWeighingResult>> reverseWeighing(ReverseWeighingSetup setup) override;
    QCoro::Task<> boxCard(qint64 boxLocalId) override;

private:
    Services &m_services;
};

// The kit's clipboard (the system one, or what a test put in its place) as
// the container's clipboard seam.
vw::Clipboard &kitClipboardSeam();

} // namespace vm
