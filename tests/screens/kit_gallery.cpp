/*
 * Builds sample pages of the shared buttons, cards and text fields, and opens the standard dialogs
 * and a popup menu for their pictures. kitScreens lists the pictures, each with a name, a size, a
 * function that makes the page and an optional second step that is given the window. The first
 * three pages lay out their widgets on a grid and need no second step; dialogs and the menu are
 * opened by that step over a plain backdrop. The data is literal text, with no repository behind
 * it. What lasts between calls is held in function statics, because widgets or dialogs refer to it
 * after the function returns.
 */
#include "domain/model/sys/sys_log_model.h"
#include "screens.h"
#include "ui/page/doc_core/standard_page_dialogs.h"
#include "ui/widget/app_button_tr.h"
#include "ui/widget/app_popup_button.h"
#include "ui/widget/dialogs/app_alert_dialog.h"
#include "ui/widget/dialogs/app_exception_dialog.h"
#include "vorn_widgets/core/completion.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_popup_menu.h"
#include "vorn_widgets/widgets/app_switcher.h"
#include "vorn_widgets/widgets/app_text_field.h"
#include "vorn_widgets/widgets/app_version.h"
#include "utils/services.h"

#include <QGridLayout>
#include <QLabel>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;
using vw::AppButton;

QLabel *caption(const QString &text)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// An action that lasts as long as its button: the button stays busy for the
// picture, and the action ends when the gallery tears the button down.
QCoro::Task<> untilGone(vw::Completion<bool> gate)
{
    // The gate comes by value, so the coroutine keeps its own copy while suspended; a reference
    // would dangle once the caller's variable went out of scope. This relies on copies of a
    // Completion sharing one state, since another copy is the one completed.
    co_await gate;
}

// Buttons are placed by a running line number, row. The increment sits in the last call of each
// line, so a button added after that call lands on the next line.
QWidget *buttons()
{
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    auto noop = [] {};
    int row = 0;
    grid->addWidget(caption(u"Стандартные кнопки"_s), row++, 0, 1, 4);
    grid->addWidget(new AppButton(AppButtonTr::accept(noop)), row, 0);
    grid->addWidget(new AppButton(AppButtonTr::cancel(noop)), row, 1);
    grid->addWidget(new AppButton(AppButtonTr::continue_(noop)), row, 2);
    grid->addWidget(new AppButton(AppButtonTr::ok(noop)), row++, 3);
    grid->addWidget(new AppButton(AppButtonTr::save(true, noop)), row, 0);
    grid->addWidget(new AppButton(AppButtonTr::add(noop)), row, 1);
    // apply is given a handler that returns a task, so the lambda calls an inner coroutine that
    // finishes at once. The inner lambda captures nothing, so the coroutine does not depend on
    // that temporary object after the call.
    grid->addWidget(new AppButton(AppButtonTr::apply(true, [] { return QCoro::Task<>([]() -> QCoro::Task<> { co_return; }()); })),
                    row, 2);
    grid->addWidget(new AppButton(AppButtonTr::save(false, noop)), row++, 3);

    grid->addWidget(caption(u"Состояния и виды"_s), row++, 0, 1, 4);
    grid->addWidget(new AppButton({.onPressed = noop, .text = u"ОБЫЧНАЯ"_s}), row, 0);
    vw::Completion<bool> gate;
    auto *busy = new AppButton({.text = u"ЗАНЯТА"_s, .onPressedAsync = [gate] { return untilGone(gate); }});
    // Pressing starts the task, which then waits at the gate, so the button is drawn busy.
    // Completing the gate when the button is destroyed lets the coroutine run to its end instead
    // of staying suspended. The lambda is mutable because its copy of the gate would otherwise be
    // const.
    QObject::connect(busy, &QObject::destroyed, [gate]() mutable { gate.complete(true); });
    busy->press();
    grid->addWidget(busy, row, 1);
    grid->addWidget(new AppButton({.onPressed = noop, .text = u"ТЕКСТОВАЯ"_s, .textButton = true}), row, 2);
    grid->addWidget(new AppButton({.text = u"БЕЗ ДЕЙСТВИЯ"_s}), row++, 3);
    grid->addWidget(new AppButton({.onPressed = noop, .text = u"ПЕЧАТЬ"_s, .prefixIcon = vw::Icon::Print}), row, 0);
    grid->addWidget(new AppButton({.onPressed = noop, .text = u"ДАЛЕЕ"_s, .suffixIcon = vw::Icon::ChevronRight}), row,
                    1);
    grid->addWidget(new AppButton({.onPressed = noop, .isMaxDence = true, .prefixIcon = vw::Icon::Refresh,
                                   .textButton = true, .tooltipMessage = u"Обновить"_s}),
                    row, 2);
    grid->addWidget(new vw::AppPopupMenu({vw::PopupEntry::control([] { return new QLabel(u"Обновить"_s); })}), row++,
                    3);
    grid->addWidget(new AppButton({.onPressed = noop, .text = u"НА ВСЮ ШИРИНУ, ВЛЕВО"_s,
                                   .mainAxisAlignment = Qt::AlignLeft, .prefixIcon = vw::Icon::Filter}),
                    row++, 0, 1, 4);
    grid->setRowStretch(row, 1);
    return w;
}

// Cards sit in two columns and three rows, each aligned to the top of its cell; without that a
// short card could be stretched to the height of the taller one beside it.
QWidget *content()
{
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setSpacing(8);
    auto *trailing = new AppButton({.onPressed = [] {}, .isMaxDence = true, .prefixIcon = vw::Icon::Add,
                                    .textButton = true});
    grid->addWidget(new vw::AppContentCard({.title = u"Транспорт"_s,
                                            .trailing = trailing,
                                            .children = {new QLabel(u"КАМАЗ А123ВС 61"_s), new QLabel(u"Прицеп: нет"_s)},
                                            .spacing = {12, 8, 12, 12},
                                            .divider = true}),
                    0, 0, Qt::AlignTop);
    // The child's text says that it is hidden, so if it can be read in the picture the card was
    // not folded. The next card is the opposite case, and the first one leaves expansionShow
    // unset.
    grid->addWidget(new vw::AppContentCard({.title = u"Ящики (свёрнуто)"_s,
                                            .children = {new QLabel(u"скрыто"_s)},
                                            .spacing = {12, 8, 12, 8},
                                            .expansionShow = false}),
                    0, 1, Qt::AlignTop);
    grid->addWidget(new vw::AppContentCard({.title = u"Талоны (открыто)"_s,
                                            .children = {new QLabel(u"№ 15 — 12 480 кг"_s), new QLabel(u"№ 16 — 11 930 кг"_s)},
                                            .spacing = {12, 8, 12, 8},
                                            .divider = true,
                                            .expansionShow = true}),
                    1, 0, Qt::AlignTop);
    grid->addWidget(new vw::AppCard({.children = {new QLabel(u"Карточка с предупреждением"_s)},
                                     .spacing = {12, 12, 12, 12},
                                     .warning = true}),
                    1, 1, Qt::AlignTop);
    grid->addWidget(new vw::AppContentCard({.title = u"Подключение"_s,
                                            .children = {new vw::AppContentTable(
                                                {{u"Порт"_s, new QLabel(u"COM3"_s)},
                                                 {u"Скорость"_s, new QLabel(u"9600"_s)},
                                                 {u"Протокол"_s, new QLabel(u"Тензо-М"_s)}},
                                                true)},
                                            .spacing = {12, 8, 12, 8}}),
                    2, 0, Qt::AlignTop);
    auto *extra = new vw::ExpansionWidget({.title = u"Дополнительно"_s,
                                           .child = new QLabel(u"SocketException\nстрока 2 стека"_s)});
    // toggle takes no target state, so it is called just once, to move the panel out of the state
    // it was created in.
    extra->toggle();
    grid->addWidget(new vw::AppContentCard({.title = u"Раскрывающаяся панель"_s,
                                            .children = {extra},
                                            .spacing = {12, 8, 12, 8}}),
                    2, 1, Qt::AlignTop);
    grid->setRowStretch(3, 1);
    return w;
}

QWidget *fields()
{
    // The switches are given pointers to these values, so the values must outlive the page; locals
    // would be gone when this function returns. Being static, they also keep their state if the
    // page is built again. One starts at 0 and the other at 1, so the two are drawn differently.
    static Obs<int> left{0};
    static Obs<int> right{1};
    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(10);
    grid->addWidget(new vw::AppTextFieldContent(u"Номер (обязательный, пустой)"_s, {.required = true}), 0, 0);
    grid->addWidget(new vw::AppTextFieldContent(u"Вес брутто"_s, {.helper = u"кг, с весов"_s,
                                                                   .initialValue = u"25340"_s,
                                                                   .prefixIcon = vw::Icon::Scale}),
                    0, 1);
    // The validator refuses any text, 12,5 included, and the mode Always is there to show the
    // message without any typing.
    grid->addWidget(new vw::AppTextFieldContent(
                        u"Проверка"_s, {.autovalidateMode = vw::AutovalidateMode::Always,
                                        .initialValue = u"12,5"_s,
                                        .validator = [](const QString &) { return std::optional(u"Неверное число"_s); }}),
                    1, 0);
    grid->addWidget(new vw::AppTextFieldContent(u"Только чтение"_s, {.initialValue = u"Иванов И.И."_s,
                                                                      .readOnly = true,
                                                                      .suffixIcon = vw::Icon::Lock}),
                    1, 1);
    grid->addWidget(new vw::AppTextFieldContent(u"Отключено"_s, {.enabled = false, .initialValue = u"—"_s}), 2, 0);
    grid->addWidget(new vw::AppTextField({.decoration = vw::InputDecoration{.labelText = u"Поиск по номеру"_s},
                                          .prefixIcon = vw::Icon::Search}),
                    2, 1);
    grid->addWidget(new vw::AppSwitcher({.value = &left, .labels = {u"Журнал"_s, u"Реестр"_s}}), 3, 0,
                    Qt::AlignLeft);
    grid->addWidget(new vw::AppSwitcher({.value = &right, .labels = {u"Все"_s, u"Непроведённые"_s},
                                         .widths = {0.3, 0.7}}),
                    3, 1, Qt::AlignLeft);
    // A caller's label above its text, and one beside its hint (the disabled one shows it faint).
    grid->addWidget(new vw::AppTextField({.decoration = vw::InputDecoration{u"Номер машины"_s, u"А000АА00"_s},
                                          .initialValue = u"К345ОР61"_s}),
                    5, 0);
    grid->addWidget(new vw::AppTextField({.decoration = vw::InputDecoration{u"Домен:"_s, u"https://server.example"_s},
                                          .enabled = false,
                                          .initialValue = u"https://ks.example"_s}),
                    5, 1);
    grid->addWidget(new vw::AppVersion({.prefix = u"Версия: "_s}), 4, 0);
    grid->addWidget(new vw::AppVersion({.prefix = {}, .axis = Qt::Vertical}), 4, 1);
    grid->setRowStretch(5, 1);
    return w;
}

QWidget *backdrop()
{
    auto *w = new QWidget;
    auto *column = new QVBoxLayout(w);
    column->addWidget(new QLabel(u"Страница под диалогом"_s));
    column->addStretch(1);
    return w;
}

// Makes the log record for the exception dialog. With html set it also carries a response body and
// its content type; the two go together, since the type tells how the body is to be read.
SysLogModel failureRecord(bool html)
{
    SysLogModel r;
    r.level = u"SEVERE"_s;
    r.message = u"Отправка документа"_s;
    r.errorNumber = 2;
    r.errorDescription = u"Сервер ответил 502 Bad Gateway"_s;
    r.error = u"HttpException: 502"_s;
    r.stackTrace = u"#0 sendDocument\n#1 onSave"_s;
    if (html) {
        r.httpResponseContentType = u"text/html"_s;
        r.httpResponseBody = u"<h2>502 Bad Gateway</h2><p>Сервер временно недоступен.</p>"_s;
    }
    return r;
}

} // namespace

// The page functions are passed by name and called later, when a picture is made. Where the last
// field is set, it receives the window and opens something over the page, so it has to run once
// the window exists.
std::vector<Screen> kitScreens()
{
    return {
        {u"kit-buttons"_s, {900, 420}, buttons, {}},
        {u"kit-content"_s, {900, 560}, content, {}},
        {u"kit-fields"_s, {900, 520}, fields, {}},
        {u"kit-alert"_s, {900, 500}, backdrop,
         [](QWidget *) {
             AppAlertDialog::attention(u"Документ не сохранён."_s, u"Заполните обязательные поля."_s).show();
         }},
        {u"kit-confirm"_s, {900, 560}, backdrop,
         [](QWidget *window) {
             AppAlertDialog dialog({.content = new QLabel(u"Удалить документ № 1532?"_s),
                                    .title = u"Подтверждение"_s,
                                    .extraContent = u"Документ будет удалён и на сервере."_s});
             dialog.show();
             // This relies on show returning while the dialog is still open, with the dialog among
             // the window's descendants. The search covers all levels, and dynamic_cast goes by
             // the C++ type, while asking findChildren for the class itself would depend on its
             // having Q_OBJECT. The backdrop has no such panel, so only the dialog's own is
             // toggled.
             for (QWidget *w : window->findChildren<QWidget *>()) {
                 if (auto *panel = dynamic_cast<vw::ExpansionWidget *>(w))
                     panel->toggle();
             }
         }},
        // A document page's close question and the settings page's notice
        // after an import, in the smallest window.
        {u"kit-close-question-640"_s, {640, 480}, backdrop,
         [](QWidget *) {
             // Static, so that the object is still there if the dialog remains open after this
             // step returns. The answer to the question is not used.
             static Services services;
             StandardPageDialogs(services).confirm(PageMessage{u"Внимание!"_s, u"Вы точно хотите закрыть документ?"_s,
                                                               std::nullopt, PageMessage::Tone::attention});
         }},
        {u"kit-import-notice-640"_s, {640, 480}, backdrop,
         [](QWidget *) {
             // The message mixes forced line breaks with a long path that has no space to break
             // at, a hard case for the text layout in a window 640 wide.
             AppAlertDialog::attention(u"Настройки загружены из файла:\r\n/home/operator/Документы/vellmora-settings.yaml"
                                       u"\r\nЧтобы применить их, нажмите «ПРИНЯТЬ»."_s)
                 .show();
         }},
        {u"kit-exception"_s, {1000, 700}, backdrop,
         [](QWidget *) { AppExceptionDialog::fromSysLog(failureRecord(true)); }},
        {u"kit-popup"_s, {700, 400}, backdrop,
         [](QWidget *window) {
             // The entries are described by functions inside a builder, so each button is made
             // when its function is called, not when the menu object is set up. The second entry
             // is a group with two controls of its own.
             vw::AppPopUpModalMenu menu{.itemsBuilder = [] {
                 return vw::buildPopupEntries(
                     {vw::PopupEntry::control([] {
                          return new AppButton({.onPressed = [] {}, .text = u"Обновить"_s, .isMaxDence = true,
                                                .prefixIcon = vw::Icon::Refresh, .textButton = true});
                      }),
                      vw::PopupEntry::group(u"Печать"_s,
                                            {vw::PopupEntry::control([] {
                                                 return new AppButton({.onPressed = [] {}, .text = u"СП-31"_s,
                                                                       .isMaxDence = true, .textButton = true});
                                             }),
                                             vw::PopupEntry::control([] {
                                                 return new AppButton({.onPressed = [] {}, .text = u"Реестр отгрузок"_s,
                                                                       .isMaxDence = true, .textButton = true});
                                             })})});
             }};
             // The point is given in window coordinates and converted to screen coordinates for
             // the menu. At 620 of 700 pixels it leaves 80 to the right edge, so the menu opens
             // close to that side.
             menu.show(window->mapToGlobal(QPoint(620, 120)), window);
         }},
    };
}

} // namespace vm::screens
