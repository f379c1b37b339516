#pragma once
// The document change log page ("/doc_change_log"): one row per entry of
// the local change log, newest first, each opening into the entry view;
// from a row the document's own page opens read-only. Opened from a
// document, the table starts filtered to that document.

#include "domain/enums/i_document_type.h"
#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/mod/mod_introduce_model.h"
#include "domain/model/reference/zsk_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "domain/model/sys/doc_change_model.h"
#include "ui/router/navigator.h"
#include "utils/obs.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace vm {

class SettingsStore;
class WpDocsStore;
class WpStore;
class WpSysStore;

// The kind labels the table offers as filter values, in their order.
const std::vector<int> &docChangeFilterKinds();
// "browserPage_type_<kind>" in the interface language.
QString docKindLabel(int kind);

// A harvest registry is locked the journals' way: its shift date on or
// before the end of the site's harvest lock day.
bool isHreestrLocked(const std::optional<HreestrModel> &reestr, const std::optional<ZskModel> &zsk);
// A document as the lists show it before it is handed to its page: posted
// while its posting record posts or is not yet sent, and the site's lock date
// of its kind when it falls on or before the lock day (a trip also when its
// registry is locked). Nothing is written back.
HreestrReisModel tripForPage(bool registryLocked, HreestrReisModel trip, const std::optional<ModIntroduceModel> &introduce,
                             const std::optional<ZskModel> &zsk);
InmoveModel inmoveForPage(InmoveModel doc, const std::optional<ModIntroduceModel> &introduce,
                          const std::optional<ZskModel> &zsk);
ProdIncomeModel prodIncomeForPage(ProdIncomeModel doc, const std::optional<ModIntroduceModel> &introduce,
                                  const std::optional<ZskModel> &zsk);

class DocChangeLogPageController final : public PageController {
public:
    DocChangeLogPageController(Services &services, Navigator &navigator, const RouteArgs &args);
    ~DocChangeLogPageController() override;

    bool openedFromDoc() const { return m_openedFromDoc; }
    // 1: the time column, newest first; -1 oldest first.
    Obs<int> sortColumn{1};
    const std::vector<DocChangeModel> &entries() const { return m_entries; }
    vw::AppTableController &tableController() { return m_table; }

    void onSortTap(int column);
    vw::TableRow getTableRow(const DocChangeModel &entry, int number) const;
    // Whether a row offers "Перейти к документу".
    bool offersGoToDoc(const DocChangeModel &entry) const;
    // Opens the entry's document page read-only; completes when it closes.
    QCoro::Task<> goToDoc(DocChangeModel entry);

    // Set by the view; tests set their own.
    std::function<QWidget *(const DocChangeModel &)> expansionBuilder;
    std::function<QCoro::Task<>(QString)> attention;
    void refreshRows(bool goToFirstPage);

    WpStore *wpStore() const { return m_store; }
    WpSysStore *sysStore() const { return m_sys; }

private:
    void refresh();
    void sort();
    QCoro::Task<> say(QString text);
    QCoro::Task<> open(QString route, RouteArgs args);

    Navigator &m_navigator;
    WpStore *m_store;
    WpDocsStore *m_docs;
    SettingsStore *m_settings;
    WpSysStore *m_sys;
    bool m_openedFromDoc = false;
    std::vector<DocChangeModel> m_entries;
    std::vector<int> m_numbers;
    vw::AppTableController m_table;
};

// The table's columns (the filter identifiers 1 to 5 and the sort header).
std::vector<vw::TableColumn> docChangeLogColumns(DocChangeLogPageController &controller);

void registerDocChangeLogPage(PageRegistry &pages);

} // namespace vm
