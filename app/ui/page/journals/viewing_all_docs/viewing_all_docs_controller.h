#pragma once
// All documents that carry a weight and a stock posting (trips, internal
// movements, production receipts, shipments of this site) in one table with
// their sending and posting state; or, for the welcome screen, only those
// whose posting is missing, undone or failed.

#include "domain/model/docs/doc_preview_model.h"
#include "ui/page/journals/journal/journal_core.h"
#include "ui/page/journals/journal/journal_session.h"
#include "ui/router/page_life.h"
#include "ui/router/routes.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class WpDocsStore;

struct AllDocsLinks {
    JournalSession session;
    std::shared_ptr<WpDocsStore> docs;
    journal::JournalDialogs dialogs;
    journal::PageOpener openRoute;
    std::function<QCoro::Task<bool>()> shortSend;
    bool wrongAccountingOnly = false;
};

class ViewingAllDocsController final {
public:
    explicit ViewingAllDocsController(AllDocsLinks links);
    ~ViewingAllDocsController();
    ViewingAllDocsController(const ViewingAllDocsController &) = delete;
    ViewingAllDocsController &operator=(const ViewingAllDocsController &) = delete;
    // The list goes: nothing of it runs after an await any more.
    void close() { m_life.end(); }

    // "Неверный учёт": posted but failed to send, never posted, posting undone
    // on the server, or not posted and failed to send; and a document not
    // sent that waits for a download to tell whether the server took it.
    static std::shared_ptr<vw::FilterExpression> wrongAccountingFilterExpression();
    // The most shipments the welcome screen's attention list takes.
    static constexpr qint64 kWrongShipmentsLimit = 10;

    void refresh(std::optional<bool> goToFirstPage = std::nullopt);
    // The preview of one document as the list shows it; none when it cannot be
    // shown (a trip without its registry).
    std::optional<DocPreviewModel> preview(const AnyDocModel &doc) const;
    vw::TableRow getTableRow(const DocPreviewModel &p, int position) const;
    std::vector<vw::TableColumn> columns() const;
    bool removeabilityPredicate(const DocPreviewModel &p) const;

    void onNumbOrIdsSwitchTap(int value);
    void onDisplayingTableColumnsChanged();
    QCoro::Task<> onRowTap(DocPreviewModel p, int position);
    QCoro::Task<> onRowRemoveTap(DocPreviewModel p, int position);
    void reloadRow(const DocPreviewModel &p, int position);

    vw::AppTableController tableController;
    Obs<int> showIds{0};
    Obs<bool> guidShown{false};
    Obs<std::optional<QString>> actionError;
    const std::vector<DocPreviewModel> &previews() const { return m_previews; }
    bool wrongAccountingOnly() const { return m_links.wrongAccountingOnly; }

private:
    QString numberText(const DocPreviewModel &p) const;
    void showRows(std::optional<bool> goToFirstPage);
    QCoro::Task<> openRow(DocPreviewModel p, int position);
    QCoro::Task<> removeRow(DocPreviewModel p, int position);

    AllDocsLinks m_links;
    std::vector<DocPreviewModel> m_previews;
    PageLife m_life;
};

} // namespace vm
