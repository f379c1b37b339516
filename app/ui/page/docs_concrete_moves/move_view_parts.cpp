/*
 * Builds the widgets shared by move pages: titled cards, dropdown fields, the vehicle card and the
 * weighing form. The builders take a MovePageBase and hand its pointer to the callbacks, so the
 * page must outlive the widgets made here. In the vehicle card a user's choice goes to the page's
 * handlers, and the page's observables bring the accepted value back into the fields through
 * subscriptions that the caller keeps. The weighing form is bound to the page's values by address
 * instead.
 */
#include "ui/page/docs_concrete_moves/move_view_parts.h"

#include "ui/page/docs_concrete_moves/move_page.h"
#include "ui/widget/app_weighing_form.h"
#include "utils/services.h"
#include "vorn_widgets/theme/app_theme.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_card.h"
#include "vorn_widgets/widgets/app_dropdown.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vm::move_view {

using namespace vw;

QLabel *cardTitle(const QString &text)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// The title row becomes the first child, above the given ones, and its label takes the free width
// so that a header sits at the right edge. A null header leaves the title alone. Pass titleOut
// when the title text has to change later; the label belongs to the card's widgets, so the pointer
// is good no longer than they are.
AppCard *card(const QString &title, std::vector<QWidget *> children, QWidget *header, QLabel **titleOut)
{
    auto *top = new QWidget;
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *titleLabel = cardTitle(title);
    if (titleOut)
        *titleOut = titleLabel;
    row->addWidget(titleLabel, 1);
    if (header)
        row->addWidget(header, 0, Qt::AlignRight);
    children.insert(children.begin(), top);
    return new AppCard(CardSetup{.elevation = 2, .children = std::move(children), .spacing = QMargins(8, 8, 8, 8)});
}

QLabel *readMark()
{
    auto *mark = new QLabel;
    // The icon is rendered once, for the pixel ratio and theme colour in force now; a later theme
    // change does not recolour it.
    mark->setPixmap(iconPixmap(Icon::Check, theme().goodColor(), 18, mark->devicePixelRatioF()));
    mark->setObjectName(QStringLiteral("vm.rfidMark"));
    return mark;
}

DropdownItems techItems(const std::vector<TechModel> &list)
{
    DropdownItems items;
    items.items = variantsOf(list);
    // A variant that holds no TechModel, such as an empty selection, gives an empty label and no
    // subtitle instead of a dereferenced empty optional.
    items.label = [](const QVariant &v) {
        const auto t = modelOf<TechModel>(v);
        return t ? t->regnumb : QString();
    };
    items.subtitle = [](const QVariant &v) -> std::optional<QString> {
        const auto t = modelOf<TechModel>(v);
        if (!t)
            return std::nullopt;
        return t->prodName + QLatin1Char(' ') + t->techModelName;
    };
    items.equals = sameId<TechModel>;
    items.searchSubtitle = false;
    return items;
}

AppDropdownContent *dropdown(const QString &title, DropdownItems items, QVariant value,
                             std::function<void(const QVariant &)> onChanged, bool required, std::vector<QWidget *> suffix,
                             bool clear)
{
    return new AppDropdownContent(title, DropdownSetup{.items = std::move(items),
                                                       .value = std::move(value),
                                                       .onChanged = std::move(onChanged),
                                                       .required = required,
                                                       .showClearButton = clear,
                                                       .suffixActions = std::move(suffix)});
}

// The row is returned without a parent, so the caller must add it to a layout. Equal stretch
// factors share the width evenly between a and b.
QHBoxLayout *pair(QWidget *a, QWidget *b)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return row;
}

void wrapCaption(QWidget *row)
{
    // The search goes through nested children too and takes the first label with this object name;
    // a row without one is left as it is.
    if (auto *caption = row->findChild<QLabel *>(QStringLiteral("vw.caption")))
        caption->setWordWrap(true);
}

// Builds the three fields first, then ties them to the page, then puts them in the card. The lists
// and starting values are read from the page at this moment; only the chosen values are followed
// afterwards.
VehicleCard vehicleCard(MovePageBase &page, std::vector<Subscription> &subscriptions, const VehicleTitles &titles)
{
    MovePageBase *c = &page;
    VehicleCard out;
    auto *transportMark = readMark();
    auto *transport = dropdown(titles.transport, techItems(c->transportList.value()),
                               variantOf(c->vehicles.transport.value()),
                               [c](const QVariant &v) { c->onTransportSelected(modelOf<TechModel>(v)); }, true,
                               {transportMark});
    auto *trailerMark = readMark();
    auto *trailer = dropdown(titles.trailer, techItems(c->trailerList.value()), variantOf(c->vehicles.trailer.value()),
                             [c](const QVariant &v) { c->onTrailerSelected(modelOf<TechModel>(v)); }, false,
                             {trailerMark}, true);
    DropdownItems drivers = items<DriverModel>(c->driverList, [](const DriverModel &d) { return d.driverfio; });
    drivers.subtitle = [c](const QVariant &v) -> std::optional<QString> {
        return c->driverSubtitle(modelOf<DriverModel>(v));
    };
    drivers.find = [c](QString search) -> QCoro::Task<std::vector<QVariant>> {
        // The body has no co_await, so the search is finished when the call returns. If one is
        // added, the lambda object must outlive the suspended task, because c is read from its
        // capture.
        co_return variantsOf(c->onDriverFind(search));
    };
    auto *driverMark = readMark();
    // Built directly because dropdown() has no parameters for notEnabledSuffixActions and tooltip.
    auto *driver = new AppDropdownContent(titles.driver,
                                          {.items = std::move(drivers),
                                           .value = variantOf(c->vehicles.driver.value()),
                                           .onChanged = [c](const QVariant &v) {
                                               c->onDriverSelected(modelOf<DriverModel>(v));
                                           },
                                           .notEnabledSuffixActions = true,
                                           .required = true,
                                           .suffixActions = {driverMark},
                                           .tooltip = true});
    out.transport = transport->dropdown();
    out.trailer = trailer->dropdown();
    out.driver = driver->dropdown();
    const bool rfid = c->rfidEnabled();
    if (rfid) {
        out.rfid = new AppButton(ButtonSetup{.isMaxDence = true,
                                             .onPressedAsync = [c] { return c->onRfidLoadingTap(); },
                                             .prefixIcon = Icon::Refresh,
                                             .textButton = true});
    }
    // Shared ownership keeps the list of mark updates alive after this function returns, since
    // refreshMarks goes on using it.
    auto shows = std::make_shared<std::vector<std::function<void()>>>();
    const auto follow = [&subscriptions, rfid, shows](AppDropdown *field, QLabel *mark, auto &obs, auto inputType) {
        // The mark needs both conditions: with rfid true and an automatic input type it shows,
        // with another input type or with rfid false it is hidden.
        const auto show = [mark, rfid, inputType] { mark->setVisible(rfid && inputType() == InputType::automatic); };
        shows->push_back(show);
        // The mark is updated together with the value, as the way of input may have changed with
        // it. The input type itself is not subscribed to.
        subscriptions.push_back(obs.subscribe([field, show](const auto &value) {
            field->setValue(variantOf(value));
            show();
        }));
        // Sets the starting visibility without waiting for a first change. The marks were handed
        // to their fields beforehand; a QLabel without a parent would open as a window of its own
        // when made visible.
        show();
    };
    follow(out.transport, transportMark, c->vehicles.transport, [c] { return c->vehicles.transportInputType(); });
    follow(out.trailer, trailerMark, c->vehicles.trailer, [c] { return c->vehicles.trailerInputType(); });
    follow(out.driver, driverMark, c->vehicles.driver, [c] { return c->vehicles.driverInputType(); });
    out.card = card(titles.card, {transport, trailer, driver}, out.rfid);
    // For a change of input type that leaves the value as it was, which the subscriptions would
    // miss. It holds raw label pointers, so it must not be called once the card is destroyed.
    out.refreshMarks = [shows] {
        for (const auto &show : *shows)
            show();
    };
    return out;
}

// The form gets the addresses of the page's weights, dates and tara model rather than copies, so
// both work on the same values. The unit suffix is read from the page while the form is being
// built.
AppWeighingForm *weighingForm(MovePageBase &page, Services &services, bool manualInput)
{
    MovePageBase *c = &page;
    WeighingFormSetup form;
    form.labelSuffix = c->dicmountStr;
    form.bruttoRequired = true;
    form.taraRequired = true;
    form.manualInput = manualInput;
    form.values.brutto = &c->brutto;
    form.values.bruttoAuto = &c->scaleBrutto;
    form.values.bruttoDate = &c->bruttoDate;
    form.values.tara = &c->tara;
    form.values.taraAuto = &c->scaleTara;
    form.values.taraDate = &c->taraDate;
    form.values.taraModel = &c->selectedTara;
    form.values.netto = &c->netto;
    form.values.calcNetto = true;
    form.values.bruttoSuffix = c->dicmountStr;
    form.values.taraSuffix = c->dicmountStr;
    form.values.nettoSuffix = c->dicmountStr;
    form.values.onWeightChanged = [c] { c->onWeightChanged(); };
    // onWeighingChanged returns a task, while this callback returns nothing, so the task is handed
    // to the page's life to run there and the form does not wait for it.
    form.values.onWeighingChanged = [c] { c->life().spawn(c->onWeighingChanged()); };
    form.values.onTaraWeightChanged = [c](std::optional<double> typed) { c->onTaraWeightChanged(typed); };
    return new AppWeighingForm(std::move(form), services);
}

} // namespace vm::move_view
