/*
 * Runs the dialog of one trip box, working either on nothing yet or on a copy of a stored box kept
 * in the setup. The constructor fills the observable fields, the choice handlers change them and
 * validate again, and the create and save presses read them back and store the result. A stored
 * box also gets the errors of its pending records through start(). The object must be owned by a
 * shared_ptr, because the coroutines that wait take shared_from_this(). After a successful store
 * the list is reloaded, finish() closes the dialog once, and the list then goes on to send.
 */
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_box_dialog.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/page_life.h"
#include "ui/page/docs_concrete_hreestr_reis/lists/trip_box_list.h"
#include "ui/page/docs_concrete_moves/move_rules.h"

namespace vm {

namespace {

// Holds the dialog busy for one press; released however the press ends.
class BoxDialogBusy final {
public:
    // Raises the flag without looking at its old value, so a caller must test the flag first; a
    // nested holder would release it too early.
    explicit BoxDialogBusy(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BoxDialogBusy() { m_flag = false; }
    BoxDialogBusy(const BoxDialogBusy &) = delete;
    BoxDialogBusy &operator=(const BoxDialogBusy &) = delete;

private:
    bool &m_flag;
};

// Keeps ASCII digits and cuts to the first three: "1a234" becomes "123". isDigit() also accepts
// decimal digits of other scripts, hence the limit of 128.
QString boxDialogDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    }
    return digits.left(3);
}

} // namespace

TripBoxDialog::TripBoxDialog(TripBoxList &list, Setup setup) : m_list(list), m_setup(std::move(setup))
{
    const SessionLists &lists = session();
    if (m_setup.box) {
        const HreestrBoxModel &b = *m_setup.box;
        // If a lookup finds nothing, the field stays empty and validate() keeps saving off until
        // the user chooses again.
        lot.set(findById(itemsOf(lists.harvLotList), b.harvLotId));
        packageType.set(findById(itemsOf(lists.packageTypeList), b.typeId));
        // A box without a percent shows an empty text, not "0".
        percentText.set(b.percent ? QString::number(*b.percent) : QString());
        numberText.set(QString::number(b.number));
    } else {
        // A new box starts with the lot selected in the list; the callback is optional, and
        // without it no lot is preset.
        const TripListContext &context = m_list.context();
        lot.set(context.selectedLot ? context.selectedLot() : std::nullopt);
    }
    // Setting the fields does not validate by itself, so a complete stored box could not be saved
    // before its first change without this call.
    validate();
}

const SessionLists &TripBoxDialog::session() const { return m_list.links().session; }

QCoro::Task<> TripBoxDialog::start()
{
    // A new box has no id yet, so there are no pending records to look up.
    if (!m_setup.box)
        co_return;
    const qint64 id = m_setup.box->id;
    TripPartReads &reads = m_list.links().reads;
    PageLife &life = m_list.life();
    // Keeps the dialog while its records are read after it was shown.
    const std::shared_ptr<TripBoxDialog> keep = shared_from_this();
    // The two reads follow one another, so the correction error can appear before the deletion
    // error is known.
    const std::optional<QString> update = co_await life.guard(reads.updateError(id, IDocumentType::hreestrBox));
    updateError.set(update);
    const std::optional<QString> deletion = co_await life.guard(reads.deleteError(id, IDocumentType::hreestrBox));
    deleteError.set(deletion);
}

QString TripBoxDialog::title() const
{
    if (!m_setup.box)
        return QStringLiteral("Добавление ящика");
    const QString number = QString::number(m_setup.box->number);
    // A box flagged deleted gets the plain title even when the dialog is not read-only.
    if (m_setup.readOnly || m_setup.box->signDel)
        return u"Ящик №" + number;
    return u"Редактирование ящика №" + number;
}

std::optional<QString> TripBoxDialog::idsText() const
{
    if (!m_setup.box || !m_list.context().isAdmin)
        return std::nullopt;
    QString text;
    // A box without a server id shows only the local part, such as "Local: 3".
    if (m_setup.box->serverId)
        text = u"Srv: " + QString::number(*m_setup.box->serverId) + u' ';
    return text + u"Local: " + QString::number(m_setup.box->id);
}

// idsText() has a value exactly for a stored box and an administrator, so it doubles as that test
// here.
bool TripBoxDialog::showsHistory() const { return idsText().has_value() && !m_list.context().fromChLog; }

bool TripBoxDialog::showsNumberField() const
{
    return m_setup.box && m_list.context().isAdmin && !m_setup.readOnly && m_setup.box->error.has_value();
}

std::vector<TripBoxErrorLine> TripBoxDialog::errorLines() const
{
    std::vector<TripBoxErrorLine> lines;
    if (m_setup.box && m_setup.box->error)
        lines.push_back({u"Ошибка документа: " + *m_setup.box->error, false});
    // Only the deletion line can carry the withdraw button, and only for an administrator.
    if (deleteError())
        lines.push_back({u"Ошибка удаления документа: " + *deleteError(), m_list.context().isAdmin});
    if (updateError())
        lines.push_back({u"Ошибка корректировки документа: " + *updateError(), false});
    return lines;
}

std::optional<qint64> TripBoxDialog::percent() const { return percentFromText(percentText()); }

// Must run after each change of lot, package type or percent, since saveEnabled is a stored value
// that both store presses rely on before they dereference the lot and the type.
void TripBoxDialog::validate()
{
    saveEnabled.set(lot().has_value() && packageType().has_value() && percentAccepted(percent()));
}

void TripBoxDialog::onLotChosen(std::optional<HarvLotModel> chosen)
{
    lot.set(std::move(chosen));
    validate();
}

void TripBoxDialog::onPackageTypeChosen(std::optional<PackageTypeModel> chosen)
{
    packageType.set(std::move(chosen));
    validate();
}

void TripBoxDialog::onPercentTyped(const QString &text)
{
    // The filtered text is stored rather than the typed one, so "7%5" turns into "75" in the
    // field.
    percentText.set(boxDialogDigits(text));
    validate();
}

void TripBoxDialog::onQuickPercent(int value) { onPercentTyped(QString::number(value)); }

// Falls back to -1 when there is no user accessor, no current user or no id on the user.
qint64 TripBoxDialog::userId() const
{
    const SessionLists &lists = session();
    if (!lists.currentUser || !(*lists.currentUser)())
        return -1;
    return (*lists.currentUser)()->userId.value_or(-1);
}

void TripBoxDialog::finish(bool saved)
{
    if (m_result)
        return;
    // Set before the callback, so a cancel() made while the view closes returns at once and the
    // first outcome stands.
    m_result = saved;
    if (onClosed)
        onClosed(saved);
}

QCoro::Task<> TripBoxDialog::onCreateTap()
{
    if (m_busy || m_result || !saveEnabled() || m_setup.box)
        co_return;
    const std::optional<qint64> trip = m_list.context().trip();
    if (!trip)
        co_return;
    // Declared before the busy holder on purpose: locals die in reverse order, so the flag is
    // cleared while the dialog still exists.
    const std::shared_ptr<TripBoxDialog> keep = shared_from_this();
    BoxDialogBusy busy(m_busy);
    PageLife &life = m_list.life();
    std::exception_ptr failure;
    try {
        m_list.createBox(*trip, lot()->id, packageType()->id, percent());
    } catch (const std::exception &) {
        // co_await is not allowed inside a catch handler, so the exception is kept and shown after
        // the block.
        failure = std::current_exception();
    }
    if (failure) {
        // The dialog stays open with the choices made; the weigher is told why.
        co_await life.guard(m_list.links().dialogs.failure(failure, QStringLiteral("Создание ящика")));
        co_return;
    }
    // The list is reloaded before closing, and sending starts only after the dialog has ended.
    co_await m_list.load(true);
    finish(true);
    m_list.sendThenReload();
}

QCoro::Task<> TripBoxDialog::onSaveTap()
{
    if (m_busy || m_result || !saveEnabled() || !m_setup.box)
        co_return;
    const std::shared_ptr<TripBoxDialog> keep = shared_from_this();
    BoxDialogBusy busy(m_busy);
    // Edits go into a copy; the box in the setup stays as it was opened.
    HreestrBoxModel box = *m_setup.box;
    if (m_newNumber)
        box.number = *m_newNumber;
    box.harvLotId = lot()->id;
    box.typeId = packageType()->id;
    box.percent = percent();
    const TripBoxLinks &links = m_list.links();
    links.docs.updateDocHreestrBox(box, true, userId(),
                                   QStringLiteral("docs_concrete_hreestr_reis_page_controller (4), _onBoxSaveTap"), true);
    // Reached only once the box has been handed over with its new number, so generating a number
    // and then cancelling never makes this call.
    if (m_newNumber)
        links.sys.toNextGlobalNum(*m_newNumber);
    co_await m_list.load(true);
    finish(true);
    m_list.sendThenReload();
}

// Fetches a new number after a confirmation and only holds and shows it; onSaveTap() writes it to
// the box. Declining leaves the number as it was.
QCoro::Task<> TripBoxDialog::onNumberTap()
{
    const std::shared_ptr<TripBoxDialog> keep = shared_from_this();
    const TripBoxLinks &links = m_list.links();
    PageLife &life = m_list.life();
    PageMessage question{QStringLiteral("Редактирование"), QStringLiteral("Сгенерировать новый номер коробки?"),
                         std::nullopt, PageMessage::Tone::none};
    if (!co_await life.guard(links.dialogs.confirm(std::move(question))))
        co_return;
    std::exception_ptr failure;
    try {
        m_newNumber = links.sys.getCheckedNextGlobalNum();
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await life.guard(links.dialogs.failure(failure, QStringLiteral("Номер ящика")));
        co_return;
    }
    // A failed fetch has returned above, so the number is certain to be present here.
    numberText.set(QString::number(*m_newNumber));
}

QCoro::Task<> TripBoxDialog::onWithdrawDeletionTap()
{
    if (!m_setup.box)
        co_return;
    const std::shared_ptr<TripBoxDialog> keep = shared_from_this();
    const TripBoxLinks &links = m_list.links();
    WpCollectionsRepository &repository = links.docs.repository();
    const std::optional<ModDocDeleteModel> record =
        repository.getModDocDeleteFromDoc(m_setup.box->id, IDocumentType::hreestrBox);
    // Without a pending deletion record nothing is changed and modDeleteCleared stays as it was.
    if (!record)
        co_return;
    const QList<qint64> ids{record->id};
    repository.removeModDocDeleteList(ids);
    // The flag is cleared on a copy, so box() still reports the old one; modDeleteCleared is what
    // tells the view. The dialog stays open.
    HreestrBoxModel box = *m_setup.box;
    box.signDel = false;
    links.docs.updateDocHreestrBox(box, false, userId(),
                                   QStringLiteral("docs_concrete_hreestr_reis_page_controller (5), adminClearBoxModDel"),
                                   false);
    co_await m_list.load(true);
    modDeleteCleared.set(true);
}

void TripBoxDialog::spawn(QCoro::Task<> task) { m_list.life().spawn(std::move(task)); }

void TripBoxDialog::onHistoryTap()
{
    const TripBoxLinks &links = m_list.links();
    // The server id is passed on as an optional, so a box without one can still open its history
    // by the local id.
    if (m_setup.box && links.openChangeLog)
        links.openChangeLog(IDocumentType::hreestrBox, m_setup.box->serverId, m_setup.box->id);
}

} // namespace vm
