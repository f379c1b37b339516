#pragma once

#include "domain/model/docs/small_records.h"
#include "domain/repository/weighing_repository.h"
#include "utils/date_time.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace vm {

class Clock;

// The page's values the weighing form reads and writes; they outlive the form.
struct WeighingFormValues {
    Obs<std::optional<double>> *brutto = nullptr;
    Obs<std::optional<double>> *bruttoAuto = nullptr;
    Obs<std::optional<DateTime>> *bruttoDate = nullptr;
    Obs<std::optional<double>> *tara = nullptr;   // required
    Obs<std::optional<TaraModel>> *taraModel = nullptr;
    Obs<std::optional<double>> *taraAuto = nullptr;   // required
    Obs<std::optional<DateTime>> *taraDate = nullptr;
    Obs<std::optional<double>> *netto = nullptr;
    std::function<void(std::optional<double>)> onTaraWeightChanged;
    std::function<void()> onWeightChanged;
    std::function<void()> onWeighingChanged;
    bool calcNetto = false;
    QString bruttoSuffix;
    QString taraSuffix;
    QString nettoSuffix;
};

// The gross, tare and net arithmetic of the weighing form, without widgets:
// scale requests and readings, typed weights, the tare choice and the net.
// The three field texts are observables the view shows.
class WeighingFormLogic final {
public:
    WeighingFormLogic(WeighingFormValues values, Obs<double> &weightStream,
                      std::function<QCoro::Task<>()> getWeightRequest, const Clock &clock);
    ~WeighingFormLogic();
    WeighingFormLogic(const WeighingFormLogic &) = delete;
    WeighingFormLogic &operator=(const WeighingFormLogic &) = delete;

    Obs<QString> bruttoText;
    Obs<QString> taraText;
    Obs<QString> nettoText;
    // Why the weight asked for did not come ("Весы недоступны: ...") or why
    // a typed one was refused; empty while nothing failed since the last
    // request or typed change.
    Obs<QString> scaleFailure;

    // Why the scale's last request failed, in the operator's words.
    struct ScaleFailure {
        QString why;
        // The scale answered with a weight that was refused: said as it is,
        // not as a scale that is unavailable.
        bool readingRefused = false;
    };
    // A failed reading while a field waits is said through scaleFailure, in
    // the words failure gives for the scale's last failure.
    void watchScale(Obs<WeighingConnectionStatus> &status, std::function<ScaleFailure()> failure);

    // The scale buttons: the next reading goes to that field (the other's wait ends).
    void requestBrutto();
    void requestTara();
    bool isBruttoRequested() const { return m_bruttoRequested; }
    bool isTaraRequested() const { return m_taraRequested; }
    // A form built anew in place of an earlier one takes over the reading the
    // earlier one still waits for: a weight asked of the scale is never lost
    // to a rebuild of the form.
    void takeWaitFrom(WeighingFormLogic &earlier);

    // Whether a typed text (already filtered) may stand: a weight beyond the
    // scale's range does not, and its reason is said through scaleFailure
    // until a typed text is taken again. The same bound refuses a reading.
    bool acceptTyped(const QString &text);
    // A text the user typed (already filtered).
    void onBruttoTextChanged(const QString &text);
    void onTaraTextChanged(const QString &text, bool fromTaraModel = false);

    // The page rebuilt the form: without calcNetto the fields follow its values.
    void followPage();

    // Typed weights: at most 10 characters, a comma reads as a point, nothing
    // but digits and points stays. Parsing is lenient: no number, no value.
    static QString filterInput(const QString &text);
    static std::optional<double> parseWeight(const QString &text);
    // A weight as a field shows it: whole, no decimals.
    static QString wholeText(double value);

private:
    void onReading(double weight);
    void sayFailure(QString text, bool typed = false);
    void computeNetto();
    void onTaraModel();

    WeighingFormValues m_values;
    std::function<QCoro::Task<>()> m_request;
    const Clock &m_clock;
    bool m_bruttoRequested = false;
    bool m_taraRequested = false;
    bool m_typedRefused = false;
    std::optional<double> m_brutto;
    std::optional<double> m_tara;
    std::optional<double> m_lastModelTara;
    Subscription m_weight;
    Subscription m_taraModel;
    Subscription m_status;
    std::function<ScaleFailure()> m_failure;
};

} // namespace vm
