#include "ui/page/data_warn/data_warn_pages.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/docs_concrete_dreestr/dreestr_core.h"
#include "ui/widget/app_table/app_table_variant.h"
#include "ui/widget/modal_wrapper.h"
#include "ui/widget/styled_label.h"
#include "utils/date_format.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_table/app_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace vm {

DataWarnPageLinks DataWarnPageLinks::of(const RouteContext &context)
{
    const Services &s = context.services;
    return DataWarnPageLinks{s.get<WpStore>(), s.get<WpDocsStore>(), PageSeams::of(context), context.navigator};
}

bool dataWarnTripNeedsCheck(WpDocsStore &docs, const HreestrReisModel &trip)
{
    if (!trip.netto)
        return false;
    const QList<HreestrTicketModel> tickets = docs.repository().getDocHreestrTicketListFromReis(trip.id);
    return std::any_of(tickets.begin(), tickets.end(), [](const HreestrTicketModel &t) { return !t.culcWeight; });
}

DataWarnPageCore::DataWarnPageCore(DataWarnPageLinks links) : m_links(links), m_life(links.seams.timers) {}

DataWarnPageCore::~DataWarnPageCore() = default;

void DataWarnPageCore::close()
{
    m_life.end();
}

void DataWarnPageCore::loading()
{
    isLoading.set(true);
    try {
        const QList<qint64> found = search();
        warnIdList.set(found);
        table.setRows(rows());
    } catch (...) {
        // The last list stays; the failure is shown.
        isLoading.set(false);
        m_life.spawn(m_links.seams.dialogs.failure(std::current_exception(), QStringLiteral("DataWarn, search")));
        return;
    }
    isLoading.set(false);
}

DataWarnHreestrListPageController::DataWarnHreestrListPageController(DataWarnPageLinks links)
    : DataWarnPageCore(links)
{
}

QList<qint64> DataWarnHreestrListPageController::search()
{
    WpCollectionsRepository &repo = m_links.docs.repository();
    std::vector<HreestrModel> found;
    QList<qint64> ids;
    for (const HreestrModel &registry : repo.getDocHreestrList()) {
        const QList<HreestrReisModel> trips = repo.getDocHreestrReisListFromReestrAsMod(registry.id);
        if (std::any_of(trips.begin(), trips.end(),
                        [this](const HreestrReisModel &t) { return dataWarnTripNeedsCheck(m_links.docs, t); })) {
            found.push_back(registry);
            ids << registry.id;
        }
    }
    m_found = std::move(found);
    return ids;
}

QStringList DataWarnHreestrListPageController::row(const HreestrModel &registry) const
{
    QString shift;
    for (const WorkShiftModel &s : m_links.session.workShiftList.value())
        if (s.id == registry.wshiftId) {
            shift = QString::number(s.shiftNumb);
            break;
        }
    return {dreestr_cells::statusLabel(registry.status.value()),
            registry.docNum ? QString::number(*registry.docNum) : QString(), shift,
            kDateFormatter.format(registry.whiftDate),
            registry.serverId ? l10n::text(l10n::key::browserPage_docStatusYes) : QString()};
}

std::vector<vw::TableRow> DataWarnHreestrListPageController::rows()
{
    std::vector<vw::TableRow> out;
    for (const HreestrModel &registry : m_found) {
        vw::TableRow::LabelOpts opts;
        opts.actionIcon = registry.locked ? vw::Icon::Lock : vw::Icon::Warning;
        opts.actionIconColor = registry.locked ? std::optional<QColor>() : std::optional<QColor>(QColor(Qt::red));
        opts.onRowTap = [this, registry] { m_life.spawn(onRowPressed(registry)); };
        out.push_back(vw::TableRow::fromLabels(row(registry), opts));
    }
    return out;
}

QCoro::Task<> DataWarnHreestrListPageController::onRowPressed(HreestrModel registry)
{
    RouteArgs args(QVariantMap{{QStringLiteral("parentId"), QVariant::fromValue(registry.id)}});
    co_await m_life.guard(m_links.navigator.push(route::dataWarnHreestrReisList, std::move(args)));
    loading();
}

DataWarnHreestrReisListPageController::DataWarnHreestrReisListPageController(DataWarnPageLinks links,
                                                                             const RouteArgs &args)
    : DataWarnPageCore(links), m_parentId(args.integer(QStringLiteral("parentId")).value_or(-1))
{
}

QList<qint64> DataWarnHreestrReisListPageController::search()
{
    WpCollectionsRepository &repo = m_links.docs.repository();
    if (!m_hreestr) {
        m_hreestr = repo.getDocHreestr(m_parentId);
        if (!m_hreestr)
            throw std::runtime_error(kNoRegistry.toStdString());
    }
    if (!m_workShift)
        for (const WorkShiftModel &s : m_links.session.workShiftList.value())
            if (s.id == m_hreestr->wshiftId) {
                m_workShift = s;
                break;
            }
    std::vector<HreestrReisModel> found;
    QList<qint64> ids;
    for (const HreestrReisModel &trip : repo.getDocHreestrReisListFromReestrAsMod(m_parentId))
        if (dataWarnTripNeedsCheck(m_links.docs, trip)) {
            found.push_back(trip);
            ids << trip.id;
        }
    m_found = std::move(found);
    return ids;
}

QString DataWarnHreestrReisListPageController::label() const
{
    if (!m_hreestr)
        return {};
    return QStringLiteral("№ ") + (m_hreestr->docNum ? QString::number(*m_hreestr->docNum) : QString())
           + QStringLiteral(", смена № ") + (m_workShift ? QString::number(m_workShift->shiftNumb) : QString())
           + QStringLiteral(" за ") + kDateFormatter.format(m_hreestr->whiftDate);
}

QString DataWarnHreestrReisListPageController::idsText() const
{
    if (!m_hreestr)
        return {};
    return (m_hreestr->serverId ? QStringLiteral("Srv: %1 ").arg(*m_hreestr->serverId) : QString())
           + QStringLiteral("Local: %1").arg(m_hreestr->id);
}

QStringList DataWarnHreestrReisListPageController::row(const HreestrReisModel &trip) const
{
    namespace c = dreestr_cells;
    const WpStore &s = m_links.session;
    return {c::statusLabel(trip.status.value()), c::driverName(s, trip.driverId, trip.driverLocalId),
            c::regnumb(s, trip.transportId),      c::weight(trip.brutto),
            c::weight(trip.tara),                 c::weight(trip.netto),
            c::materialName(s, trip.materialId)};
}

std::vector<vw::TableRow> DataWarnHreestrReisListPageController::rows()
{
    std::vector<vw::TableRow> out;
    for (const HreestrReisModel &trip : m_found) {
        vw::TableRow::LabelOpts opts;
        opts.actionIcon = vw::Icon::Warning;
        opts.actionIconColor = QColor(Qt::red);
        opts.onRowTap = [this, trip] { m_life.spawn(onRowPressed(trip)); };
        out.push_back(vw::TableRow::fromLabels(row(trip), opts));
    }
    return out;
}

QCoro::Task<> DataWarnHreestrReisListPageController::onRowPressed(HreestrReisModel trip)
{
    RouteArgs args(QVariantMap{{QStringLiteral("hreestrReisDoc"), QVariant::fromValue(trip)}});
    co_await m_life.guard(m_links.navigator.push(route::docsConcreteHreestrReis, std::move(args)));
    loading();
}

namespace {

using namespace vw;

QWidget *dataWarnCard(QLabel *text, const QColor &color)
{
    auto *card = new QWidget;
    card->setAutoFillBackground(true);
    QPalette p = card->palette();
    p.setColor(QPalette::Window, color);
    card->setPalette(p);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(text);
    return card;
}

QWidget *dataWarnRedCard(const QString &text)
{
    return dataWarnCard(styledLabel(text, [](const AppThemeI &t) { return t.getCaptionTextStyle().withColor(Qt::white); },
                                    true),
                        QColor(0xFFD32F2F));
}

// The body: the progress bar while searching, the table otherwise.
QWidget *dataWarnBody(DataWarnPageCore &c, Services &services, std::vector<TableColumn> columns,
                      std::vector<Subscription> &subscriptions)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *progress = new QProgressBar;
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    layout->addWidget(progress);
    AppTableSetup setup = appTableSub(services, std::move(columns), &c.table, {.actionColumn = true, .expanded = true});
    setup.numberColumn = true;
    auto *table = new AppTable(std::move(setup));
    table->setObjectName(QStringLiteral("vm.dataWarnTable"));
    layout->addWidget(table, 1);
    subscriptions.push_back(c.isLoading.subscribe([progress, table](bool loading) {
        progress->setVisible(loading);
        table->setVisible(!loading);
    }));
    progress->setVisible(c.isLoading.value());
    table->setVisible(!c.isLoading.value());
    return body;
}

class DataWarnPage final : public QWidget {
public:
    DataWarnPage(DataWarnPageCore &c, Services &services, std::function<void()> close)
    {
        auto *registries = dynamic_cast<DataWarnHreestrListPageController *>(&c);
        auto *trips = dynamic_cast<DataWarnHreestrReisListPageController *>(&c);
        setObjectName(registries ? QStringLiteral("DataWarnHreestrListPage") : QStringLiteral("DataWarnHreestrReisListPage"));
        const auto leaf = [](const QString &label, int flex = 1) { return TableColumn::expanded({.flex = flex, .label = label}); };
        std::vector<QWidget *> actions;
        std::vector<TableColumn> columns;
        QString title;
        if (registries) {
            title = vw::tr(QStringLiteral("Harvest arrival registers"), QStringLiteral("Реестры прихода урожая"));
            actions.push_back(dataWarnRedCard(vw::tr(QStringLiteral("Requiring verification!"), QStringLiteral("Требующие проверки!"))));
            columns = {leaf(QStringLiteral("Статус")), leaf(QStringLiteral("Номер")), leaf(QStringLiteral("Смена")),
                       leaf(QStringLiteral("Дата смены")), leaf(l10n::text(l10n::key::browserPage_docStatusSubmitted))};
        } else {
            title = vw::tr(QStringLiteral("Harvest arrival register"), QStringLiteral("Реестр прихода урожая"));
            auto *ids = styledLabel(QString(), captionStyle, true);
            auto *idsCard = dataWarnCard(ids, theme().tableDividerColor());
            actions.push_back(idsCard);
            actions.push_back(dataWarnRedCard(vw::tr(QStringLiteral("Requiring verification!"), QStringLiteral("Требующий проверки!"))));
            auto *label = styledLabel(QString(), valueStyle);
            label->setObjectName(QStringLiteral("vm.dataWarnLabel"));
            actions.push_back(label);
            columns = {leaf(QStringLiteral("Статус")), leaf(QStringLiteral("Водитель"), 2), leaf(QStringLiteral("Транспорт")),
                       leaf(QStringLiteral("Брутто")), leaf(QStringLiteral("Тара")), leaf(QStringLiteral("Нетто")),
                       leaf(QStringLiteral("Номенклатура"), 2)};
            const auto refresh = [trips, ids, idsCard, label](bool loading) {
                const bool shown = !loading && trips->hreestr().has_value();
                ids->setText(trips->idsText());
                label->setText(trips->label());
                idsCard->setVisible(shown);
                label->setVisible(shown);
            };
            m_subscriptions.push_back(c.isLoading.subscribe(refresh));
            refresh(c.isLoading.value());
        }
        QWidget *body = dataWarnBody(c, services, std::move(columns), m_subscriptions);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ModalWrapper({.title = title,
                                            .child = body,
                                            .actions = std::move(actions),
                                            .closeRoute = std::move(close),
                                            .services = &services}));
    }

private:
    std::vector<Subscription> m_subscriptions;
};

template <typename Controller, bool withArgs>
PageBinding dataWarnBinding()
{
    return PageBinding{.makeController = [](const RouteContext &context) -> std::unique_ptr<PageController> {
                           if constexpr (withArgs)
                               return std::make_unique<Controller>(DataWarnPageLinks::of(context), context.args);
                           else
                               return std::make_unique<Controller>(DataWarnPageLinks::of(context));
                       },
                       .makeView = [](PageController *controller, const RouteContext &context) -> QWidget * {
                           Navigator *navigator = &context.navigator;
                           return new DataWarnPage(*static_cast<Controller *>(controller), context.services,
                                                   [navigator] { navigator->pop(); });
                       }};
}

} // namespace

void registerDataWarnPages(PageRegistry &pages)
{
    pages.add(route::dataWarnHreestrList, dataWarnBinding<DataWarnHreestrListPageController, false>());
    pages.add(route::dataWarnHreestrReisList, dataWarnBinding<DataWarnHreestrReisListPageController, true>());
}

} // namespace vm
