#pragma once

#include "domain/model/docs/small_records.h"
#include "domain/model/reference/agnlist_model.h"
#include "ui/page/doc_core/page_seams.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

namespace vm {

class SettingsStore;
class WpDocsStore;
class WpStore;

// What the new driver page works with: the session store (agents), the
// document store, the settings (the site) and its seams.
struct NewDriverPageLinks {
    WpStore &session;
    WpDocsStore &docs;
    SettingsStore &settings;
    PageSeams seams;
    Navigator &navigator;

    static NewDriverPageLinks of(const RouteContext &context);
};

// The new driver page ("/docs_concrete_new_driver"): records a driver the
// reference data lacks. A save stores the driver (queued for sending by the
// store) and closes the page with its local id; closing otherwise gives none.
class DocsConcreteNewDriverPageController final : public PageController {
public:
    explicit DocsConcreteNewDriverPageController(NewDriverPageLinks links);
    ~DocsConcreteNewDriverPageController() override;

    ObsList<AgnlistModel> &agnList;
    Obs<std::optional<AgnlistModel>> selectedAgn;
    Obs<bool> signFired{false};
    // The short full name: follows the three names until typed over.
    Obs<QString> fio;
    // licDate as "dd.MM.yyyy", empty while there is none.
    Obs<QString> licDateText;
    Obs<bool> saveEnabled{false};

    const QString &lname() const { return m_lname; }
    const std::optional<DateTime> &licDate() const { return m_licDate; }

    void onLnameChanged(const QString &text);
    void onFnameChanged(const QString &text);
    void onSnameChanged(const QString &text);
    void onFioChanged(const QString &text);
    void onAgnSelected(std::optional<AgnlistModel> agent);
    void onSignFiredChanged(std::optional<bool> value);
    void onKeyNumChanged(const QString &text) { m_keyNum = text; }
    // True when the field is full and the focus moves on to the next one.
    bool onLicSer0Changed(const QString &text);
    bool onLicSer1Changed(const QString &text);
    bool onLicNumChanged(const QString &text);
    // The licence date picker: from 36,500 days back up to now; one at a time.
    QCoro::Task<> onLicDatePressed();
    // The same from a tap, as a task of this page.
    void onLicDateTap() { m_life.spawn(onLicDatePressed()); }
    // The date field gained or lost the focus: arriving there opens the
    // picker, but not again as the focus comes back from a closed picker.
    void onLicDateFocusChanged(bool hasFocus);
    // Stores the driver and closes the page with its local id; nothing while
    // a save is not allowed.
    QCoro::Task<> onSaveTap();

    // "Иванов И.П." from the last, first and middle names.
    static QString shortName(const QString &lname, const QString &fname, const QString &sname);
    // The driver a save stores, as it stands now (none while not allowed).
    std::optional<NewDriverModel> driver() const;

    void close() override;

private:
    void generateFio();
    void saveValidator();

    NewDriverPageLinks m_links;
    PageLife m_life;
    QString m_lname, m_fname, m_sname;
    QString m_prevLname, m_prevFname, m_prevSname;
    QString m_keyNum, m_licSer0, m_licSer1, m_licNum;
    std::optional<DateTime> m_licDate;
    bool m_pickerOpen = false;
    bool m_licDateHadFocus = false;
    bool m_saving = false;
};

} // namespace vm
