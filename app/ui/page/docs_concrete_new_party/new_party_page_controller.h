#pragma once

#include "domain/model/docs/small_records.h"
#include "domain/model/reference/agnlist_model.h"
#include "domain/model/reference/fond_model.h"
#include "ui/page/doc_core/page_seams.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

namespace vm {

class SettingsStore;
class WpDocsStore;
class WpStore;

// What the new party page works with: the session store (funds, agents, the
// work point), the document store, the settings (the site) and its seams.
struct NewPartyPageLinks {
    WpStore &session;
    WpDocsStore &docs;
    SettingsStore &settings;
    PageSeams seams;
    Navigator &navigator;

    static NewPartyPageLinks of(const RouteContext &context);
};

// The new party page ("/docs_concrete_new_party"): a lot of one owner and one
// fund received on one date. A save stores it (queued for sending by the
// store) and closes the page with its local id; closing otherwise gives none.
class DocsConcreteNewPartyPageController final : public PageController {
public:
    static inline const QString kNoWorkPoint = QStringLiteral("Не выбрано рабочее место: партию создать нельзя.");

    explicit DocsConcreteNewPartyPageController(NewPartyPageLinks links);
    ~DocsConcreteNewPartyPageController() override;

    ObsList<FondModel> &fondList;
    Obs<std::optional<FondModel>> fond;
    ObsList<AgnlistModel> &agnList;
    Obs<std::optional<AgnlistModel>> agn;
    // The income date as "dd.MM.yyyy".
    Obs<QString> incDateText;
    Obs<bool> saveEnabled{false};

    const DateTime &incDate() const { return m_incDate; }

    void onFondSelected(std::optional<FondModel> value);
    void onAgnSelected(std::optional<AgnlistModel> value);
    // The date picker, a year each way of the current date (at midnight).
    QCoro::Task<> onIncDatePressed();
    // The same from a tap, as a task of this page.
    void onIncDateTap() { m_life.spawn(onIncDatePressed()); }
    // Stores the party and closes the page with its local id; nothing while
    // a save is not allowed, an error message without a work point.
    QCoro::Task<> onSaveTap();

    // The party a save stores, as it stands now (none while not allowed or
    // without a work point).
    std::optional<NewPartyModel> party() const;

    void close() override;

private:
    void saveValidator();
    void updateIncDate();

    NewPartyPageLinks m_links;
    PageLife m_life;
    DateTime m_incDate;
    bool m_saving = false;
};

} // namespace vm
