/*
 * Builds sample screens of single controls and page parts, filled with fixed data, and returns
 * them from controlScreens() as a list of name, size, builder and follow-up step. A builder makes
 * a new widget tree when called; a step, where one is given, then acts on the window to open a
 * dropdown, a table row or a dialog. Widgets receive pointers and references to their data, so
 * observables, controllers and stores are kept in function statics that outlast the builder's
 * return. The weighing form, the page frame and the weight log share one set of services.
 */
#include "device_connection/options/advanced_options_controller.h"
#include "device_connection/protocol/protocol_table.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/weighing/weighing_store.h"
#include "memory_settings_repository.h"
#include "screens.h"
#include "ui/page/weight_log/weight_log_page.h"
#include "ui/widget/advanced_options_widget.h"
#include "ui/widget/app_docs_status_panel.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/widget/app_wshift_alert.h"
#include "ui/widget/dialogs/support_reminder_dialog.h"
#include "ui/widget/help/assets.h"
#include "ui/widget/help/help_dialog.h"
#include "ui/widget/help/help_store.h"
#include "ui/widget/modal_wrapper.h"
#include "utils/byte_logger.h"
#include "utils/clock.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_table/table_body.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace vm::screens {

namespace {

using namespace Qt::StringLiterals;

// Builds the shared services on the first call and hands out the same object afterwards, so a
// setting changed through one screen would also be seen by the next one that uses them.
Services &services()
{
    static Services s;
    static bool ready = false;
    if (!ready) {
        s.put<WeighingStore>(std::make_shared<WeighingStore>(std::make_shared<QuietScale>()));
        // A digital platform: the weight rows show their scale buttons.
        auto repo = std::make_shared<test::MemorySettingsRepository>();
        // Must be set before the settings are loaded below, because the store takes its values
        // from this repository during that load.
        repo->m_weighing.platform = WeighingPlatform::digital;
        auto settings = std::make_shared<SettingsStore>(SettingsStoreLinks{.repository = repo});
        // Blocks until the loading coroutine has finished; without the wait, the first form could
        // be built over settings that are not loaded yet.
        QCoro::waitFor(settings->realoadSettings({.all = true}));
        s.put<SettingsStore>(settings);
        ready = true;
    }
    return s;
}

// Each item is a two-string list: position 0 feeds the label, position 1 the subtitle. Every call
// builds a new list, so a value taken from drivers().items equals an item of another call's list
// but is not the same object.
vw::DropdownItems drivers()
{
    vw::DropdownItems items;
    for (const auto &[name, code] : {std::pair{u"Иванов Иван Иванович"_s, u"таб. 1024"_s}, std::pair{u"Петров Пётр Петрович"_s, u"таб. 2048"_s},
                                     std::pair{u"Сидоренко Анна Викторовна"_s, u"таб. 4096"_s}, std::pair{u"Кузнецов Дмитрий Сергеевич"_s, u"таб. 512"_s}})
        items.items.push_back(QVariant::fromValue(QStringList{name, code}));
    // An invalid QVariant, as when nothing is chosen, gives an empty label here and no subtitle
    // below, so neither lambda indexes an empty list.
    items.label = [](const QVariant &v) { return v.isValid() ? v.toStringList().at(0) : QString(); };
    items.subtitle = [](const QVariant &v) { return v.isValid() ? std::optional(v.toStringList().at(1)) : std::nullopt; };
    // Marks an entry by the start of its name; of the four drivers only the last one matches, so
    // one list shows both plain and warned rows.
    items.warning = [](const QVariant &v) { return v.toStringList().at(0).startsWith(u"Кузнецов"_s); };
    return items;
}

QWidget *controls()
{
    // Static because the form stores only their addresses and is used after this function returns.
    // taraAuto and netto start empty, while brutto and bruttoAuto differ slightly, 25340.0 against
    // 25340.4.
    static Obs<std::optional<double>> brutto{25340.0}, bruttoAuto{25340.4}, tara{11250.0}, taraAuto, netto;
    static Obs<std::optional<DateTime>> bruttoDate, taraDate;
    static Obs<DocStatuses> status{DocStatuses::inWork};
    static Obs<QList<DocStatuses>> blocked{{DocStatuses::closed}};
    static Obs<std::optional<DateTime>> now{DateTime::fromParts(2026, 12, 17, 19, 45)};
    static Obs<DocStatuses> registry{DocStatuses::inWork};
    // The shift runs from 8:00 to 20:00 on 17 December and the clock above stands at 19:45, which
    // leaves 15 minutes to its end. The controller is given now and registry, which are declared
    // earlier and therefore destroyed after it.
    static AppWshiftAlertController shift(now, [] {
        WorkShiftModel s;
        s.timefrom = std::chrono::hours(8);
        s.timeto = std::chrono::hours(20);
        return s;
    }(), DateTime::fromParts(2026, 12, 17), registry);
    // One value for each of the three SyncWidgets below, which otherwise share the same sync time:
    // 45 for a run in progress, 100 for the idle state and -1 for a failure.
    static Obs<int> syncRunning{45}, syncIdle{100}, syncFailed{-1};
    static Obs<std::optional<DateTime>> synced{DateTime::fromParts(2026, 12, 17, 9, 5, 7)};

    auto *w = new QWidget;
    auto *grid = new QGridLayout(w);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(12);
    auto *left = new QVBoxLayout;
    // Shows a filled, clearable field with the second driver chosen. The next two cover a required
    // field left empty and a disabled one whose value is the driver that carries the warning.
    left->addWidget(new vw::AppDropdownContent(u"Водитель"_s, {.items = drivers(), .value = drivers().items[1],
                                                                 .showClearButton = true}));
    left->addWidget(new vw::AppDropdownContent(u"Прицеп (обязательный)"_s, {.items = drivers(), .required = true}));
    left->addWidget(new vw::AppDropdownContent(u"Отключено"_s, {.items = drivers(), .value = drivers().items[3],
                                                                  .enabled = false}));
    left->addWidget(new AppDocsStatusPanel({.blockedStatuses = &blocked,
                                            .status = &status,
                                            .statusList = {DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed,
                                                           DocStatuses::receivingVSD}}),
                    0, Qt::AlignLeft);
    // Uses the same status observable as the panel above, so a change made through either reaches
    // both; this one adds the lock, its date and the closable flag.
    left->addWidget(new AppDocsStatusPanel({.locked = true,
                                            .status = &status,
                                            .statusList = {DocStatuses::draft, DocStatuses::inWork, DocStatuses::closed},
                                            .closableLock = true,
                                            .lockDate = DateTime::fromParts(2026, 12, 1)}),
                    0, Qt::AlignLeft);
    left->addWidget(new AppWshiftAlert(shift));
    left->addWidget(new SyncWidget(syncRunning, synced));
    left->addWidget(new SyncWidget(syncIdle, synced));
    left->addWidget(new SyncWidget(syncFailed, synced));
    left->addStretch(1);
    grid->addLayout(left, 0, 0);
    // The form gets addresses of the statics above, not copies. With calcNetto set, netto is left
    // for the form to fill: 25340 minus 11250 gives 14090.
    auto *form = new AppWeighingForm({.labelSuffix = u" (кг)"_s,
                                      .bruttoRequired = true,
                                      .taraRequired = true,
                                      .nettoHelper = u"Перегруз: нет"_s,
                                      .values = {.brutto = &brutto,
                                                 .bruttoAuto = &bruttoAuto,
                                                 .bruttoDate = &bruttoDate,
                                                 .tara = &tara,
                                                 .taraAuto = &taraAuto,
                                                 .taraDate = &taraDate,
                                                 .netto = &netto,
                                                 .calcNetto = true}},
                                     services());
    grid->addWidget(new vw::AppCard({.children = {form}, .spacing = {12, 12, 12, 12}}), 0, 1, Qt::AlignTop);
    return w;
}

QWidget *frame()
{
    // Both observables are passed by address to the wrapper, so they have to outlive this call;
    // the list must contain the current status for it to appear among the choices.
    static Obs<DocStatuses> status{DocStatuses::inWork};
    static Obs<QList<DocStatuses>> statuses{{DocStatuses::draft, DocStatuses::inWork, DocStatuses::laboratory, DocStatuses::closed}};
    auto *body = new QLabel(u"Содержимое страницы документа"_s);
    body->setAlignment(Qt::AlignCenter);
    auto *wrapper = new ModalWrapper({.title = u"Приход с подработки № 1532"_s,
                                      .child = body,
                                      .status = &status,
                                      .statusList = &statuses,
                                      .actions = {new vw::AppButton({.onPressed = [] {}, .text = u"ПЕЧАТЬ"_s,
                                                                     .prefixIcon = vw::Icon::Print}),
                                                  new vw::AppButton(vw::AppButton::save(true, [] {}, u"СОХРАНИТЬ"_s))},
                                      .services = &services()});
    return wrapper;
}

QWidget *lockedSection()
{
    auto *content = new QLabel(u"Журнал отгрузок"_s);
    content->setAlignment(Qt::AlignCenter);
    return new LockWrapper(true, content);
}

// Options of a protocol with its Russian titles, stored values kept for the picture.
QWidget *optionsEditor(const QString &model)
{
    // Both vectors grow with each call. Holding the elements through unique_ptr keeps their
    // addresses fixed when a vector reallocates, so editors built earlier still refer to live
    // objects.
    static std::vector<std::unique_ptr<std::optional<QList<AdvancedOption>>>> keep;
    static std::vector<std::unique_ptr<AdvancedOptionsController>> controllers;
    const auto &all = protocol_table::records();
    // Takes the first record whose model list contains the given name; records without a model
    // list are skipped. The name has to be one the protocol table knows, since the record found is
    // used directly below.
    const auto it = std::find_if(all.begin(), all.end(), [&](const protocol_table::Record &r) {
        return r.textValues.models && r.textValues.models->contains(model);
    });
    const auto &record = *it;
    keep.push_back(std::make_unique<std::optional<QList<AdvancedOption>>>());
    controllers.push_back(std::make_unique<AdvancedOptionsController>(record.protocolInfo.advancedOptions, *keep.back()));
    const auto &texts = record.textValues;
    // Captions are optional in a record; a missing set becomes an empty list, so the widget can be
    // built for such a protocol too.
    auto *editor = new AdvancedOptionsWidget(*controllers.back(), texts.optionCaptionsRu.value_or(QStringList{}),
                                             texts.choiceCaptionsRu.value_or(QList<QStringList>{}));
    auto *card = new vw::AppContentCard({.title = QString(u"Дополнительные настройки — "_s + texts.nameRu),
                                         .children = {editor},
                                         .spacing = {12, 8, 12, 12},
                                         .divider = true});
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->addWidget(card);
    l->addStretch(1);
    return w;
}

// Writes a real log file through ByteLogger with a made-up clock, then has the page's controller
// load it, so the picture goes through the same writing and reading as a live log.
QWidget *weightLog()
{
    static QTemporaryDir folder;
    static std::unique_ptr<WeightLogPageController> controller;
    const QString file = QDir(folder.path()).filePath(u"weighing_log_0.log"_s);
    // The folder lives as long as the program, so a second call would find the earlier file;
    // removing it makes each call start from the same three runs.
    QFile::remove(file);
    struct StepClock final : Clock {
        DateTime now() const override
        {
            // Each reading moves time on by 380 ms, which gives successive records different and
            // repeatable times. The member t is mutable because now() is const; steadyUs() reads
            // the time without moving it.
            t = t.addMilliseconds(380);
            return t;
        }
        qint64 steadyUs() const override { return t.microsecondsSinceEpoch(); }
        QByteArray bootId() const override { return QByteArrayLiteral("screens"); }
        mutable DateTime t = DateTime::fromParts(2026, 12, 17, 7, 58, 12);
    } clock;
    // Three runs with 4, 6 and 8 exchanges. A new logger is made for each on the same file, and it
    // is disposed before the clock jumps an hour, which separates the runs in time.
    for (int run = 0; run < 3; ++run) {
        ByteLogger logger(file, clock);
        for (int i = 0; i < 4 + run * 2; ++i) {
            // The length is given explicitly, so the array holds exactly these five bytes without
            // the literal's closing zero.
            logger.writeTo(QByteArray("\x02\x05\x30\x31\x03", 5));
            // Only the third exchange of the second run gets an empty reply, so the log contains
            // one request with nothing received.
            if (i == 2 && run == 1)
                logger.writeRe(QByteArray());
            else
                logger.writeRe(QByteArray("\x02\x2B\x30\x32\x35\x33\x34\x30\x03\x1C", 10));
        }
        logger.writeMesage(u"Соединение закрыто индикатором"_s);
        logger.dispose();
        clock.t = clock.t.addSeconds(3600);
    }
    // Assigning here destroys the controller of an earlier call, so a page built by that call must
    // no longer be in use.
    controller = std::make_unique<WeightLogPageController>(file);
    controller->load();
    auto *page = new WeightLogPage(*controller, services(), [] {});
    return page;
}

// Opens the first row by sending a mouse click to the viewport of each table body in the window.
// It needs a laid-out window, because the click position comes from the row's rectangle.
void openFirstRun(QWidget *window)
{
    auto *body = window->findChild<QAbstractScrollArea *>();
    Q_UNUSED(body);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (auto *tableBody = dynamic_cast<vw::TableBody *>(w)) {
            const QRect row = tableBody->rowRect(0);
            // Ten pixels below the row's top edge, in viewport coordinates. The press reports the
            // left button as held and the release below reports none, as a real click does.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, row.top() + 10), QPointF(), Qt::LeftButton,
                              Qt::LeftButton, {});
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(60, row.top() + 10), QPointF(), Qt::LeftButton,
                                Qt::NoButton, {});
            // sendEvent delivers at once and does not take ownership, which is why both events can
            // live on the stack.
            QCoreApplication::sendEvent(tableBody->viewport(), &press);
            QCoreApplication::sendEvent(tableBody->viewport(), &release);
        }
    }
}

QString helpRoot()
{
    // The assets as the program finds them beside itself (copied by the build).
    return QCoreApplication::applicationDirPath() + u"/../app"_s;
}

} // namespace

// Only describes the screens: no widget exists until a builder is called. An empty last field
// means that the window is shown as built.
std::vector<Screen> controlScreens()
{
    return {
        {u"controls"_s, {1100, 700}, controls, {}},
        {u"controls-dropdown-open"_s, {700, 520},
         [] {
             auto *w = new QWidget;
             auto *l = new QVBoxLayout(w);
             l->addWidget(new vw::AppDropdownContent(u"Водитель"_s, {.items = drivers(), .value = drivers().items[0],
                                                                      .showClearButton = true}));
             l->addStretch(1);
             return w;
         },
         [](QWidget *window) {
             for (QWidget *child : window->findChildren<QWidget *>()) {
                 if (auto *d = dynamic_cast<vw::AppDropdown *>(child)) {
                     // The list is opened before the search is typed. setText on a QLineEdit does
                     // not emit textEdited, so the logic is given the same text separately. All
                     // four names contain these letters, the third in its patronymic.
                     d->logic().open();
                     d->searchLine()->setText(u"ов"_s);
                     d->logic().setSearchText(u"ов"_s);
                     d->logic().keyDown();
                 }
             }
         }},
        {u"page-frame"_s, {1240, 420}, frame, {}},
        {u"page-locked-section"_s, {700, 300}, lockedSection, {}},
        {u"options-editor-ci200a"_s, {600, 320}, [] { return optionsEditor(u"CI-200"_s); }, {}},
        {u"options-editor-nais"_s, {600, 420}, [] { return optionsEditor(u"Nais BT-008"_s); }, {}},
        {u"weight-log"_s, {1000, 640}, weightLog, openFirstRun},
        {u"help-dialog"_s, {1100, 700},
         [] {
             auto *w = new QLabel(u"Страница под справкой"_s);
             return static_cast<QWidget *>(w);
         },
         [](QWidget *window) {
             // Static so that the store outlives this step and is still there while the dialog
             // uses it; init() runs before the dialog asks for its page.
             static std::unique_ptr<HelpStore> store;
             store = std::make_unique<HelpStore>(std::make_shared<FolderAssetStore>(helpRoot()));
             store->init();
             HelpDialog::show(u"assets/help/app/weighing.md"_s, *store, window);
         }},
        {u"migration-dialog"_s, {1000, 640},
         [] { return static_cast<QWidget *>(new QLabel(u"Вход"_s)); },
         [](QWidget *window) {
             // Kept static for the same reason as the help store: the dialog receives a reference
             // and may read from it after this step has returned.
             static FolderAssetStore assets(helpRoot());
             AppMigrationInfoDialog::show(119, assets, window);
         }},
        // The reminder a technical-support user gets every five minutes.
        {u"support-reminder"_s, {900, 500}, [] { return static_cast<QWidget *>(new QLabel(u"Журнал"_s)); },
         [](QWidget *) { runDetached(showSupportReminderDialog()); }},
        {u"support-reminder-640"_s, {640, 480}, [] { return static_cast<QWidget *>(new QLabel(u"Журнал"_s)); },
         [](QWidget *) { runDetached(showSupportReminderDialog()); }},
    };
}

} // namespace vm::screens
