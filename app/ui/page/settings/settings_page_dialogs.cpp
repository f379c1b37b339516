/*
 * Shows the settings page's dialogs as coroutines, so a caller awaits the user's answer while the
 * event loop keeps running. Saving and opening share one file dialog helper, whose result comes
 * through a completion set when the dialog finishes. The colour dialog embeds Qt's picker in an
 * app dialog and keeps the current choice in shared state that its buttons read. An empty optional
 * means the user closed the dialog without choosing.
 */
#include "ui/page/settings/settings_page_dialogs.h"

#include "ui/l18n/app_localization.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "ui/widget/dialogs/folder_chooser.h"
#include "ui/widget/help/help_dialog.h"
#include "vorn_widgets/core/completion.h"
#include "vorn_widgets/core/kit_env.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/dialogs/app_dialog.h"

#include <QAbstractSpinBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace vm {

namespace {

// A system file dialog opened without a nested event loop.
QCoro::Task<std::optional<QString>> fileDialog(QString title, QString folder, QString fileName, bool save)
{
    auto *dialog = new QFileDialog(vw::mainWindow(), title, folder, QStringLiteral("YAML (*.yaml)"));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet, while opening insists on a file that is
    // already there.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an extension gets this one: "scale" comes back as "scale.yaml".
    dialog->setDefaultSuffix(QStringLiteral("yaml"));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    if (!fileName.isEmpty())
        dialog->selectFile(fileName);
    // The dialog deletes itself after closing, so the chosen path is read in the finished handler
    // and not after the await.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    vw::Completion<std::optional<QString>> chosen;
    QPointer<QFileDialog> self = dialog;
    QObject::connect(dialog, &QFileDialog::finished, dialog, [chosen, self](int result) mutable {
        const QStringList files = self ? self->selectedFiles() : QStringList();
        // Cancelling also ends here, so the waiting coroutine resumes with an empty result.
        chosen.complete(result == QDialog::Accepted && !files.isEmpty() ? std::optional<QString>(files.first())
                                                                         : std::nullopt);
    });
    // Unlike exec(), open() returns at once; the wait is the co_await below.
    dialog->open();
    co_return co_await chosen;
}

} // namespace

// Alpha is left out and fractions are rounded to whole percents. Qt reports hue -1 for greys,
// which is clamped to 0: 0xFF808080 gives "HSL: 0°, 0%, 50%".
QString colourHslText(quint32 argb)
{
    const QColor c = QColor::fromRgba(argb);
    const auto percent = [](float v) { return QString::number(std::lround(v * 100)); };
    return QStringLiteral("HSL: ") + QString::number(std::max(c.hslHue(), 0)) + QStringLiteral("°, ")
        + percent(c.hslSaturationF()) + QStringLiteral("%, ") + percent(c.lightnessF()) + u'%';
}

QCoro::Task<std::optional<QString>> WindowSettingsPageDialogs::chooseFolder(QString title, QString start)
{
    co_return co_await chooseFolderDialog(std::move(title), std::move(start));
}

QCoro::Task<std::optional<QString>> WindowSettingsPageDialogs::saveFile(QString title, QString folder, QString fileName)
{
    co_return co_await fileDialog(std::move(title), std::move(folder), std::move(fileName), true);
}

QCoro::Task<std::optional<QString>> WindowSettingsPageDialogs::openFile(QString title, QString folder)
{
    co_return co_await fileDialog(std::move(title), std::move(folder), {}, false);
}

QCoro::Task<std::optional<quint32>> WindowSettingsPageDialogs::pickColour(quint32 current, quint32 builtIn)
{
    // Starts as the current colour, so accepting without touching the picker returns that colour
    // unchanged.
    auto picked = std::make_shared<quint32>(current);
    auto *picker = new QColorDialog(QColor::fromRgba(current));
    // A QColorDialog is a window by default; plain widget flags let it sit inside the layout
    // below.
    picker->setWindowFlags(Qt::Widget);
    // With no buttons of its own, the picker reports through currentColorChanged. The Qt-drawn
    // version is needed because the code below searches its child widgets.
    picker->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    // No hex input: the one line edit that is not a spin box's, with its label.
    for (QLineEdit *edit : picker->findChildren<QLineEdit *>()) {
        // A spin box holds its own line edit as a child; hiding those would blank the numeric
        // colour fields.
        if (qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            continue;
        edit->hide();
        for (QLabel *label : picker->findChildren<QLabel *>()) {
            // The label is found by its buddy link, so this does not depend on its translated
            // text.
            if (label->buddy() == edit)
                label->hide();
        }
    }
    // The picker shows RGB and HSV; HSL is written under it.
    auto *hsl = new QLabel(colourHslText(current));
    hsl->setObjectName(QStringLiteral("colourHsl"));
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(picker);
    contentLayout->addWidget(hsl);
    QObject::connect(picker, &QColorDialog::currentColorChanged, picker, [picked, hsl](const QColor &c) {
        *picked = c.rgba();
        hsl->setText(colourHslText(c.rgba()));
    });
    // The buttons are built before the dialog that contains them, so their handlers share this
    // pointer, filled in once the dialog exists.
    auto *dialogPtr = new QPointer<vw::AppDialog>;
    auto *byDefault = new vw::AppButton(vw::ButtonSetup{
        .onPressed = [dialogPtr, builtIn] {
            // Closes with the built-in colour itself, ignoring what was picked, so the caller
            // receives it like any other choice.
            if (*dialogPtr)
                (*dialogPtr)->close(QVariant::fromValue(builtIn));
        },
        .text = QStringLiteral("По умолчанию"),
        .prefixIcon = vw::Icon::Undo,
        .textButton = true});
    auto *accept = new vw::AppButton(AppButtonTr::accept([dialogPtr, picked] {
        if (*dialogPtr)
            (*dialogPtr)->close(QVariant::fromValue(*picked));
    }));
    auto *dialog = new vw::AppDialog(
        vw::DialogSetup{.title = QStringLiteral("Выберите цвет!"), .children = {content}, .actions = {byDefault, accept}});
    *dialogPtr = dialog;
    const std::optional<QVariant> result = co_await dialog->show();
    delete dialogPtr;
    // No value means the dialog was closed without either button, which keeps "no choice" apart
    // from choosing the default.
    if (!result)
        co_return std::nullopt;
    co_return result->value<quint32>();
}

QCoro::Task<> WindowSettingsPageDialogs::showHelp(QString assetPath)
{
    // Without a help object this finishes at once and shows nothing.
    if (m_help)
        co_await HelpDialog::show(std::move(assetPath), *m_help);
}

QCoro::Task<> WindowSettingsPageDialogs::attention(QString text)
{
    // The dialog lives in the coroutine frame, so it outlasts the suspension until the user closes
    // it.
    AppAlertDialog dialog = AppAlertDialog::attention(text);
    co_await dialog.show();
}

QCoro::Task<> WindowSettingsPageDialogs::error(QString text)
{
    AppAlertDialog dialog = AppAlertDialog::error(text);
    co_await dialog.show();
}

QCoro::Task<bool> WindowSettingsPageDialogs::confirm(QString text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    AppAlertDialog dialog(AppAlertDialog::Setup{.content = label,
                                                .title = QStringLiteral("Внимание!"),
                                                .titlePrefix = vw::Icon::Warning,
                                                .titlePrefixColor = QColor(0xFFFFA000)});
    co_return co_await dialog.show();
}

// Holding the exception_ptr by value keeps the exception alive while the dialog is awaited, even
// after the caller's catch block has ended.
QCoro::Task<> WindowSettingsPageDialogs::showException(std::exception_ptr error, std::optional<QString> message)
{
    co_await AppExceptionDialog::from(std::move(error), std::move(message));
}

} // namespace vm
