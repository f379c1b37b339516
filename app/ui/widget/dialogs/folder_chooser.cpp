/*
 * Lets a coroutine wait for the user to pick a folder. The window is opened without blocking, and
 * its finished signal completes the value the coroutine awaits.
 */
#include "ui/widget/dialogs/folder_chooser.h"

#include "vorn_widgets/core/completion.h"
#include "vorn_widgets/core/kit_env.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace vm {

QCoro::Task<std::optional<QString>> chooseFolderDialog(QString title, QString start)
{
    // An empty start falls back to the user's documents folder.
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto *dialog = new QFileDialog(vw::mainWindow(), title, start);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    vw::Completion<std::optional<QString>> chosen;
    QPointer<QFileDialog> self = dialog;
    // finished comes for accept and reject alike, so the waiting coroutine resumes either way; a
    // cancel or an empty selection completes it with none.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [chosen, self](int result) mutable {
        const QStringList files = self ? self->selectedFiles() : QStringList();
        chosen.complete(result == QDialog::Accepted && !files.isEmpty() ? std::optional<QString>(files.first())
                                                                         : std::nullopt);
    });
    dialog->open();
    co_return co_await chosen;
}

} // namespace vm
