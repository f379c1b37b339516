/*
 * Keeps the texts of a weighing form's gross, tare and net fields in step with the page's values,
 * which it reaches through pointers in WeighingFormValues. Weights come from the scale, from
 * typing or from a chosen tare model, and all end in onBruttoTextChanged() or onTaraTextChanged(),
 * which store the value, date it and recompute the net. A scale reading fills a field only after
 * requestBrutto() or requestTara() has marked it as waiting. m_brutto and m_tara hold the last
 * known weights, against which a change is detected.
 */
#include "ui/widget/weighing_form_logic.h"

#include "utils/clock.h"
#include "utils/ascii_digit.h"
#include "utils/number_text.h"
#include "utils/weight_range.h"
#include "utils/zone/unhandled_error.h"

#include <cmath>

namespace vm {

namespace {

// The function is taken by value so that it lives in the coroutine's frame until the request ends.
// Callers drop the task, so a failure has to be caught here.
QCoro::Task<> sendRequest(std::function<QCoro::Task<>()> request)
{
    try {
        co_await request();
    } catch (...) {
        // The form handles nothing itself: the failure goes to the log.
        reportUnhandledError(std::current_exception());
    }
}

} // namespace

WeighingFormLogic::WeighingFormLogic(WeighingFormValues values, Obs<double> &weightStream,
                                     std::function<QCoro::Task<>()> getWeightRequest, const Clock &clock)
    : m_values(std::move(values)), m_request(std::move(getWeightRequest)), m_clock(clock)
{
    // Tare and automatic tare are dereferenced later without a check; the other pointers may be
    // null.
    if (!m_values.tara || !m_values.taraAuto)
        throw std::invalid_argument("the weighing form needs the page's tare and automatic tare");
    // This net stays only when calcNetto is off; otherwise computeNetto() below replaces it.
    if (m_values.netto && m_values.netto->value())
        nettoText.set(wholeText(*m_values.netto->value()) + m_values.nettoSuffix);
    m_weight = weightStream.subscribe([this](double weight) { onReading(weight); });
    if (m_values.taraModel)
        m_taraModel = m_values.taraModel->subscribe([this](const std::optional<TaraModel> &) { onTaraModel(); });
    m_brutto = m_values.brutto ? m_values.brutto->value() : std::nullopt;
    m_tara = m_values.tara->value();
    bruttoText.set(m_brutto ? wholeText(*m_brutto) + m_values.bruttoSuffix : QString());
    taraText.set(m_tara ? wholeText(*m_tara) + m_values.taraSuffix : QString());
    computeNetto();
}

WeighingFormLogic::~WeighingFormLogic() = default;

QString WeighingFormLogic::filterInput(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char(','))
            c = QLatin1Char('.');
        if (isAsciiDigit(c) || c == QLatin1Char('.'))
            out.append(c);
    }
    // The cut comes after the filtering, so dropped characters do not count: "12,5 kg" becomes
    // "12.5". Repeated points are kept.
    return out.left(10);
}

std::optional<double> WeighingFormLogic::parseWeight(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return parseReal(text);
}

QString WeighingFormLogic::wholeText(double value)
{
    // Halves round away from zero: 12.5 gives "13".
    return QString::number(qint64(std::llround(value)));
}

void WeighingFormLogic::watchScale(Obs<WeighingConnectionStatus> &status, std::function<ScaleFailure()> failure)
{
    m_failure = std::move(failure);
    m_status = status.subscribe([this](const WeighingConnectionStatus &s) {
        if (s.status == ConnectionStatus::connected) {
            // A connected scale takes back its own failure, not a typed weight's refusal.
            if (!m_typedRefused)
                scaleFailure.set(QString());
            return;
        }
        // A lost connection matters only to someone waiting for a weight.
        if (!m_bruttoRequested && !m_taraRequested)
            return;
        const ScaleFailure failure = m_failure ? m_failure() : ScaleFailure{};
        // A refused reading explains itself, so its reason is shown without the words about an
        // unavailable scale.
        if (failure.readingRefused && !failure.why.isEmpty()) {
            sayFailure(failure.why);
            return;
        }
        sayFailure(QStringLiteral("Весы недоступны")
                   + (failure.why.isEmpty() ? QString() : QStringLiteral(": ") + failure.why));
    });
}

void WeighingFormLogic::sayFailure(QString text, bool typed)
{
    // Remembers whose message is showing, so that a reconnecting scale does not wipe out a typed
    // weight's refusal. Clearing the text always clears the mark.
    m_typedRefused = typed && !text.isEmpty();
    scaleFailure.set(std::move(text));
}

bool WeighingFormLogic::acceptTyped(const QString &text)
{
    const std::optional<double> value = parseWeight(text);
    // Text that yields no number passes here; only a parsed weight can be out of range.
    if (value && !isWeightInRange(*value)) {
        sayFailure(typedWeightRefusal(*value), true);
        return false;
    }
    // An accepted weight takes back an earlier typed refusal but leaves a scale's failure
    // standing.
    if (m_typedRefused)
        sayFailure(QString());
    return true;
}

void WeighingFormLogic::requestBrutto()
{
    sayFailure(QString());
    // The wait is marked before the request starts, so a reading that arrives during it is not
    // missed. Only one field waits after a request.
    m_bruttoRequested = true;
    m_taraRequested = false;
    sendRequest(m_request);
}

void WeighingFormLogic::requestTara()
{
    sayFailure(QString());
    m_taraRequested = true;
    m_bruttoRequested = false;
    sendRequest(m_request);
}

void WeighingFormLogic::takeWaitFrom(WeighingFormLogic &earlier)
{
    // Waits are merged, not replaced: if this form waits for the gross and the earlier one for the
    // tare, the next reading fills both. The earlier form is then cleared so that it does not take
    // the reading too.
    m_bruttoRequested = m_bruttoRequested || earlier.m_bruttoRequested;
    m_taraRequested = m_taraRequested || earlier.m_taraRequested;
    earlier.m_bruttoRequested = false;
    earlier.m_taraRequested = false;
}

void WeighingFormLogic::onReading(double weight)
{
    if (m_bruttoRequested || m_taraRequested)
        sayFailure(QString());
    if (m_bruttoRequested) {
        bruttoText.set(wholeText(weight) + m_values.bruttoSuffix);
        // A zero is shown in the field but does not overwrite the automatic weight.
        if (weight != 0 && m_values.bruttoAuto)
            m_values.bruttoAuto->set(weight);
        // Lowered before the change is passed on, so that a new request made from a callback is
        // not cancelled here.
        m_bruttoRequested = false;
        // The rounded text is what gets parsed and stored: a reading of 1234.6 is kept as such in
        // the automatic weight, but the gross becomes 1235.
        onBruttoTextChanged(wholeText(weight));
    }
    if (m_taraRequested) {
        taraText.set(wholeText(weight) + m_values.taraSuffix);
        if (weight != 0)
            m_values.taraAuto->set(weight);
        m_taraRequested = false;
        onTaraTextChanged(wholeText(weight));
    }
    if (m_values.onWeighingChanged)
        m_values.onWeighingChanged();
}

void WeighingFormLogic::onBruttoTextChanged(const QString &text)
{
    // The date is renewed even if the weight stays the same, and an empty text removes it.
    if (m_values.bruttoDate)
        m_values.bruttoDate->set(text.isEmpty() ? std::nullopt : std::optional<DateTime>(m_clock.now()));
    const std::optional<double> value = parseWeight(text);
    const std::optional<double> previous = m_brutto;
    if (m_values.brutto) {
        m_brutto = value;
        m_values.brutto->set(value);
    }
    if (value != previous) {
        computeNetto();
        if (m_values.onWeightChanged)
            m_values.onWeightChanged();
    }
}

void WeighingFormLogic::onTaraTextChanged(const QString &text, bool fromTaraModel)
{
    if (m_values.taraDate)
        m_values.taraDate->set(text.isEmpty() ? std::nullopt : std::optional<DateTime>(m_clock.now()));
    const std::optional<double> value = parseWeight(text);
    const std::optional<double> previous = m_tara;
    m_tara = value;
    m_values.tara->set(value);
    if (value == previous)
        return;
    computeNetto();
    if (m_values.onWeightChanged)
        m_values.onWeightChanged();
    // The weight came from the chosen model, so the choice must not be dropped on account of it.
    if (fromTaraModel)
        return;
    std::optional<double> chosen;
    if (m_values.taraModel && m_values.taraModel->value())
        chosen = m_values.taraModel->value()->wVal;
    // Typing exactly the chosen model's weight keeps the choice.
    if (chosen == value)
        return;
    // With 500 chosen and 520 typed, the page's handler receives 520; without a handler the choice
    // is cleared, which leads back into onTaraModel().
    if (m_values.onTaraWeightChanged)
        m_values.onTaraWeightChanged(value);
    else if (m_values.taraModel)
        m_values.taraModel->set(std::nullopt);
}

void WeighingFormLogic::onTaraModel()
{
    // A typed tare after the last choice stays when the choice is dropped.
    if (!m_values.taraModel->value() && m_lastModelTara != m_tara)
        return;
    // The tare is read from the page's value, not from the model, so it is the value held there at
    // the moment of the choice that counts.
    const std::optional<double> tara = m_values.tara->value();
    taraText.setForced(tara ? wholeText(*tara) + m_values.taraSuffix : QString());
    // Remembered to tell a typed tare from a chosen one: after 500 was chosen and 520 typed, the
    // two differ, and dropping the choice leaves 520 alone.
    m_lastModelTara = tara;
    onTaraTextChanged(tara ? wholeText(*tara) : QString(), true);
}

void WeighingFormLogic::computeNetto()
{
    if (!m_values.calcNetto)
        return;
    if (m_brutto && m_tara) {
        // The stored net keeps two decimals while the text is whole: 1500.126 less 500 is stored
        // as 1000.13 and shown as 1000.
        const double netto = std::round((*m_brutto - *m_tara) * 100.0) / 100.0;
        if (m_values.netto)
            m_values.netto->set(netto);
        nettoText.set(wholeText(netto) + m_values.nettoSuffix);
    } else {
        // Without both weights there is no net, so an earlier one is removed.
        if (m_values.netto)
            m_values.netto->set(std::nullopt);
        nettoText.set(QString());
    }
}

void WeighingFormLogic::followPage()
{
    // When the form computes the net itself, its texts already follow its own changes. Otherwise
    // only the texts are renewed from the page; m_brutto and m_tara stay as they are.
    if (m_values.calcNetto)
        return;
    if (m_values.brutto && m_values.brutto->value())
        bruttoText.set(wholeText(*m_values.brutto->value()) + m_values.bruttoSuffix);
    if (m_values.tara->value())
        taraText.set(wholeText(*m_values.tara->value()) + m_values.taraSuffix);
    const std::optional<double> netto = m_values.netto ? m_values.netto->value() : std::nullopt;
    nettoText.set(netto ? wholeText(*netto) + m_values.nettoSuffix : QString());
}

} // namespace vm
