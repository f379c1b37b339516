#pragma once

// The rules the production receipt and the internal movement pages share.
// Both move grain or boxes from one store to another on the scale; what
// differs between them is the row of MovePolicy each page reads, never code
// of its own.

#include "domain/enums/input_type.h"
#include "domain/model/docs/inmove_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/reference/box_model.h"
#include "domain/model/reference/harv_plan_model.h"
#include "domain/model/reference/material_model.h"
#include "ui/page/boxes/box_rules.h"
#include "ui/page/doc_core/doc_rules.h"
#include "ui/router/routes.h"

#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace vm {

// ---- the two policies

// Which template a new document copies when the journal passes both.
enum class TemplateFirst { prodIncome, inmove };

struct MovePolicy {
    DocKindPolicy doc;
    TemplateFirst templateFirst = TemplateFirst::prodIncome;
    // A document that holds boxes can no longer go back to Draft.
    bool boxesBlockDraft = false;
    // In box mode the weights come from the boxes, so no typed weight asks
    // for a comment (one asked before stays until cleared).
    bool boxModeKeepsComment = false;
    // In box mode the weights are summed from the boxes, not typed, so they
    // are stored as automatic whatever the scale last showed.
    bool boxWeightsAutomatic = false;
    // The box kind number of the change log and the pending records.
    int boxKind = 0;
    // The controller's name in the reason tags of the change log.
    const char16_t *reasonPrefix = u"";
    // An apply re-reads the box rows (a receipt's boxes take new shares).
    bool applyReloadsBoxes = false;
    // Ending the box editing of a closed document applies it first (a
    // movement's weights come from its boxes).
    bool boxEditCloseApplies = false;
    // The document is stored for its day (00:00:00); otherwise with the
    // time of day it was given.
    bool dateCutToDay = false;
};

const MovePolicy &prodIncomeMovePolicy();
const MovePolicy &inmoveMovePolicy();

// Whether this user may change the boxes of a closed document.
bool mayEditBoxes(const MovePolicy &policy, bool isAdmin);

// ---- route arguments

struct MoveArgs {
    bool readonly = false;    // only an exact bool true counts
    bool fromChLog = false;
    qint64 parentId = -1;     // the shift journal of a new document
    std::optional<ProdIncomeModel> prodIncomeDoc;
    std::optional<InmoveModel> inmoveDoc;
    std::optional<ProdOrderModel> prodOrder;
    // The one template the new document copies (the policy's first wins).
    std::optional<ProdIncomeModel> prodIncomeTemplate;
    std::optional<InmoveModel> inmoveTemplate;
    bool isTemplate() const { return prodIncomeTemplate || inmoveTemplate; }
};

MoveArgs readMoveArgs(const MovePolicy &policy, const RouteArgs &args);

// The journal a document is kept in: -1 (no journal chosen) and any other
// id below 1 are no journal, never an id.
std::optional<qint64> journalId(std::optional<qint64> id);

// " " when a closed document kept in a shift journal lost its driver
// registry (the error panel shows the missing link), else empty.
QString dreestrMissingMark(DocStatuses status, std::optional<qint64> dreestrLocalId,
                           std::optional<qint64> ireestrLocalId);

// ---- validation

// A store as the checks see it.
struct MoveStore {
    bool cellControl = false;
    bool inType = false;
};

// The fields the checks read, taken from the page at each run. "to" is the
// store that receives (the placement store of a receipt), "from" the one that
// gives (the production store of a receipt).
struct MoveDocState {
    QString docNum;
    std::optional<double> brutto, tara, netto;
    bool transport = false;
    bool driver = false;
    bool equipment = true;   // a receipt's equipment and operation; movements have none
    bool techoper = true;
    bool material = false;
    std::optional<MoveStore> fromStore, toStore;
    bool fromCell = false, toCell = false;
    bool orderIn = false;    // incoming production order (for an inType receiving store)
    bool orderOut = false;   // outgoing production order (for an inType giving store)
    bool harvLot = false;
    bool agn = false, fond = false, stoperFrom = false, stoperTo = false;
    bool commentRequired = false;
    bool comment = false;
    bool boxesInUse = false;
    // The weights of the box rows (a receipt's boxes carry their share).
    std::vector<std::optional<double>> boxWeights;
    bool adminEdit = false;
};

bool validateFromStatus(const MovePolicy &policy, const MoveDocState &state, DocStatuses target);

// Disabled statuses and the validity of the current status. Validation is
// silent on these pages: no tooltip rows.
DocValidation moveValidation(const MovePolicy &policy, const MoveDocState &state, DocStatuses current, bool locked);

// Boxes are in use when the work point keeps lots, or the box mode of the
// application is on and the document is switched to boxes.
bool boxesInUse(bool wpUseLots, bool appBoxMode, bool switchToBox);

// The weight-comment rule: the new value of "a comment is required", or
// nothing when it keeps its value.
struct WeightInputs {
    bool mechanical = false;
    bool boxesInUse = false;
    bool required = false;   // the value now
    std::optional<double> brutto, scaleBrutto, tara, scaleTara;
};
std::optional<bool> weightCommentRequired(const MovePolicy &policy, const WeightInputs &in);

// The saved input type of a weight: none without a weight, "automatic" when
// the scale gave this very value or the weight came from the boxes, else
// "manual".
std::optional<InputType> weightInputType(std::optional<double> weight, std::optional<double> scale,
                                         bool fromBoxes = false);

// ---- boxes

// Removing a box is refused when at most one box not flagged deleted is
// left and the document is not in work.
bool boxRemovalRefused(int liveBoxes, DocStatuses status);

// The alert after a receipt's weight was shared over its boxes: a negative
// share wins over an empty box. Deleted boxes take no share.
struct SpreadAlert {
    QString text;
    bool blocking = false;   // waited for (a negative share)
};
std::optional<SpreadAlert> spreadAlert(std::span<const ProdincomeBoxModel> boxes);

// A movement's weights from its boxes in stock: net = box weights, tare =
// package weights, gross = both. Boxes flagged deleted left the movement and
// count in neither; a box or package type the reference lists do not know
// adds nothing and marks the sums unknown.
struct BoxSums {
    double brutto = 0, tara = 0, netto = 0;
    bool unknown = false;
};
struct BoxReference {
    std::span<const BoxModel> stock;   // WpStore.boxList
    std::span<const BoxModel> full;    // WpStore.fullBoxList
    std::span<const PackageTypeModel> packageTypes;
    std::span<const HarvLotModel> lots;
    std::span<const HarvPlanModel> plans;
    std::span<const MaterialModel> materials;
};
BoxSums boxSums(std::span<const InmoveBoxModel> records, const BoxReference &ref);

// A shown weight: its text, " + ?" after it while some box weight is unknown.
QString boxWeightText(std::optional<double> weight, bool unknown);

// The cells of a movement's box row: number, lot, field, material, weight,
// package weight, weighing date; "??" for what the reference lists lack.
QStringList inmoveBoxCells(const InmoveBoxModel &record, const BoxReference &ref);

// The notice before moving out of a raw (757) or weedy (111371) grain store.
std::optional<QString> senderStoreNotice(std::optional<qint64> storeType);

} // namespace vm
