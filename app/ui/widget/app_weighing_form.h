#pragma once

#include "ui/widget/weighing_form_logic.h"

#include <QWidget>

#include <memory>

namespace vm {

class Services;

struct WeighingFormSetup {
    QString labelSuffix;   // " (кг)"
    bool showBrutto = true;
    bool bruttoEnabled = true;
    bool bruttoRequired = false;
    bool taraEnabled = true;
    bool taraRequired = false;
    bool showNetto = true;
    std::optional<QString> bruttoHelper;
    std::optional<QString> taraHelper;
    std::optional<QString> nettoHelper;
    bool manualInput = false;   // typing allowed on a digital platform
    WeighingFormValues values;
};

// The gross, tare and net block of every weighing page. It reads and writes
// the page's observables; the scale comes through the weighing store, the
// platform kind through the settings store, both from the container.
class AppWeighingForm final : public QWidget {
public:
    AppWeighingForm(WeighingFormSetup setup, Services &services, QWidget *parent = nullptr);
    ~AppWeighingForm() override;

    WeighingFormLogic &logic() { return *m_logic; }
    QWidget *bruttoField() const { return m_brutto; }
    QWidget *taraField() const { return m_tara; }
    QWidget *nettoField() const { return m_netto; }
    // Whether the gross and the tare may be weighed now: their fields and scale buttons.
    void setWeighingEnabled(bool brutto, bool tara);

private:
    // The reason of a refused or missing weight goes under that weight's row.
    void placeFailureUnder(bool brutto);

    WeighingFormSetup m_setup;
    std::unique_ptr<WeighingFormLogic> m_logic;
    QWidget *m_brutto = nullptr;
    QWidget *m_tara = nullptr;
    QWidget *m_netto = nullptr;
    QWidget *m_bruttoRow = nullptr;
    QWidget *m_taraRow = nullptr;
    QWidget *m_failure = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace vm
