/*
 * Turns plain values handed in by the page into decisions: which statuses are open, whether a
 * comment is due, what a box row shows. None of these functions changes its inputs, and a
 * MovePolicy is the only thing that tells a receipt from a movement. For validation the policy's
 * kind picks one of two check tables, the shared document rules run it, and moveValidation then
 * adjusts the result for boxes. Box weights and cells are found by following ids through the lists
 * of BoxReference, and an id that leads nowhere becomes a mark in the result, not an error.
 */
#include "ui/page/move_core/move_rules.h"

#include "domain/enums/i_document_type.h"
#include "utils/date_format.h"
#include "utils/number_text.h"

#include <algorithm>

namespace vm {

namespace {

using S = DocStatuses;

// The target statuses a check applies to, each list one status shorter than the one before.
// Globals of one file are initialised from top to bottom, so these lists must stay above the check
// tables that use them.
const QList<DocStatuses> kAll = {S::draft, S::inWork, S::laboratory, S::closed};
const QList<DocStatuses> kInWorkOn = {S::inWork, S::laboratory, S::closed};
const QList<DocStatuses> kClosing = {S::laboratory, S::closed};

// An empty weight passes, so a draft can be kept before weighing: none and 12.5 pass, 0 and -1
// fail. A receipt's closing check asks separately that the weights are there.
bool positive(std::optional<double> w) { return !w || *w > 0; }
// The opposite treatment of empty and zero: none fails, 0 passes, -1 fails.
bool presentNotNegative(std::optional<double> w) { return w && *w >= 0; }

// False without a store, so an empty store field fails only the check of the store itself and not
// that of its cell too.
bool cellMissing(const std::optional<MoveStore> &store, bool cell) { return store && store->cellControl && !cell; }

// Labels only name the check in a debugger or a log: the pages show no
// tooltips for these kinds.
#define VM_CHECK(targets, fails) {targets, fails, u"", u"", u"", u"", 1}

// A receipt: weights must be above 0 whenever typed; the receiving store may
// ask for a cell and an incoming production order.
const DocCheck<MoveDocState> kProdIncomeChecks[] = {
    VM_CHECK(kAll, [](const MoveDocState &s) { return s.docNum.isEmpty(); }),
    VM_CHECK(kAll, [](const MoveDocState &s) { return !positive(s.brutto); }),
    VM_CHECK(kAll, [](const MoveDocState &s) { return !positive(s.tara); }),
    VM_CHECK(kAll, [](const MoveDocState &s) { return !positive(s.netto); }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.transport; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.driver; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.equipment || !s.techoper; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.material; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.toStore; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return cellMissing(s.toStore, s.toCell); }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.fromStore; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return s.toStore && s.toStore->inType && !s.orderIn; }),
    VM_CHECK(kClosing, [](const MoveDocState &s) { return s.commentRequired && !s.comment; }),
    VM_CHECK(kClosing,
             [](const MoveDocState &s) {
                 // With boxes in use an empty list fails, and so does one box without a share or
                 // with a negative one. {12.5, 0} passes here, {12.5, none} does not.
                 return s.boxesInUse &&
                        (s.boxWeights.empty() ||
                         std::ranges::any_of(s.boxWeights, [](std::optional<double> w) { return !w || *w < 0; }));
             }),
    VM_CHECK(kClosing, [](const MoveDocState &s) { return !s.brutto || !s.tara || !s.netto; }),
};

// A movement: both stores, their cells and orders, the party; weights are
// checked at closing only, and 0 passes.
const DocCheck<MoveDocState> kInmoveChecks[] = {
    VM_CHECK(kAll, [](const MoveDocState &s) { return s.docNum.isEmpty(); }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return s.boxesInUse && !s.harvLot; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return s.fromStore && s.fromStore->inType && !s.orderOut; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return s.toStore && s.toStore->inType && !s.orderIn; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.transport; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.driver; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.material; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.fromStore; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return cellMissing(s.fromStore, s.fromCell); }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.toStore; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return cellMissing(s.toStore, s.toCell); }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.fond; }),
    VM_CHECK(kInWorkOn, [](const MoveDocState &s) { return !s.agn || !s.stoperFrom || !s.stoperTo; }),
    VM_CHECK(kClosing, [](const MoveDocState &s) { return s.commentRequired && !s.comment; }),
    VM_CHECK(kClosing, [](const MoveDocState &s) { return s.boxesInUse && s.boxWeights.empty() && !s.adminEdit; }),
    VM_CHECK(kClosing, [](const MoveDocState &s) { return !presentNotNegative(s.brutto); }),
    VM_CHECK(kClosing, [](const MoveDocState &s) { return !presentNotNegative(s.tara); }),
    VM_CHECK(kClosing, [](const MoveDocState &s) { return !presentNotNegative(s.netto); }),
};

#undef VM_CHECK

// The spans point at the constant tables above and stay valid for the whole run.
std::span<const DocCheck<MoveDocState>> checksOf(const MovePolicy &policy)
{
    if (policy.doc.kind == IDocumentType::inmove.value())
        return kInmoveChecks;
    // Each kind other than a movement gets the receipt's checks, so a third kind needs its own
    // branch here.
    return kProdIncomeChecks;
}

// The result points into the caller's list and is valid only as long as that list is unchanged.
// With a repeated number the first box wins.
const BoxModel *findBox(std::span<const BoxModel> boxes, qint64 number)
{
    const auto it = std::ranges::find(boxes, number, &BoxModel::number);
    return it == boxes.end() ? nullptr : &*it;
}

// T is deduced from the span itself, so the argument must already be a std::span; a vector would
// not convert here. As with findBox, the pointer belongs to the caller's list and null means not
// found.
template <typename T>
const T *findById(std::span<const T> items, qint64 id)
{
    const auto it = std::ranges::find(items, id, &T::id);
    return it == items.end() ? nullptr : &*it;
}

// Fixed notation keeps the zeros: 12.5 gives "12.50".
QString twoDecimals(double value) { return QString::number(value, 'f', 2); }

const QString kUnknownCell = QStringLiteral("??");

// The core's row of each kind, completed by what these pages add. Both
// pages offer Draft, In work and Closed only.
DocKindPolicy completed(DocKindPolicy row, BoxEditors boxEditors, bool declinedCloseStartsPoll)
{
    // Laboratory is left out of the offered statuses although the check tables still list it as a
    // target.
    row.statuses = {S::draft, S::inWork, S::closed};
    row.tooltipTarget = S::closed;
    row.declinedCloseStartsPoll = declinedCloseStartsPoll;
    row.boxEditors = boxEditors;
    return row;
}

} // namespace

// Built on the first call and kept for the whole run, so callers may hold the reference.
// boxWeightsAutomatic is not named and keeps its default, false.
const MovePolicy &prodIncomeMovePolicy()
{
    static const MovePolicy policy{
        .doc = completed(prodIncomePolicy(), BoxEditors::everyone, true),
        .templateFirst = TemplateFirst::prodIncome,
        .boxesBlockDraft = false,
        .boxModeKeepsComment = false,
        .boxKind = IDocumentType::prodincomeBox.value(),
        .reasonPrefix = u"docs_concrete_prod_income_page_controller",
        .applyReloadsBoxes = true,
        .boxEditCloseApplies = false,
        .dateCutToDay = true,
    };
    return policy;
}

// Each bool set here, declinedCloseStartsPoll included, is the opposite of the receipt's value. A
// new switch in MovePolicy falls back to its default in both rows unless it is named.
const MovePolicy &inmoveMovePolicy()
{
    static const MovePolicy policy{
        .doc = completed(inmovePolicy(), BoxEditors::administrator, false),
        .templateFirst = TemplateFirst::inmove,
        .boxesBlockDraft = true,
        .boxModeKeepsComment = true,
        .boxWeightsAutomatic = true,
        .boxKind = IDocumentType::inmoveBox.value(),
        .reasonPrefix = u"docs_concrete_inmove_page_controller",
        .applyReloadsBoxes = false,
        .boxEditCloseApplies = true,
        .dateCutToDay = false,
    };
    return policy;
}

bool mayEditBoxes(const MovePolicy &policy, bool isAdmin)
{
    switch (policy.doc.boxEditors) {
    case BoxEditors::nobody: return false;
    case BoxEditors::administrator: return isAdmin;
    case BoxEditors::everyone: return true;
    }
    // Reached only by a value without a case above; such a value gives no right to edit.
    return false;
}

MoveArgs readMoveArgs(const MovePolicy &policy, const RouteArgs &args)
{
    MoveArgs out;
    out.readonly = args.isTrue(QStringLiteral("readonly"));
    out.fromChLog = args.isTrue(QStringLiteral("fromChLog"));
    out.prodIncomeDoc = args.model<ProdIncomeModel>(QStringLiteral("prodIncomeDoc"));
    out.inmoveDoc = args.model<InmoveModel>(QStringLiteral("inmoveDoc"));
    // Only a document of the page's own kind counts as opened. It ends the reading here, so
    // parentId stays -1 and neither order nor templates are set.
    const bool opened = policy.templateFirst == TemplateFirst::prodIncome ? out.prodIncomeDoc.has_value()
                                                                         : out.inmoveDoc.has_value();
    if (opened)
        return out;
    out.parentId = args.integer(QStringLiteral("parentId")).value_or(-1);
    out.prodOrder = args.model<ProdOrderModel>(QStringLiteral("prodOrder"));
    auto prodIncome = args.model<ProdIncomeModel>(QStringLiteral("prodIncomeDocTemplate"));
    auto inmove = args.model<InmoveModel>(QStringLiteral("inmoveDocTemplate"));
    // At most one template is kept. The receipt policy takes the receipt if there is one, else the
    // movement; the movement policy takes the receipt only when the movement is absent. With both
    // passed, the policy's own kind wins; with none, both fields stay empty.
    if (policy.templateFirst == TemplateFirst::prodIncome ? prodIncome.has_value() : !inmove.has_value())
        out.prodIncomeTemplate = std::move(prodIncome);
    else
        out.inmoveTemplate = std::move(inmove);
    return out;
}

std::optional<qint64> journalId(std::optional<qint64> id)
{
    if (id && *id > 0)
        return id;
    return std::nullopt;
}

QString dreestrMissingMark(DocStatuses status, std::optional<qint64> dreestrLocalId,
                           std::optional<qint64> ireestrLocalId)
{
    // Both ids go through journalId, so a registry id of -1 or 0 counts as missing just like an
    // empty one. A closed document with journal 5 and registry -1 gets the mark; with journal -1
    // it does not.
    if (status == DocStatuses::closed && !journalId(dreestrLocalId) && journalId(ireestrLocalId))
        return QStringLiteral(" ");
    return {};
}

bool validateFromStatus(const MovePolicy &policy, const MoveDocState &state, DocStatuses target)
{
    return runChecks(checksOf(policy), state, target);
}

DocValidation moveValidation(const MovePolicy &policy, const MoveDocState &state, DocStatuses current, bool locked)
{
    DocValidation out = validate(policy.doc, checksOf(policy), state, current, locked);
    out.rows.clear();
    // Applied after the shared rules, whose list may already hold Draft; the contains test keeps
    // it from being listed twice. One box row is enough to block, whether or not it has a weight.
    if (policy.boxesBlockDraft && state.boxesInUse && !state.boxWeights.empty() &&
        !out.disabled.contains(DocStatuses::draft))
        out.disabled.prepend(DocStatuses::draft);
    return out;
}

bool boxesInUse(bool wpUseLots, bool appBoxMode, bool switchToBox) { return wpUseLots || (appBoxMode && switchToBox); }

std::optional<bool> weightCommentRequired(const MovePolicy &policy, const WeightInputs &in)
{
    // The order of these tests matters. Mechanical weighing comes first and leaves the flag as it
    // is, whatever the weights are.
    if (in.mechanical)
        return std::nullopt;
    // Box mode answers before any comparison with the scale: a flag that is set gets false, one
    // that is not set gets no new value.
    if (policy.boxModeKeepsComment && in.boxesInUse)
        return in.required ? std::optional<bool>(false) : std::nullopt;
    // An empty optional differs from any number, so a weight typed without a scale reading asks
    // for a comment, while an empty weight never does. The match is exact: 20.5 against 20.5
    // passes, 20.5 against 20.4 does not.
    if (in.brutto && in.brutto != in.scaleBrutto)
        return true;
    if (in.tara && in.tara != in.scaleTara)
        return true;
    // An explicit false, not "no change": going back to the scale's values withdraws an earlier
    // demand.
    return false;
}

std::optional<InputType> weightInputType(std::optional<double> weight, std::optional<double> scale, bool fromBoxes)
{
    if (!weight)
        return std::nullopt;
    // A weight with no scale reading is manual, because a value never equals an empty optional.
    // fromBoxes overrides the comparison.
    return fromBoxes || weight == scale ? InputType::automatic : InputType::manual;
}

// liveBoxes still includes the box to be removed: with 2 one may go in any status, with 1 only
// while the document is in work.
bool boxRemovalRefused(int liveBoxes, DocStatuses status) { return liveBoxes <= 1 && status != DocStatuses::inWork; }

std::optional<SpreadAlert> spreadAlert(std::span<const ProdincomeBoxModel> boxes)
{
    // A box without a weight is skipped as well, so it counts neither as negative nor as empty.
    const auto live = [](const ProdincomeBoxModel &b) { return !b.signDel && b.weight; };
    // The whole list is searched for a negative share before zeros are looked at, so the order of
    // the boxes does not matter: {0, -1.5} gives the blocking alert.
    if (std::ranges::any_of(boxes, [&](const ProdincomeBoxModel &b) { return live(b) && *b.weight < 0; }))
        return SpreadAlert{QString::fromUtf16(kShortWeightText), true};
    if (std::ranges::any_of(boxes, [&](const ProdincomeBoxModel &b) { return live(b) && *b.weight == 0; }))
        return SpreadAlert{QString::fromUtf16(kEmptyBoxText), false};
    return std::nullopt;
}

// Example: one box of 500 in a package of 20 and one box missing from the stock list give net 500,
// tare 20, gross 520 and unknown set.
BoxSums boxSums(std::span<const InmoveBoxModel> records, const BoxReference &ref)
{
    BoxSums sums;
    for (const InmoveBoxModel &record : records) {
        if (record.signDel)
            continue;
        const BoxModel *box = findBox(ref.stock, record.boxNumber);
        // The package type is reached only through the box, so an unknown box adds neither weight
        // nor tare. A known box of unknown type still adds its net weight.
        const PackageTypeModel *type = box ? findById(ref.packageTypes, box->typeId) : nullptr;
        if (box)
            sums.netto += box->weight;
        if (type)
            sums.tara += type->weight;
        if (!box || !type)
            sums.unknown = true;
    }
    // Gross is derived once from the two totals and never summed by itself, so it cannot drift
    // from net plus tare.
    sums.brutto = sums.netto + sums.tara;
    return sums;
}

// Without a weight the text is empty, so an unknown sum then shows only the " + ?".
QString boxWeightText(std::optional<double> weight, bool unknown)
{
    QString text = weight ? realToText(*weight) : QString();
    if (unknown)
        text += QStringLiteral(" + ?");
    return text;
}

QStringList inmoveBoxCells(const InmoveBoxModel &record, const BoxReference &ref)
{
    // The stock list goes first; the full list is asked only for a box that is not found there, so
    // such a row can still show its details.
    const BoxModel *box = findBox(ref.stock, record.boxNumber);
    if (!box)
        box = findBox(ref.full, record.boxNumber);
    const PackageTypeModel *type = box ? findById(ref.packageTypes, box->typeId) : nullptr;
    const HarvLotModel *lot = box ? findById(ref.lots, box->harvLotId) : nullptr;
    const MaterialModel *material = box ? findById(ref.materials, box->materialId) : nullptr;
    // The field is two steps away: the box gives the lot, and the lot's fieldId gives the plan.
    // Without a lot there is no plan, and both cells show the placeholder.
    const HarvPlanModel *plan = nullptr;
    if (lot) {
        const auto it = std::ranges::find(ref.plans, lot->fieldId, &HarvPlanModel::fieldId);
        plan = it == ref.plans.end() ? nullptr : &*it;
    }
    QString lotText = kUnknownCell;
    if (lot) {
        lotText = QString::number(lot->number);
        if (lot->description)
            lotText += QStringLiteral(", ") + *lot->description;
    }
    // The cells are matched by position, so this order must follow the table's columns. The number
    // comes from the record itself and is there even when the box is unknown.
    return {QString::number(record.boxNumber),
            lotText,
            plan ? plan->fieldNum : kUnknownCell,
            material ? material->matname : kUnknownCell,
            box ? twoDecimals(box->weight) : kUnknownCell,
            type ? twoDecimals(type->weight) : kUnknownCell,
            box ? kDateFormatter.format(box->bruttoDate) : kUnknownCell};
}

std::optional<QString> senderStoreNotice(std::optional<qint64> storeType)
{
    QString kind;
    // An empty store type equals neither number and ends in nullopt, so no notice is shown. The
    // adjective is in the genitive to fit the sentence built below.
    if (storeType == 757)
        kind = QStringLiteral("сырого");
    else if (storeType == 111371)
        kind = QStringLiteral("сорного");
    else
        return std::nullopt;
    return QStringLiteral("Вы уверены что хотите переместить из склада ") + kind + QStringLiteral(" зерна?");
}

} // namespace vm
