#pragma once

#include "domain/model/reference/work_shift_model.h"
#include "domain/model/registry/hreestr_model.h"
#include "domain/model/registry/hreestr_reis_model.h"
#include "ui/page/doc_core/page_seams.h"
#include "ui/page/journals/docs_hreestr_list/harvest_registry_lists.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace vm {

class DocsHreestrController;
class WpDocsStore;
class WpStore;

struct DataWarnPageLinks {
    WpStore &session;
    WpDocsStore &docs;
    PageSeams seams;
    Navigator &navigator;

    static DataWarnPageLinks of(const RouteContext &context);
};

// A weighed trip (one with a net weight) needs looking at when one of its
// tickets has no calculated weight: its weight was not spread over them.
bool dataWarnTripNeedsCheck(WpDocsStore &docs, const HreestrReisModel &trip);

// What both verification lists share: the search at start and after every
// page opened from a row, and a failed search reported, the last list kept.
// The found records are shown by the harvest journal's own lists.
class DataWarnPageCore : public PageController {
public:
    ~DataWarnPageCore() override;

    Obs<bool> isLoading{true};
    Obs<QList<qint64>> warnIdList;

    void start() override { loading(); }
    void loading();
    void close() override;

protected:
    explicit DataWarnPageCore(DataWarnPageLinks links);
    // The ids found; then the list is shown with them.
    virtual QList<qint64> search() = 0;
    virtual void showFound(const QList<qint64> &ids) = 0;
    // The session's lists and the document store as the journal's lists reach them.
    JournalSession journalSession() const;
    std::shared_ptr<WpDocsStore> docsStore() const;

    DataWarnPageLinks m_links;
    PageLife m_life;
};

// "/data_warn_hreestr_list": every harvest registry with a trip to check.
class DataWarnHreestrListPageController final : public DataWarnPageCore {
public:
    explicit DataWarnHreestrListPageController(DataWarnPageLinks links);
    ~DataWarnHreestrListPageController() override;

    // The harvest registry list showing only the registries found.
    DocsHreestrListController &list() { return *m_list; }
    // Opens the trips list of the registry; searches again when it closes.
    QCoro::Task<> onRowPressed(HreestrModel registry);

private:
    QList<qint64> search() override;
    void showFound(const QList<qint64> &ids) override;

    std::unique_ptr<DocsHreestrListController> m_list;
};

// "/data_warn_hreestr_reis_list": the trips to check of one registry.
class DataWarnHreestrReisListPageController final : public DataWarnPageCore {
public:
    static inline const QString kNoRegistry = QStringLiteral("Реестр прихода урожая не найден.");

    DataWarnHreestrReisListPageController(DataWarnPageLinks links, const RouteArgs &args);
    ~DataWarnHreestrReisListPageController() override;

    qint64 parentId() const { return m_parentId; }
    const std::optional<HreestrModel> &hreestr() const { return m_hreestr; }
    const std::optional<WorkShiftModel> &workShift() const { return m_workShift; }
    const std::vector<HreestrReisModel> &trips() const { return m_found; }
    // "№ 12, смена № 2 за 09.05.2024".
    QString label() const;
    // "Srv: 5 Local: 7".
    QString idsText() const;
    // The trip journal of the registry showing only the trips found; none
    // before the registry was read.
    DocsHreestrController *journal() const { return m_journal.get(); }
    QCoro::Task<> onRowPressed(HreestrReisModel trip);

private:
    QList<qint64> search() override;
    void showFound(const QList<qint64> &ids) override;

    qint64 m_parentId = -1;
    std::optional<HreestrModel> m_hreestr;
    std::optional<WorkShiftModel> m_workShift;
    std::vector<HreestrReisModel> m_found;
    std::unique_ptr<DocsHreestrController> m_journal;
};

// The two lists as pages: a progress bar while searching, then the table.
void registerDataWarnPages(PageRegistry &pages);

} // namespace vm
