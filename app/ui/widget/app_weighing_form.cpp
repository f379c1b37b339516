/*
 * Lays out the weight rows of a weighing page and ties them to a logic object that holds the
 * texts. Typed text passes an input formatter and then goes into the logic's observables, while
 * texts set by the program come back to the fields through subscriptions. Scale buttons ask the
 * logic for a reading, and a failed one returns as text in a single notice label. That label is
 * shared by both weights and is moved under the row last typed in or weighed.
 */
#include "ui/widget/app_weighing_form.h"

#include "domain/store/settings/settings_store.h"
#include "domain/store/weighing/weighing_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/widget/styled_label.h"
#include "utils/clock.h"
#include "utils/services.h"
#include "vorn_widgets/widgets/app_button.h"
#include "vorn_widgets/widgets/app_content.h"
#include "vorn_widgets/widgets/app_text_field.h"

#include <QScrollArea>
#include <QTimer>


namespace vm {

namespace {

// Weights as typed: ten characters at most, a comma reads as a point, and
// within the scale's range (the logic says why one beyond is refused).
class WeightInput final : public vw::TextInputFormatter {
public:
    explicit WeightInput(std::function<bool(const QString &)> accept) : m_accept(std::move(accept)) {}
    // The range check runs first, so its callback is called even when the length check then
    // refuses the edit. Length is counted on the text before filtering: "12345678901" has 11
    // characters and the old value stays.
    vw::EditingValue formatEditUpdate(const vw::EditingValue &oldValue, const vw::EditingValue &newValue) override
    {
        const QString cleaned = WeighingFormLogic::filterInput(newValue.text);
        if (!m_accept(cleaned))
            return oldValue;
        QString plain = newValue.text;
        plain.replace(QLatin1Char(','), QLatin1Char('.'));
        if (newValue.text.size() > 10 && plain.size() > 10)
            return oldValue;   // the eleventh character is refused
        // Text that filtering left alone keeps the caret where the user has it; changed text puts
        // the caret at the end.
        if (cleaned == newValue.text)
            return newValue;
        return vw::EditingValue::caretAtEnd(cleaned);
    }

private:
    std::function<bool(const QString &)> m_accept;
};

// A notice shown on a page that scrolls is brought whole into view once the
// page has laid it out: the weigher reads it beside the weight, unscrolled.
void bringIntoView(QWidget *notice)
{
    // The zero timer waits for the event loop, when the label has its new size. With the notice as
    // context, the call is dropped if the notice is deleted first.
    QTimer::singleShot(0, notice, [notice] {
        // Only the nearest enclosing scroll area is moved; without one nothing happens.
        for (QWidget *up = notice->parentWidget(); up; up = up->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(up)) {
                area->ensureWidgetVisible(notice, 0, 8);
                return;
            }
        }
    });
}

const Clock &systemClock()
{
    // Static, so the reference handed to the logic stays valid after the constructor returns.
    static SystemClock clock;
    return clock;
}

} // namespace

AppWeighingForm::AppWeighingForm(WeighingFormSetup setup, Services &services, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup))
{
    WeighingStore &store = services.get<WeighingStore>();
    const Clock *clock = services.find<Clock>();
    // The callbacks below keep this pointer, so the store must outlive the form.
    WeighingStore *storePtr = &store;
    m_logic = std::make_unique<WeighingFormLogic>(m_setup.values, store.weightStream(),
                                                  [storePtr] { return storePtr->getWeightRequest(); },
                                                  clock ? *clock : systemClock());
    // Turns the store's last exception into a notice text. The store's own message wins, then the
    // localized text of a known failure kind, then the exception's what(). With no exception the
    // result is empty.
    m_logic->watchScale(store.statusStream(), [storePtr]() -> WeighingFormLogic::ScaleFailure {
        const std::exception_ptr e = storePtr->lastException();
        if (!e)
            return {};
        const bool refused = storePtr->isRefusedReading(e);
        if (QString own = storePtr->failureMessage(e); !own.isEmpty())
            return {own, refused};
        if (const std::optional<WeighingFailureKind> kind = storePtr->failureKindOf(e))
            return {l10n::text(l10n::weighingErrorKey(indexOf(*kind)))};
        // An exception_ptr gives access to its exception only by rethrowing it. One not derived
        // from std::exception falls through to the empty result.
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &x) {
            return {QString::fromUtf8(x.what()), refused};
        } catch (...) {
        }
        return {};
    });
    const SettingsStore *settings = services.find<SettingsStore>();
    const bool digital = settings && settings->weighing().platform == WeighingPlatform::digital;
    // Typing is limited only on a digital platform, where the page must allow it; any other
    // platform, or no settings store, leaves it open.
    const bool manual = digital ? m_setup.manualInput : true;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Builds one weight row and returns its field. It captures locals by reference and so may run
    // only inside this constructor, whereas the callbacks it creates hold just the form and the
    // isBrutto flag.
    const auto weightRow = [&](QStringView key, vw::Icon icon, bool enabled, bool required,
                               const std::optional<QString> &helper, Obs<QString> &text, bool isBrutto) {
        auto *field = new vw::AppTextField(vw::TextFieldSetup{
            .enabled = enabled,
            .flex = 1,
            .helper = helper.value_or(QString()),
            // The field follows the page's text as a controller would: an
            // empty one is given as no initial value, so that a required
            // weight is marked at once rather than after its first change.
            .initialValue = text.value().isEmpty() ? std::nullopt : std::optional<QString>(text.value()),
            .inputFormatters = {std::make_shared<WeightInput>([this, isBrutto](const QString &t) {
                // The notice is moved before the check, so that a refusal is shown under the row
                // being typed in.
                placeFailureUnder(isBrutto);
                return m_logic->acceptTyped(t);
            })},
            .onChanged = [this, isBrutto](const QString &t) {
                // The typed text is the field's text now, so a later program
                // text equal to the old one still reaches the field.
                if (isBrutto) {
                    m_logic->bruttoText.set(t);
                    m_logic->onBruttoTextChanged(t);
                } else {
                    m_logic->taraText.set(t);
                    m_logic->onTaraTextChanged(t);
                }
            },
            .readOnly = !(enabled && manual),
            .required = required && enabled});
        field->setObjectName(isBrutto ? QStringLiteral("vm.bruttoField") : QStringLiteral("vm.taraField"));
        m_subscriptions.push_back(text.subscribe([field](const QString &t) { field->setText(t); }));
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(field, 1);
        if (digital) {
            // The button keeps its action: a page that later allows weighing
            // (a draft put to work) only switches it on.
            auto *scale = new vw::AppButton(vw::ButtonSetup{.onPressed = [this, isBrutto] {
                                                                // Moved before the request for the same reason: a
                                                                // failure may be reported while the request runs.
                                                                placeFailureUnder(isBrutto);
                                                                if (isBrutto)
                                                                    m_logic->requestBrutto();
                                                                else
                                                                    m_logic->requestTara();
                                                            },
                                                            .isMaxDence = true,
                                                            .prefixIcon = vw::Icon::Refresh,
                                                            .textButton = true});
            scale->setActionEnabled(enabled);
            // setWeighingEnabled finds the buttons by these names, so both places must change
            // together.
            scale->setObjectName(isBrutto ? QStringLiteral("vm.bruttoScale") : QStringLiteral("vm.taraScale"));
            rowLayout->addWidget(scale);
        }
        auto *content = new vw::AppContent(vw::ContentSetup{.title = l10n::text(key) + m_setup.labelSuffix,
                                                           .icon = icon,
                                                           .content = row,
                                                           .mainAxisSize = vw::MainAxisSize::Max});
        // The whole content block is the column's item, so it, not the inner row, is kept as the
        // anchor for the notice.
        column->addWidget(content);
        (isBrutto ? m_bruttoRow : m_taraRow) = content;
        return field;
    };
    // Without the gross row m_brutto and m_bruttoRow stay null, which the methods below check for.
    // The tare row is always built.
    if (m_setup.showBrutto) {
        m_brutto = weightRow(l10n::key::browserPage_weightCardBruttoLabel, vw::Icon::Cart, m_setup.bruttoEnabled,
                             m_setup.bruttoRequired, m_setup.bruttoHelper, m_logic->bruttoText, true);
    }
    m_tara = weightRow(l10n::key::browserPage_weightCardTaraLabel, vw::Icon::CartOutlined, m_setup.taraEnabled,
                       m_setup.taraRequired, m_setup.taraHelper, m_logic->taraText, false);
    if (m_setup.showNetto) {
        auto *netto = new vw::AppTextFieldContent(l10n::text(l10n::key::browserPage_weightCardNettoLabel) + m_setup.labelSuffix,
                                                  {.enabled = false,
                                                   .helper = m_setup.nettoHelper.value_or(QString()),
                                                   .initialValue = m_logic->nettoText.value(),
                                                   .readOnly = true});
        netto->field()->setObjectName(QStringLiteral("vm.nettoField"));
        m_subscriptions.push_back(m_logic->nettoText.subscribe([netto](const QString &t) { netto->field()->setText(t); }));
        column->addWidget(netto);
        m_netto = netto->field();
    }
    // Under the weight whose scale button was pressed or that was typed, a
    // weight that cannot come or is refused is said.
    QLabel *failure = styledLabel(QString(), badStyle, true);
    failure->setObjectName(QStringLiteral("vm.scaleFailure"));
    failure->setWordWrap(true);
    failure->setVisible(false);
    m_failure = failure;
    column->addWidget(failure);
    // Needs the rows and the label already in the column. It gives the notice its first place
    // before the subscription can fill it.
    placeFailureUnder(m_logic->isBruttoRequested());
    m_subscriptions.push_back(m_logic->scaleFailure.subscribe([failure](const QString &t) {
        failure->setText(t);
        failure->setVisible(!t.isEmpty());
        if (!t.isEmpty())
            bringIntoView(failure);
    }));
    column->addStretch(1);
}

// Without a gross row the notice goes under the tare. If it already stands right below its row,
// nothing is done, which spares a new layout on every keystroke.
void AppWeighingForm::placeFailureUnder(bool brutto)
{
    QWidget *row = brutto && m_bruttoRow ? m_bruttoRow : m_taraRow;
    auto *column = qobject_cast<QBoxLayout *>(layout());
    if (!column || !m_failure || !row || column->indexOf(m_failure) == column->indexOf(row) + 1)
        return;
    // The row's index is read after the removal, because taking the notice out can shift it. With
    // gross 0, notice 1, tare 2 and net 3, removal leaves the tare at 1 and the notice goes in at
    // 2; the old index would have put it at 3, below the net.
    column->removeWidget(m_failure);
    column->insertWidget(column->indexOf(row) + 1, m_failure);
}

// Members are destroyed in reverse order of declaration, so the subscriptions go before the logic
// whose texts they watch.
AppWeighingForm::~AppWeighingForm() = default;

void AppWeighingForm::setWeighingEnabled(bool brutto, bool tara)
{
    if (m_brutto)
        m_brutto->setEnabled(brutto);
    if (m_tara)
        m_tara->setEnabled(tara);
    // The buttons exist only on a digital platform; otherwise the lookup gives null and the step
    // is skipped.
    if (auto *scale = dynamic_cast<vw::AppButton *>(findChild<QWidget *>(QStringLiteral("vm.bruttoScale"))))
        scale->setActionEnabled(brutto);
    if (auto *scale = dynamic_cast<vw::AppButton *>(findChild<QWidget *>(QStringLiteral("vm.taraScale"))))
        scale->setActionEnabled(tara);
}

} // namespace vm
