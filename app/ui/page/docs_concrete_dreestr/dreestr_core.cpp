/*
 * Gives a registry page its stores, its cell texts and the steps around its number, date and
 * administrator's editing. The cell functions look an id up in the session's lists and return an
 * empty text when it is not there. The button handlers are coroutines that await their dialogs and
 * store calls through the page's life guard. A new number is first only held and shown; the
 * administrator's save writes it to the registry.
 */
#include "ui/page/docs_concrete_dreestr/dreestr_core.h"

#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_store/wp_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/l18n/app_localization.h"
#include "ui/page/browser_core/browser_page_controller.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "utils/clock.h"
#include "utils/date_format.h"
#include "utils/number_text.h"
#include "utils/services.h"

namespace vm {

DreestrPageLinks DreestrPageLinks::of(const RouteContext &context)
{
    const Services &s = context.services;
    // The browser controller is optional: without it the sort column pointer is null and must be
    // tested before use. Otherwise it points into the controller, which has to outlive these
    // links.
    BrowserPageController *browser = s.find<BrowserPageController>();
    return DreestrPageLinks{s.get<WpStore>(),          s.get<WpDocsStore>(), s.get<WpSysStore>(),
                            PageSeams::of(context),    context.navigator,
                            browser ? &browser->dreestrInmoveSortColumn : nullptr};
}

namespace dreestr_cells {

namespace {

// Returns a pointer into the list itself, or null for no id or an unknown one. It holds only while
// the list is unchanged, so the callers copy the text out at once.
template <typename List>
const auto *dreestrFindById(const List &list, std::optional<qint64> id)
{
    using Item = std::remove_cvref_t<decltype(list.value().front())>;
    // front() above stands inside decltype and is never evaluated, so an empty list does no harm.
    const Item *found = nullptr;
    if (!id)
        return found;
    for (const Item &item : list.value())
        if (item.id == *id) {
            found = &item;
            break;
        }
    return found;
}

} // namespace

QString driverName(const WpStore &session, std::optional<qint64> driverId, std::optional<qint64> driverLocalId)
{
    if (const auto *d = dreestrFindById(session.driverList, driverId))
        return d->driverfio;
    // Reached also when driverId is set but not in the known list; the local id then decides.
    if (const auto *d = dreestrFindById(session.unsentNewDriverList, driverLocalId))
        return d->driverfio;
    return {};
}

QString regnumb(const WpStore &session, std::optional<qint64> transportId)
{
    const auto *t = dreestrFindById(session.transportList, transportId);
    return t ? t->regnumb : QString();
}

QString transportModel(const WpStore &session, std::optional<qint64> transportId)
{
    const auto *t = dreestrFindById(session.transportList, transportId);
    return t ? t->techModelName : QString();
}

QString trailerRegnumb(const WpStore &session, std::optional<qint64> trailerId)
{
    const auto *t = dreestrFindById(session.trailerList, trailerId);
    return t ? t->regnumb : QString();
}

QString trailerModel(const WpStore &session, std::optional<qint64> trailerId)
{
    const auto *t = dreestrFindById(session.trailerList, trailerId);
    return t ? t->techModelName : QString();
}

QString materialName(const WpStore &session, std::optional<qint64> materialId)
{
    const auto *m = dreestrFindById(session.materialList, materialId);
    return m ? m->matname : QString();
}

QString weight(std::optional<double> value)
{
    return value ? realToText(*value) : QString();
}

QString statusLabel(int status)
{
    // The status becomes part of the text key: 3 looks up "browserPage_st_3".
    return l10n::text(QString(QStringLiteral("browserPage_st_") + QString::number(status)));
}

} // namespace dreestr_cells

DreestrPageCore::DreestrPageCore(DreestrPageLinks links, std::optional<DreestrModel> registry, QString adminSaveReason)
    : m_links(links),
      m_life(links.seams.timers),
      m_doc(std::move(registry)),
      m_docDate(links.seams.clock.now()),
      m_adminSaveReason(std::move(adminSaveReason))
{
    const auto &user = m_links.session.currentUser.value();
    // Read once, when the page is built; userId() in contrast asks the session at each call.
    m_isAdmin = user && user->signAdmin;
}

DreestrPageCore::~DreestrPageCore() = default;

void DreestrPageCore::close()
{
    m_life.end();
}

std::optional<QString> DreestrPageCore::docError() const
{
    // An error text of a single dot counts as no error.
    if (!m_doc || !m_doc->error || *m_doc->error == u".")
        return std::nullopt;
    return m_doc->error;
}

QString DreestrPageCore::idsText() const
{
    // A negative id gives no text. With id 7 and server id 51 the result is "Srv: 51 Local: 7";
    // without a server id it is "Local: 7".
    if (!m_doc || m_doc->id < 0)
        return {};
    QString text;
    if (m_doc->serverId)
        text = QStringLiteral("Srv: %1 ").arg(*m_doc->serverId);
    return text + QStringLiteral("Local: %1").arg(m_doc->id);
}

qint64 DreestrPageCore::userId() const
{
    const auto &user = m_links.session.currentUser.value();
    // -1 stands both for no user and for a user without an id.
    return user && user->userId ? *user->userId : -1;
}

void DreestrPageCore::updateDocDate()
{
    docDateText.set(kDateFormatter.format(m_docDate));
}

void DreestrPageCore::takeRegistry()
{
    if (!m_doc)
        return;
    // Changes the date but not docDateText, which updateDocDate() sets from it.
    m_docDate = m_doc->docDate;
    docNumText.set(QString::number(m_doc->docNum));
}

QCoro::Task<bool> DreestrPageCore::report(std::function<void()> call, QString logMessage)
{
    // runAndReport() takes a coroutine, so the plain call is wrapped in one that owns it.
    // Exceptions thrown by the call surface inside that operation, and the caller sees only the
    // resulting bool.
    std::function<QCoro::Task<>()> operation = [call = std::move(call)]() -> QCoro::Task<> {
        call();
        co_return;
    };
    co_return co_await m_life.guard(m_links.seams.dialogs.runAndReport(std::move(operation), std::move(logMessage)));
}

QCoro::Task<> DreestrPageCore::onDocNumPressed()
{
    PageMessage question{kNewNumberTitle, kNewNumberQuestion, kNewNumberWarning, PageMessage::Tone::none};
    const bool accepted = co_await m_life.guard(m_links.seams.dialogs.confirm(std::move(question)));
    if (!accepted)
        co_return;
    std::optional<qint64> number;
    // report() answers only true or false, so the number comes back through the captured reference
    // and is read once report() has ended.
    std::function<void()> call = [this, &number] { number = m_links.sys.getCheckedNextNum(numbering_kind::dreestr()); };
    QString log = QStringLiteral("DreestrPage, onDocNumTap");
    const bool ok = co_await report(std::move(call), std::move(log));
    if (!ok || !number)
        co_return;
    // m_doc keeps its old number for now; onAdminSavePressed() writes the new one.
    m_newDocNum = number;
    docNumText.set(QString::number(*number));
}

QCoro::Task<> DreestrPageCore::onAdminEditPressed()
{
    // A lock date on the registry refuses the editing: the dialog shows that date, and isAdminEdit
    // is left as it was.
    if (m_doc && m_doc->lockDate) {
        QString text = QStringLiteral("Редактирование документа запрещено!");
        std::optional<QString> description = QStringLiteral("(От ") + kDateTimeFormatter.format(*m_doc->lockDate)
                                             + QStringLiteral(")!");
        co_await m_life.guard(m_links.seams.dialogs.error(std::move(text), std::move(description)));
        co_return;
    }
    isAdminEdit.set(true);
}

QCoro::Task<> DreestrPageCore::onAdminSavePressed()
{
    // Without a new number, or for a registry not yet stored (no model or a negative id), nothing
    // is written and the editing just ends; a number already taken stays held.
    if (m_newDocNum && m_doc && m_doc->id >= 0) {
        // The change is made on a copy, so m_doc keeps its number if the write fails. With 12
        // stored and 15 taken, the copy carries 15 and replaces m_doc only after report() has
        // returned true.
        DreestrModel renumbered = *m_doc;
        renumbered.docNum = *m_newDocNum;
        const qint64 number = *m_newDocNum;
        std::function<void()> call = [this, renumbered, number] {
            // The registry is written before the numbering moves on, so an update that throws
            // leaves the numbering untouched.
            m_links.docs.updateDocDreestr(renumbered, userId(), m_adminSaveReason);
            m_links.sys.toNextNum(numbering_kind::dreestr(), number);
        };
        QString log = QStringLiteral("DreestrPage, onAdminSave");
        const bool ok = co_await report(std::move(call), std::move(log));
        if (!ok)
            co_return;   // the editing stays on; nothing changed
        // The page goes on with the stored number: a later save must not write the old one back.
        m_doc = renumbered;
        m_newDocNum.reset();
    }
    isAdminEdit.set(false);
}

} // namespace vm
