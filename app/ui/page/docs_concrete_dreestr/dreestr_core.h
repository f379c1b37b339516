#pragma once

#include "domain/model/registry/dreestr_model.h"
#include "ui/page/doc_core/doc_send_failure.h"
#include "ui/page/doc_core/page_seams.h"
#include "ui/router/navigator.h"
#include "ui/router/page_life.h"
#include "utils/obs.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

namespace vm {

class WpDocsStore;
class WpStore;
class WpSysStore;

// What a driver registry page works with: the session store (reference
// lists, the user, the work point), the document and numbering stores, the
// seams, and the browser's kept sort key when there is a browser page.
struct DreestrPageLinks {
    WpStore &session;
    WpDocsStore &docs;
    WpSysStore &sys;
    PageSeams seams;
    Navigator &navigator;
    Obs<int> *keptSortColumn = nullptr;

    static DreestrPageLinks of(const RouteContext &context);
};

// The texts of a registry's reference cells, as both registry pages show them.
namespace dreestr_cells {
QString driverName(const WpStore &session, std::optional<qint64> driverId, std::optional<qint64> driverLocalId);
QString regnumb(const WpStore &session, std::optional<qint64> transportId);
QString transportModel(const WpStore &session, std::optional<qint64> transportId);
QString trailerRegnumb(const WpStore &session, std::optional<qint64> trailerId);
QString trailerModel(const WpStore &session, std::optional<qint64> trailerId);
QString materialName(const WpStore &session, std::optional<qint64> materialId);
QString weight(std::optional<double> value);
QString statusLabel(int status);
} // namespace dreestr_cells

// What the driver registry pages share: the stored registry (none for a
// registry not yet made), its ids and error texts, the date and number
// fields, and the administrator's new number. The pages differ in what they
// list and in the reason tag an administrator's save is logged with.
class DreestrPageCore : public PageController {
public:
    ~DreestrPageCore() override;

    static inline const QString kLinkError = QStringLiteral("Ошибка привязки документов!");
    static inline const QString kDocErrorPrefix = QStringLiteral("Ошибка документа: ");

    // Administrator editing is on.
    Obs<bool> isAdminEdit{false};
    // The number and date fields.
    Obs<QString> docNumText;
    Obs<QString> docDateText;
    // An empty text when a link to this registry came back with an error.
    Obs<std::optional<QString>> modSetDreestrError;
    // Why the registry's send did not reach the server, while it waits.
    Obs<std::optional<QString>> &sendError = m_sendFailure.text;
    vw::AppTableController table;

    bool isAdmin() const { return m_isAdmin; }
    const std::optional<DreestrModel> &registry() const { return m_doc; }
    // The registry's error; "." counts as none.
    std::optional<QString> docError() const;
    // "Srv: 5 Local: 7" (the server part only with a server id); empty without a local id.
    QString idsText() const;
    std::optional<qint64> newDocNum() const { return m_newDocNum; }
    const DateTime &docDate() const { return m_docDate; }

    // Asks whether to generate a new number; on accept the next free one shows.
    QCoro::Task<> onDocNumPressed();
    void onDocNumTap() { m_life.spawn(onDocNumPressed()); }
    // Refused with the lock message for a registry with a lock date.
    QCoro::Task<> onAdminEditPressed();
    void onAdminEdit() { m_life.spawn(onAdminEditPressed()); }
    // Stores the new number, when one was generated, and ends the editing.
    QCoro::Task<> onAdminSavePressed();
    void onAdminSave() { m_life.spawn(onAdminSavePressed()); }

    void close() override;

    static inline const QString kNewNumberTitle = QStringLiteral("Редактирование");
    static inline const QString kNewNumberQuestion = QStringLiteral("Сгенерировать новый номер документа?");
    static inline const QString kNewNumberWarning =
        QStringLiteral("На сервере будет необходимо установить новый номер в ручную!");

protected:
    DreestrPageCore(DreestrPageLinks links, std::optional<DreestrModel> registry, QString adminSaveReason);

    // The user id of the change log: the current user's, -1 without one.
    qint64 userId() const;
    void updateDocDate();
    // The registry's ids, date, number and error (nothing without a registry).
    void takeRegistry();
    // Runs a store call; a failure goes to the exception dialog. False on failure.
    QCoro::Task<bool> report(std::function<void()> call, QString logMessage);

    DreestrPageLinks m_links;
    PageLife m_life;
    std::optional<DreestrModel> m_doc;
    DateTime m_docDate;
    bool m_isAdmin = false;
    std::optional<qint64> m_newDocNum;
    QString m_adminSaveReason;

private:
    DocSendFailure m_sendFailure{m_links.session, IDocumentType::dreestr,
                                 [this] { return m_doc ? std::optional<qint64>(m_doc->id) : std::nullopt; }};
};

} // namespace vm
