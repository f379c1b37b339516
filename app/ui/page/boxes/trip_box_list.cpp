/*
 * Keeps the rows of a trip's boxes and carries out the actions on them. Every change to the stored
 * boxes is followed by load(), which reads them again, marks refused changes and publishes new
 * rows, and then by a short send that ends in another load. What a row permits is worked out in
 * rowOf() from the document status, the read-only flag and isBoxEdit, so a change of edit mode has
 * to rebuild the rows. Loads may overlap, and m_generation lets only the latest one publish.
 * Coroutines wait through PageLife, which is held by reference and must outlive the list.
 */
#include "ui/page/boxes/trip_box_list.h"

#include "domain/repository/wp_collections_repository.h"
#include "domain/store/settings/settings_store.h"
#include "domain/store/wp_docs_store.h"
#include "domain/store/wp_sys_store.h"
#include "ui/page/boxes/box_rules.h"
#include "ui/page/boxes/trip_box_dialog.h"
#include "ui/page/doc_core/doc_errors.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/page_print.h"
#include "ui/router/page_life.h"

#include <algorithm>
#include <stdexcept>

namespace vm {

namespace {

std::optional<HarvLotModel> boxListLot(const SessionLists &session, qint64 lotId)
{
    return findById(itemsOf(session.harvLotList), lotId);
}

std::optional<HarvPlanModel> boxListPlanOfField(const SessionLists &session, qint64 fieldId)
{
    // When several plans share the field, the first one in the session list supplies the field
    // number and department.
    return findFirst(itemsOf(session.harvPlanList), [&](const HarvPlanModel &p) { return p.fieldId == fieldId; });
}

PageMessage boxListMessage(QString title, const char16_t *text, PageMessage::Tone tone)
{
    return PageMessage{std::move(title), QString::fromUtf16(text), std::nullopt, tone};
}

} // namespace

// Gives the cells in column order; a reference missing from the session lists leaves its cell
// empty instead of dropping it, so positions stay fixed. Lot 12 with description "A" reads "12,
// A", and an unknown lot leaves just ", ". A box without a percentage counts as full and shows
// "100%", while a missing weight stays blank, unlike a weight of 0, which shows "0".
QStringList tripBoxCells(const HreestrBoxModel &box, const SessionLists &session)
{
    const std::optional<PackageTypeModel> type = findById(itemsOf(session.packageTypeList), box.typeId);
    const std::optional<HarvLotModel> lot = boxListLot(session, box.harvLotId);
    QString field;
    QString material;
    if (lot) {
        if (const auto plan = boxListPlanOfField(session, lot->fieldId))
            field = plan->fieldNum;
        if (const auto m = findById(itemsOf(session.materialList), lot->materialId))
            material = m->matname;
    }
    const QString lotText = (lot ? QString::number(lot->number) : QString()) + u", " +
                            (lot ? lot->description.value_or(QString()) : QString());
    return {QString::number(box.number),
            type ? type->shortName : QString(),
            lotText,
            field,
            material,
            QString::number(box.percent.value_or(100)) + u'%',
            box.weight ? QString::number(*box.weight, 'f', 0) : QString()};
}

QString tripLotText(const std::optional<HarvLotModel> &lot, const SessionLists &session)
{
    if (!lot)
        return {};
    HarvLotTextParts parts;
    parts.number = lot->number;
    // Field number and department come from the same plan, so without a plan both stay unset.
    if (const auto plan = boxListPlanOfField(session, lot->fieldId)) {
        parts.fieldNum = plan->fieldNum;
        parts.deptName = plan->deptName;
    }
    parts.harvDate = lot->harvDate;
    if (const auto m = findById(itemsOf(session.materialList), lot->materialId))
        parts.matname = m->matname;
    return reisHarvLotText(parts);
}

QString tripLotSubText(const std::optional<HarvLotModel> &lot)
{
    return lot ? lot->description.value_or(QString()) : QString();
}

QString tripPackageText(const std::optional<PackageTypeModel> &type)
{
    return type ? type->shortName + u" (" + reisNumberText(type->weight) + u')' : QString();
}

QString tripPackageSubText(const std::optional<PackageTypeModel> &type)
{
    if (!type)
        return {};
    return reisNumberText(type->height) + u'x' + reisNumberText(type->width) + u'x' + reisNumberText(type->length);
}

// Text that does not parse as a whole number, empty text included, gives no count, which keeps
// canCreate() false.
std::optional<qint64> BulkBoxForm::count() const
{
    bool ok = false;
    const qint64 value = countText().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<qint64> BulkBoxForm::percent() const { return percentFromText(percentText()); }

// An empty percentage is allowed and means a full box. The last condition separates that from text
// that was typed but gave no number, since percent() is empty in both cases.
bool BulkBoxForm::canCreate() const
{
    return count() && lot() && packageType() && percentAccepted(percent()) &&
           (percentText().isEmpty() || percent().has_value());
}

TripBoxList::TripBoxList(TripBoxLinks links, TripListContext context, PageLife &life)
    : m_links(std::move(links)), m_context(std::move(context)), m_life(life)
{
}

TripBoxList::~TripBoxList() = default;

bool TripBoxList::mayOpen() const
{
    return m_context.currentStatus() == DocStatuses::laboratory || isBoxEdit();
}

// Stricter than mayOpen(): in the edit mode of a posted trip boxes can still be opened, but not
// removed. In the laboratory status both are allowed without edit mode.
bool TripBoxList::mayRemove() const
{
    return m_context.currentStatus() == DocStatuses::laboratory || (isBoxEdit() && !m_context.isPosted());
}

// Copies the box and freezes its rights at this moment; they do not follow later changes of status
// or edit mode until the row is built again.
TripBoxRow TripBoxList::rowOf(const HreestrBoxModel &box, int index) const
{
    TripBoxRow row;
    row.box = box;
    row.index = index;
    row.cells = tripBoxCells(box, m_links.session);
    row.percentValue = box.percent.value_or(100);
    row.weightValue = box.weight.value_or(0);
    row.warning = box.error.has_value();
    row.deleted = box.signDel;
    row.removable = !box.signDel && !m_context.isReadonly() && mayRemove();
    row.opensReadOnly = !mayOpen() || m_context.isReadonly();
    return row;
}

// Works from the boxes already listed, without reading the store, so error marks and indexes
// survive while rights and cell texts are renewed.
void TripBoxList::rebuildRows()
{
    std::vector<TripBoxRow> out;
    const std::vector<TripBoxRow> &current = rows();
    out.reserve(current.size());
    for (const TripBoxRow &row : current)
        out.push_back(rowOf(row.box, row.index));
    rows.set(std::move(out));
}

QCoro::Task<> TripBoxList::load(bool weightAlert)
{
    if (const std::optional<qint64> trip = m_context.trip()) {
        // Each load marks its own copy of the list; one overtaken by a later
        // load while it waited drops what it read.
        const std::uint64_t generation = ++m_generation;
        QList<HreestrBoxModel> boxes = co_await m_life.guard(m_links.reads.boxes(*trip));
        // A box that already carries an error keeps it. For the others the refused update is asked
        // for first and the refused deletion only if there was none; either one sets the same
        // mark.
        for (HreestrBoxModel &box : boxes) {
            if (box.error)
                continue;
            std::optional<QString> refused =
                co_await m_life.guard(m_links.reads.updateError(box.id, IDocumentType::hreestrBox));
            if (!refused)
                refused = co_await m_life.guard(m_links.reads.deleteError(box.id, IDocumentType::hreestrBox));
            if (refused)
                box.error = QString::fromUtf16(kTripRowErrorMark);
        }
        // Example: load A takes generation 1 and waits, load B takes 2. When A resumes, 1 no
        // longer equals 2, so it leaves without touching the rows, showing an alert or calling
        // changed().
        if (generation != m_generation)
            co_return;
        std::vector<TripBoxRow> built;
        built.reserve(std::size_t(boxes.size()));
        for (int i = 0; i < boxes.size(); ++i)
            built.push_back(rowOf(boxes[i], i));
        rows.set(std::move(built));
    }
    // Runs on the published rows, and also when there is no trip and nothing was read. A negative
    // weight takes precedence, so weights of -3 and 0 together raise only the short-weight alert.
    // That one is awaited and delays changed(); the empty-box notice is spawned and delays
    // nothing. Boxes without a weight are ignored.
    if (weightAlert) {
        const std::vector<TripBoxRow> &current = rows();
        const auto weighs = [&](auto pred) {
            return std::ranges::any_of(current, [&](const TripBoxRow &r) { return r.box.weight && pred(*r.box.weight); });
        };
        if (weighs([](double w) { return w < 0; })) {
            PageMessage alert = boxListMessage(QStringLiteral("Внимание"), kShortWeightText, PageMessage::Tone::error);
            co_await m_life.guard(m_links.dialogs.message(std::move(alert)));
        } else if (weighs([](double w) { return w == 0; })) {
            PageMessage alert = boxListMessage(QStringLiteral("Внимание"), kEmptyBoxText, PageMessage::Tone::attention);
            m_life.spawn(m_links.dialogs.message(std::move(alert)));
        }
    }
    m_context.changed();
}

QCoro::Task<> TripBoxList::onRowTap(HreestrBoxModel box)
{
    // The mark belongs to the table only, so it is taken off before the dialog gets the box; a
    // real error text is passed on.
    if (box.error && *box.error == QString::fromUtf16(kTripRowErrorMark))
        box.error.reset();
    // Rights are worked out again at the tap rather than taken from the row, which may have been
    // built earlier.
    const bool readOnly = !mayOpen() || m_context.isReadonly();
    co_await openBox(std::move(box), readOnly);
}

QCoro::Task<> TripBoxList::onAddTap() { co_await openBox(std::nullopt, false); }

QCoro::Task<> TripBoxList::openBox(std::optional<HreestrBoxModel> box, bool readOnly)
{
    if (!m_context.trip())
        co_return;
    // The dialog is shared by start(), which reads the pending records, and by the opener that
    // shows it. start() is spawned, so a slow read does not hold back the window.
    auto dialog = std::make_shared<TripBoxDialog>(*this, TripBoxDialog::Setup{std::move(box), readOnly});
    m_life.spawn(dialog->start());
    co_await m_life.guard(m_links.opener.boxDialog(dialog));
}

// Outside the laboratory status a trip must keep at least one box. Boxes already marked for
// deletion do not count: with three rows of which two are marked, removing the third is refused
// before any question is asked.
QCoro::Task<> TripBoxList::onRemoveTap(HreestrBoxModel box)
{
    const auto live = std::ranges::count_if(rows(), [](const TripBoxRow &r) { return !r.box.signDel; });
    if (live <= 1 && m_context.currentStatus() != DocStatuses::laboratory) {
        PageMessage refusal = boxListMessage(QStringLiteral("Внимание!"), kNoBoxesText, PageMessage::Tone::error);
        co_await m_life.guard(m_links.dialogs.message(std::move(refusal)));
        co_return;
    }
    PageMessage question{QStringLiteral("Удалить?"),
                         QStringLiteral("Вы действительно хотите удалить коробку %1?").arg(box.number), std::nullopt,
                         PageMessage::Tone::none};
    if (!co_await m_life.guard(m_links.dialogs.confirm(std::move(question))))
        co_return;
    const QList<qint64> ids{box.id};
    m_links.docs.repository().removeDocHreestrBoxList(ids);
    co_await load(true);
    sendThenReload();
}

// The form is shared with the bulk dialog, which fills it in place; its values are read after the
// dialog returns true.
QCoro::Task<> TripBoxList::onGenerateTap()
{
    const std::optional<qint64> trip = m_context.trip();
    if (!trip)
        co_return;
    auto form = std::make_shared<BulkBoxForm>();
    form->lot.set(m_context.selectedLot ? m_context.selectedLot() : std::nullopt);
    if (!co_await m_life.guard(m_links.opener.bulkBoxes(form)))
        co_return;
    const qint64 count = form->count().value_or(0);
    const HarvLotModel lot = form->lot().value_or(HarvLotModel{});
    const PackageTypeModel type = form->packageType().value_or(PackageTypeModel{});
    // A box that cannot be made (no global number left) ends the run; the
    // boxes made before it stay, the list shows them and the weigher is told.
    std::exception_ptr failure;
    // Each pass takes its own global number. If 5 boxes are asked for and the third fails, two are
    // stored and the loop ends.
    for (qint64 i = 0; i < count; ++i) {
        try {
            createBox(*trip, lot.id, type.id, form->percent());
        } catch (const std::exception &) {
            failure = std::current_exception();
            break;
        }
    }
    co_await load(true);
    sendThenReload();
    // Reported last, once the list shows the boxes that were made and the send has been started.
    if (failure)
        co_await m_life.guard(m_links.dialogs.failure(failure, QStringLiteral("Создание ящиков")));
}

qint64 TripBoxList::createBox(qint64 tripId, qint64 lotId, qint64 typeId, std::optional<qint64> percent)
{
    // Throws when no number is left, before anything is stored; the counter is then moved on so
    // that the next box gets another number.
    const qint64 number = m_links.sys.getCheckedNextGlobalNum();
    m_links.sys.toNextGlobalNum(number);
    const std::optional<WeightZoneModel> wp = m_links.session.currentWp ? (*m_links.session.currentWp)() : std::nullopt;
    if (!wp)
        throw std::runtime_error("Не выбрана точка взвешивания!");
    HreestrBoxModel box;
    // The box has no local id yet; the repository call below returns the real one.
    box.id = -1;
    box.status = DocStatuses::closed;
    box.zskId = m_links.settings.global().zskId;
    box.jurpersonId = wp->jurpersonId;
    box.parentLocalId = tripId;
    box.number = number;
    box.harvLotId = lotId;
    box.typeId = typeId;
    box.percent = percent;
    box.signDel = false;
    return m_links.docs.repository().addDocHreestrBox(box);
}

// A locked trip is refused with the lock date and the mode stays off. Otherwise the flag is set
// before the rows are rebuilt, because rowOf() reads it.
QCoro::Task<> TripBoxList::onEditTap()
{
    if (const std::optional<DateTime> lock = m_context.locked()) {
        PageMessage refusal = lockRefusal(*lock);
        co_await m_life.guard(m_links.dialogs.message(std::move(refusal)));
        co_return;
    }
    isBoxEdit.set(true);
    if (m_context.stopPoll)
        m_context.stopPoll();
    rebuildRows();
}

void TripBoxList::onEditClose()
{
    isBoxEdit.set(false);
    rebuildRows();
    if (m_context.resumePoll)
        m_context.resumePoll();
}

// Leaves polling alone, unlike onEditTap() and onEditClose(), and does nothing when the mode
// already matches.
void TripBoxList::followEditMode(bool on)
{
    if (isBoxEdit() == on)
        return;
    isBoxEdit.set(on);
    rebuildRows();
}

QCoro::Task<> TripBoxList::onPrintTap()
{
    const std::optional<qint64> trip = m_context.trip();
    if (!trip)
        co_return;
    PrintRequest request{PrintForm::reisBoxLabels, {*trip}, std::nullopt, false};
    QString log = QStringLiteral("Печать штрих кодов ящиков");
    co_await m_life.guard(printOrReport(m_links.print, m_links.dialogs, std::move(request), std::move(log)));
}

void TripBoxList::sendThenReload() { m_life.spawn(sendAndReload()); }

// Without a send callback this is a plain reload. The weight alert is off here because the load
// that came before the send has already shown it.
QCoro::Task<> TripBoxList::sendAndReload()
{
    if (m_links.shortSend) {
        try {
            co_await m_life.guard(m_links.shortSend());
        } catch (const std::exception &) {
            // The send reports its own failures; the list still shows what is stored.
        }
    }
    co_await load(false);
}

} // namespace vm
