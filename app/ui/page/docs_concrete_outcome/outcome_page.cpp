#include "ui/page/docs_concrete_outcome/outcome_page.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/store_tasks.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/docs_concrete_outcome/outcome_page_controller.h"
#include "ui/router/routes.h"
#include "ui/widget/app_weighing_form.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/model_variant.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_dropdown.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace vm {

namespace {

using namespace vw;
using S = DocStatuses;

template <typename Model>
DropdownItems outcomeItems(const std::vector<Model> &list, std::function<QString(const Model &)> label)
{
    DropdownItems items;
    items.items = variantsOf(list);
    items.label = [label](const QVariant &v) {
        const auto m = modelOf<Model>(v);
        return m ? label(*m) : QString();
    };
    items.equals = sameId<Model>;
    return items;
}

QLabel *outcomeCaption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget *outcomeCard(const QString &title, QWidget *content)
{
    return new AppCard(CardSetup{.elevation = 2,
                                 .children = {new AppContent(ContentSetup{.title = title, .content = content})},
                                 .spacing = QMargins(8, 8, 8, 8)});
}

} // namespace

DocsConcreteOutcomePage::DocsConcreteOutcomePage(DocsConcreteOutcomePageController &controller, Services &services,
                                                 std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_services(services), m_close(std::move(close))
{
    setObjectName(QStringLiteral("DocsConcreteOutcomePage"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    showLoading();
    m_subscriptions.push_back(controller.isLoading.subscribe([this](bool loading) {
        if (!loading)
            showLoaded();
    }));
    m_subscriptions.push_back(controller.loadError.subscribe([this](const QString &) { showLoaded(); }));
    if (!controller.isLoading.value())
        showLoaded();
}

void DocsConcreteOutcomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A narrow window stacks the cards, so no field is squeezed below its text.
    if (m_columns)
        m_columns->setDirection(width() < kStackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void DocsConcreteOutcomePage::showLoading()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    auto *bar = new QProgressBar;
    bar->setRange(0, 0);   // busy
    bar->setTextVisible(false);
    bar->setObjectName(QStringLiteral("vm.outcomeProgress"));
    column->addWidget(bar);
    m_loading = outcomeCaption(QString());
    m_loading->setObjectName(QStringLiteral("vm.outcomeLoading"));
    m_loading->setVisible(false);
    column->addWidget(m_loading);
    column->addStretch(1);
    m_frame = new ModalWrapper({.title = l10n::text(l10n::key::outcomePage_title),
                                .child = body,
                                .closeRoute = m_close,
                                .services = &m_services});
    m_root->addWidget(m_frame);
}

void DocsConcreteOutcomePage::showLoaded()
{
    DocsConcreteOutcomePageController *c = &m_controller;
    if (m_loaded || c->isLoading.value())
        return;
    if (!c->loadError.value().isEmpty()) {
        // The error replaces the progress line; the page can only be closed.
        if (auto *bar = m_frame->findChild<QProgressBar *>(QStringLiteral("vm.outcomeProgress")))
            bar->hide();
        m_loading->setText(c->loadError.value());
        QPalette bad = m_loading->palette();
        bad.setColor(QPalette::WindowText, theme().badColor());
        m_loading->setPalette(bad);
        m_loading->show();
        return;
    }
    m_loaded = true;

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    m_certificate = outcomeCaption(QString());
    m_certificate->setObjectName(QStringLiteral("vm.outcomeCertificate"));
    m_certificate->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_certificate);
    m_messages = outcomeCaption(QString());
    m_messages->setObjectName(QStringLiteral("vm.outcomeMessages"));
    m_messages->setAutoFillBackground(true);
    QPalette warn = m_messages->palette();
    warn.setColor(QPalette::Window, theme().tableRowWarningColor());
    m_messages->setPalette(warn);
    m_messages->setMargin(6);
    column->addWidget(m_messages);

    auto *row = new QBoxLayout(width() < kStackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    row->setSpacing(8);
    m_columns = row;
    auto *left = new QVBoxLayout;
    left->addWidget(buildTransportCard());

    WeighingFormSetup form;
    form.labelSuffix = c->dicmountStr;
    form.bruttoRequired = true;
    form.taraRequired = true;
    form.bruttoHelper = c->bruttoHint.value();
    form.taraHelper = c->taraHint.value();
    form.nettoHelper = c->nettoHint.value();
    form.manualInput = m_services.get<SettingsStore>().weighing().manualTarringInput;
    form.values.brutto = &c->brutto;
    form.values.bruttoAuto = &c->bruttoAuto;
    form.values.bruttoDate = &c->bruttoDate;
    form.values.tara = &c->tara;
    form.values.taraModel = &c->taraDoc;
    form.values.taraAuto = &c->taraAuto;
    form.values.taraDate = &c->taraDate;
    form.values.netto = &c->netto;
    form.values.calcNetto = true;
    form.values.bruttoSuffix = c->dicmountStr;
    form.values.taraSuffix = c->dicmountStr;
    form.values.nettoSuffix = c->dicmountStr;
    form.values.onWeightChanged = [c] { c->onWeightChanged(); };
    form.values.onWeighingChanged = [c] { runDetached(c->onWeighingChanged()); };
    const bool weighable = c->editable() && (c->status.value() == S::inWork || c->isAdminEdit.value());
    form.bruttoEnabled = weighable;
    form.taraEnabled = weighable;
    m_weighing = new AppWeighingForm(std::move(form), m_services);
    left->addWidget(outcomeCard(QStringLiteral("Вес"), m_weighing));
    left->addStretch(1);
    row->addLayout(left, 2);

    auto *middle = new QVBoxLayout;
    middle->addWidget(buildDocumentCard());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_apply = new AppButton(ButtonSetup{.text = QStringLiteral("Применить"),
                                        .onPressedAsync = [c]() -> QCoro::Task<> {
                                            co_await c->onApplyTap(QStringLiteral("AppButton.apply"));
                                        },
                                        .prefixIcon = Icon::Save});
    m_apply->setObjectName(QStringLiteral("vm.outcomeApply"));
    buttons->addWidget(m_apply);
    m_save = new AppButton(ButtonSetup{.text = QStringLiteral("ОК"),
                                       .onPressedAsync = [c] { return c->onSaveTap(); },
                                       .prefixIcon = Icon::Check});
    m_save->setObjectName(QStringLiteral("vm.outcomeSave"));
    buttons->addWidget(m_save);
    middle->addLayout(buttons);
    middle->addStretch(1);
    row->addLayout(middle, 7);

    auto *right = new QVBoxLayout;
    right->addWidget(buildExtraCard());
    right->addStretch(1);
    row->addLayout(right, 2);
    column->addLayout(row);
    column->addStretch(1);

    // Header actions.
    std::vector<QWidget *> actions;
    if (c->isAdmin && c->localId.value()) {
        auto *identity = outcomeCaption(
            (c->serverId.value() ? QStringLiteral("Srv: ") + QString::number(*c->serverId.value()) + QLatin1Char(' ')
                                 : QString())
            + QStringLiteral("Local: ") + QString::number(*c->localId.value()));
        identity->setObjectName(QStringLiteral("vm.outcomeIdentity"));
        actions.push_back(identity);
    }
    if (c->status.value() == S::closed || c->status.value() == S::receivingVSD) {
        auto *print = new AppButton(ButtonSetup{.text = QStringLiteral("ПЕЧАТЬ ТТН"),
                                                .onPressedAsync = [c] { return c->onPrintTap(); },
                                                .prefixIcon = Icon::Print});
        print->setObjectName(QStringLiteral("vm.outcomePrint"));
        actions.push_back(print);
    }
    if (c->isAdmin && !c->readonly() && c->status.value() == S::closed) {
        m_admin = new AppButton(ButtonSetup{.text = c->isAdminEdit.value() ? QStringLiteral("Применить изменения")
                                                                           : QStringLiteral("Редактировать документ"),
                                            .backgroundColor = theme().badColor(),
                                            .onPressedAsync = [c]() -> QCoro::Task<> {
                                                if (c->isAdminEdit.value())
                                                    co_await c->onAdminSave();
                                                else
                                                    co_await c->onAdminEdit();
                                            }});
        m_admin->setObjectName(QStringLiteral("vm.outcomeAdmin"));
        m_admin->setActionEnabled(!c->isDeleted.value());
        actions.push_back(m_admin);
    }
    if (c->isAdmin && !c->opt.fromChLog && c->localId.value()) {
        auto *history = new AppButton(ButtonSetup{.text = QStringLiteral("История"),
                                                  .onPressedAsync = [c] { return c->onHistoryTap(); }});
        history->setObjectName(QStringLiteral("vm.outcomeHistory"));
        actions.push_back(history);
    }

    const bool panelEnabled = c->editable();
    auto *frame = new ModalWrapper({.title = l10n::text(l10n::key::outcomePage_title),
                                    .child = body,
                                    .scrollable = true,
                                    .status = &c->status,
                                    .statusList = panelEnabled ? &c->statusList : nullptr,
                                    .blockedStatuses = &c->disabledStatusList,
                                    .actions = std::move(actions),
                                    .locked = c->locked(),
                                    .lockDate = c->docLockDate(),
                                    .onStatusChanged = [c](DocStatuses from, DocStatuses to) {
                                        runDetached(c->onStatusChanged(from, to));
                                    },
                                    .statusButtonTooltipStrings = &c->statusButtonTooltips,
                                    .closeRoute = m_close,
                                    .services = &m_services});
    m_root->replaceWidget(m_frame, frame);
    m_frame->hide();
    m_frame->deleteLater();
    m_frame = frame;
    m_loading = nullptr;

    const auto refresh = [this] {
        updateMessages();
        updateCertificate();
        updateEnabled();
    };
    m_subscriptions.push_back(c->docError.subscribe([refresh](const auto &) { refresh(); }));
    m_subscriptions.push_back(c->modDelError.subscribe([refresh](const auto &) { refresh(); }));
    m_subscriptions.push_back(c->modUpdateError.subscribe([refresh](const auto &) { refresh(); }));
    m_subscriptions.push_back(c->introduceError.subscribe([refresh](const auto &) { refresh(); }));
    m_subscriptions.push_back(c->vsdError.subscribe([refresh](const auto &) { refresh(); }));
    m_subscriptions.push_back(c->isVsdServerUnavailable.subscribe([refresh](bool) { refresh(); }));
    m_subscriptions.push_back(c->fgisMercury.subscribe([refresh](const auto &) { refresh(); }));
    m_subscriptions.push_back(c->isAdminEdit.subscribe([this, c, refresh](bool edit) {
        if (m_admin)
            m_admin->setLabel(edit ? QStringLiteral("Применить изменения") : QStringLiteral("Редактировать документ"));
        refresh();
    }));
    m_subscriptions.push_back(c->isStatusValid.subscribe([refresh](bool) { refresh(); }));
    m_subscriptions.push_back(c->status.subscribe([refresh](const DocStatuses &) { refresh(); }));
    refresh();
}

QWidget *DocsConcreteOutcomePage::buildTransportCard()
{
    DocsConcreteOutcomePageController *c = &m_controller;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const auto techLabel = std::function<QString(const TechModel &)>([](const TechModel &t) { return t.regnumb; });
    auto *transport = new AppDropdownContent(
        QStringLiteral("Транспорт"),
        {.items = outcomeItems(m_services.get<WpStore>().transportList.value(), techLabel),
         .value = variantOf(c->vehicles.transport.value()),
         .onChanged = [c](const QVariant &v) { c->onTransportSelected(modelOf<TechModel>(v), true); },
         .required = true});
    m_transport = transport->dropdown();
    m_transport->setObjectName(QStringLiteral("vm.outcomeTransport"));
    column->addWidget(transport);
    auto *transportError = outcomeCaption(c->transportError.value().value_or(QString()));
    column->addWidget(transportError);
    auto *trailer = new AppDropdownContent(
        QStringLiteral("Прицеп"),
        {.items = outcomeItems(m_services.get<WpStore>().trailerList.value(), techLabel),
         .value = variantOf(c->vehicles.trailer.value()),
         .onChanged = [c](const QVariant &v) { c->onTrailerSelected(modelOf<TechModel>(v), true); },
         .showClearButton = true});
    m_trailer = trailer->dropdown();
    column->addWidget(trailer);
    auto *trailerError = outcomeCaption(c->trailerError.value().value_or(QString()));
    column->addWidget(trailerError);
    DropdownItems drivers = outcomeItems<DriverModel>(
        c->driverList, [](const DriverModel &d) { return d.driverfio; });
    drivers.subtitle = [c](const QVariant &v) -> std::optional<QString> {
        return c->driverSubtitle(modelOf<DriverModel>(v));
    };
    drivers.find = [c](QString search) -> QCoro::Task<std::vector<QVariant>> {
        co_return variantsOf(c->onDriverFind(search));
    };
    auto *driver = new AppDropdownContent(
        QStringLiteral("Водитель"),
        {.items = std::move(drivers),
         .value = variantOf(c->vehicles.driver.value()),
         .onChanged = [c](const QVariant &v) { c->onDriverSelected(modelOf<DriverModel>(v), true); },
         .required = true,
         .tooltip = true});
    m_driver = driver->dropdown();
    m_driver->setObjectName(QStringLiteral("vm.outcomeDriver"));
    column->addWidget(driver);
    for (QLabel *error : {transportError, trailerError}) {
        QPalette bad = error->palette();
        bad.setColor(QPalette::WindowText, theme().badColor());
        error->setPalette(bad);
        error->setVisible(!error->text().isEmpty());
    }
    m_subscriptions.push_back(c->transportError.subscribe([transportError](const std::optional<QString> &t) {
        transportError->setText(t.value_or(QString()));
        transportError->setVisible(t.has_value());
    }));
    m_subscriptions.push_back(c->trailerError.subscribe([trailerError](const std::optional<QString> &t) {
        trailerError->setText(t.value_or(QString()));
        trailerError->setVisible(t.has_value());
    }));
    m_subscriptions.push_back(c->vehicles.transport.subscribe(
        [this](const std::optional<TechModel> &t) { m_transport->setValue(variantOf(t)); }));
    m_subscriptions.push_back(
        c->vehicles.trailer.subscribe([this](const std::optional<TechModel> &t) { m_trailer->setValue(variantOf(t)); }));
    m_subscriptions.push_back(
        c->vehicles.driver.subscribe([this](const std::optional<DriverModel> &d) { m_driver->setValue(variantOf(d)); }));
    return outcomeCard(QStringLiteral("Транспорт"), box);
}

QWidget *DocsConcreteOutcomePage::buildDocumentCard()
{
    DocsConcreteOutcomePageController *c = &m_controller;
    auto *box = new QWidget;
    auto *grid = new QVBoxLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);

    auto *first = new QHBoxLayout;
    const auto readOnlyField = [&](const QString &title, Obs<QString> &value, const char *name) {
        auto *field = new AppTextFieldContent(title, TextFieldSetup{.initialValue = value.value(), .readOnly = true});
        field->setObjectName(QString::fromLatin1(name));
        m_subscriptions.push_back(value.subscribe([field](const QString &t) { field->field()->setText(t); }));
        return field;
    };
    m_number = readOnlyField(QStringLiteral("Номер"), c->docNum, "vm.outcomeNumber");
    first->addWidget(m_number, 1);
    auto *date = new AppTextFieldContent(QStringLiteral("Дата документа"),
                                         TextFieldSetup{.initialValue = c->docDate.value(),
                                                        .onTap = [c] { runDetached(c->onDocDateTap()); },
                                                        .readOnly = true,
                                                        .suffixIcon = Icon::Calendar});
    date->setObjectName(QStringLiteral("vm.outcomeDate"));
    m_subscriptions.push_back(c->docDate.subscribe([date](const QString &t) { date->field()->setText(t); }));
    first->addWidget(date, 1);
    first->addWidget(readOnlyField(QStringLiteral("Номер ТТН"), c->ttnNumber, "vm.outcomeTtn"), 2);
    grid->addLayout(first);

    const auto dropdown = [&](auto *layout, const QString &title, auto items, QVariant value, auto onChanged,
                              bool required, int stretch) {
        auto *field = new AppDropdownContent(title, {.items = std::move(items),
                                                     .value = std::move(value),
                                                     .onChanged = std::move(onChanged),
                                                     .required = required,
                                                     .showClearButton = !required});
        m_documentFields.push_back(field);
        layout->addWidget(field, stretch);
        return field;
    };
    auto &store = m_services.get<WpStore>();
    auto *second = new QHBoxLayout;
    dropdown(second, QStringLiteral("Номенклатура"),
             outcomeItems<MaterialModel>(store.materialList.value(), [](const MaterialModel &m) { return m.matname; }),
             variantOf(c->material.value()),
             [c](const QVariant &v) { c->onMaterialSelected(modelOf<MaterialModel>(v)); }, true, 2);
    dropdown(second, QStringLiteral("Фонд партии"),
             outcomeItems<FondModel>(store.fondList.value(), [](const FondModel &f) { return f.fndName; }),
             variantOf(c->fond.value()), [c](const QVariant &v) { c->onFondSelected(modelOf<FondModel>(v)); }, true, 1);
    dropdown(second, QStringLiteral("Принадлежность партии"),
             outcomeItems<AgnlistModel>(store.agnList.value(), [](const AgnlistModel &a) { return a.agnName; }),
             variantOf(c->partyAgn.value()),
             [c](const QVariant &v) { c->onPartyAgnSelected(modelOf<AgnlistModel>(v)); }, true, 1);
    grid->addLayout(second);

    auto *third = new QHBoxLayout;
    auto *storeField = dropdown(third, QStringLiteral("Склад"),
             outcomeItems<StoreModel>(c->storeList, [](const StoreModel &s) { return s.stNum; }),
             variantOf(c->selectedStore.value()),
             [c](const QVariant &v) { c->onStoreSelected(modelOf<StoreModel>(v)); }, true, 1);
    storeField->dropdown()->setObjectName(QStringLiteral("vm.outcomeStore"));
    auto *operationField = dropdown(third, QStringLiteral("Складская операция"),
             outcomeItems<StoreoperModel>(c->storeoperOutList, [](const StoreoperModel &o) { return o.opername; }),
             variantOf(c->stoperFrom.value()),
             [c](const QVariant &v) { c->onStoperFromSelected(modelOf<StoreoperModel>(v)); }, true, 1);
    operationField->dropdown()->setObjectName(QStringLiteral("vm.outcomeStoreOperation"));
    grid->addLayout(third);

    auto *fourth = new QHBoxLayout;
    dropdown(fourth, QStringLiteral("Контрагент получатель"),
             outcomeItems<AgnlistModel>(store.agnList.value(), [](const AgnlistModel &a) { return a.agnName; }),
             variantOf(c->agnTo.value()), [c](const QVariant &v) { c->onAgnToSelected(modelOf<AgnlistModel>(v)); },
             true, 1);
    dropdown(fourth, QStringLiteral("Место назначения"),
             outcomeItems<ZskModel>(c->zskList.value(), [](const ZskModel &z) { return z.name; }),
             variantOf(c->zskTo.value()), [c](const QVariant &v) { c->onZskSelected(modelOf<ZskModel>(v)); }, false, 1);
    dropdown(fourth, QStringLiteral("Лицевой счёт"),
             outcomeItems<FaceaccModel>(c->faceaccList.value(),
                                        [](const FaceaccModel &f) {
                                            return f.facName.value_or(QString::number(f.facNum));
                                        }),
             variantOf(c->faceacc.value()), [c](const QVariant &v) { c->onFaceaccSelected(modelOf<FaceaccModel>(v)); },
             true, 1);
    grid->addLayout(fourth);

    auto *declaration = new AppTextFieldContent(
        QStringLiteral("Номер декларации"),
        TextFieldSetup{.initialValue = c->declarationNumb.value(),
                       .onChanged = [c](const QString &t) { c->onDeclarationChanged(t); }});
    m_documentFields.push_back(declaration);
    grid->addWidget(declaration);
    return outcomeCard(QStringLiteral("Документ"), box);
}

QWidget *DocsConcreteOutcomePage::buildExtraCard()
{
    DocsConcreteOutcomePageController *c = &m_controller;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const auto pointLabel = [](const CargoPointModel &p) { return p.name.value_or(p.address); };
    auto *from = new AppDropdownContent(
        QStringLiteral("Грузоотправитель"),
        {.items = outcomeItems<CargoPointModel>(c->cargoPointFromList, pointLabel),
         .value = variantOf(c->cargoPointFrom.value()),
         .onChanged = [c](const QVariant &v) { c->onCargoPointFromSelected(modelOf<CargoPointModel>(v)); },
         .required = true});
    m_documentFields.push_back(from);
    column->addWidget(from);
    auto *to = new AppDropdownContent(
        QStringLiteral("Грузополучатель"),
        {.items = outcomeItems<CargoPointModel>(c->cargoPointToList.value(), pointLabel),
         .value = variantOf(c->cargoPointTo.value()),
         .onChanged = [c](const QVariant &v) { c->onCargoPointToSelected(modelOf<CargoPointModel>(v)); },
         .required = true});
    m_documentFields.push_back(to);
    column->addWidget(to);
    auto *barcode = new AppTextFieldContent(QStringLiteral("Штрихкод"),
                                            TextFieldSetup{.initialValue = c->barcode.value(), .readOnly = true});
    barcode->setObjectName(QStringLiteral("vm.outcomeBarcode"));
    m_subscriptions.push_back(c->barcode.subscribe([barcode](const QString &t) { barcode->field()->setText(t); }));
    column->addWidget(barcode);
    return outcomeCard(QStringLiteral("Дополнительно"), box);
}

void DocsConcreteOutcomePage::updateMessages()
{
    const DocsConcreteOutcomePageController &c = m_controller;
    QStringList lines;
    if (c.accessDenied())
        lines << QStringLiteral("Ошибка доступа к документу");
    if (c.isFrozen.value() || c.isOverloadedIncoming.value())
        lines << l10n::text(l10n::key::outcomePage_frozen);
    if (c.isVsdServerUnavailable.value())
        lines << QStringLiteral("Ошибка запроса ВСД. Нет доступа к серверу.");
    if (c.vsdError.value())
        lines << QStringLiteral("Ошибка получения ВСД: ") + *c.vsdError.value();
    if (c.docError.value())
        lines << QStringLiteral("Ошибка документа: ") + *c.docError.value();
    if (c.modDelError.value())
        lines << QStringLiteral("Ошибка удаления документа: ") + *c.modDelError.value();
    if (c.modUpdateError.value())
        lines << QStringLiteral("Ошибка корректировки документа: ") + *c.modUpdateError.value();
    if (c.introduceError.value())
        lines << QStringLiteral("Ошибка отработки: ") + *c.introduceError.value();
    m_messages->setText(lines.join(QLatin1Char('\n')));
    m_messages->setVisible(!lines.isEmpty());
}

void DocsConcreteOutcomePage::updateCertificate()
{
    const DocsConcreteOutcomePageController &c = m_controller;
    const auto &record = c.fgisMercury.value();
    QString text;
    QColor color = palette().color(QPalette::WindowText);
    if (c.status.value() != S::closed && !c.isIncoming) {
        const int regionalization = record ? record->regionalizationStatus.value() : -1;
        if (c.vsdError.value()) {
        } else if (regionalization == 0 || ((!record || !record->hasVsdUuid()) && c.status.value() == S::receivingVSD)) {
            text = QStringLiteral("ФГИС «Меркурий»: Ожидание ответа...");
        } else if (regionalization == 3) {
            text = QStringLiteral("ФГИС «Меркурий»: Регионализация запрещена. Оформление ВСД не возможно!");
            color = theme().badColor();
        } else if (regionalization == 1 && record->hasVsdUuid()) {
            text = QStringLiteral("ФГИС «Меркурий»: Регионализация разрешена. ВСД оформлен.");
            color = theme().goodColor();
        } else if (regionalization == 2) {
            text = QStringLiteral("ФГИС «Меркурий»: Регионализация разрешена при выполнении условий. ВСД оформлен.");
            color = theme().goodColor();
        }
    } else if (record) {
        const std::optional<int> vsd = record->vsdStatus ? std::optional(record->vsdStatus->value()) : std::nullopt;
        if (vsd == -1) {
            text = QStringLiteral("ВСД аннулировано!");
            color = theme().badColor();
        } else if (record->hasVsdUuid() && vsd == 0) {
            text = QStringLiteral("ВСД оформлено.");
            color = theme().goodColor();
        } else if (vsd == 1) {
            text = QStringLiteral("ВСД погашено.");
        }
    }
    QPalette p = m_certificate->palette();
    p.setColor(QPalette::WindowText, color);
    m_certificate->setPalette(p);
    m_certificate->setText(text);
    m_certificate->setVisible(!text.isEmpty());
}

void DocsConcreteOutcomePage::updateEnabled()
{
    const DocsConcreteOutcomePageController &c = m_controller;
    const bool editable = c.editable();
    const bool draft = c.status.value() == S::draft;
    const bool open = c.status.value() != S::closed;
    const bool vehicles = editable && (draft || c.isAdminEdit.value());
    for (QWidget *field : {static_cast<QWidget *>(m_transport), static_cast<QWidget *>(m_trailer),
                           static_cast<QWidget *>(m_driver)}) {
        if (field)
            field->setEnabled(vehicles);
    }
    const bool weighable = editable && (c.status.value() == S::inWork || c.isAdminEdit.value());
    if (m_weighing)
        m_weighing->setWeighingEnabled(weighable, weighable);
    for (QWidget *field : m_documentFields)
        field->setEnabled(editable && (open || c.isAdminEdit.value()));
    if (m_apply)
        m_apply->setActionEnabled(editable && open && c.isStatusValid.value());
    if (m_save)
        m_save->setActionEnabled(editable && c.isStatusValid.value());
    if (m_admin)
        m_admin->setActionEnabled(!c.isDeleted.value() && (!c.isAdminEdit.value() || c.isStatusValid.value()));
}

void registerOutcomePage(PageRegistry &pages)
{
    pages.add(route::docsConcreteOutcome,
              PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                              const std::optional<DocOutcomePageOpt> opt = context.args.model<DocOutcomePageOpt>(
                                  QString::fromLatin1(DocOutcomePageOpt::kArgKey));
                              if (!opt)
                                  throw RouteError(std::string("/docs_concrete_outcome: ")
                                                   + DocOutcomePageOpt::kArgKey + " is required");
                              return std::make_unique<DocsConcreteOutcomePageController>(OutcomePageLinks::of(context),
                                                                                         *opt);
                          },
                          .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                              Navigator *navigator = &context.navigator;
                              return new DocsConcreteOutcomePage(
                                  *static_cast<DocsConcreteOutcomePageController *>(controller), context.services,
                                  [navigator] { navigator->pop(); });
                          }});
}

} // namespace vm
