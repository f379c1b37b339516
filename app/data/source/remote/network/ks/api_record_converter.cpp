// The positional records of the document lists and their conversion into
// domain models. Each record kind is one table: position, JSON type,
// required or not, conversion and the model field it fills. The same table
// drives reading and the layout the tests check.

#include "data/source/remote/network/ks/api_model_converter.h"

#include "domain/enums/range_error.h"
#include "domain/model/sys/rec_object.h"
#include "utils/date_format.h"
#include "utils/json.h"

#include <QDate>
#include <QRegularExpression>

#include <functional>
#include <limits>
#include <map>
#include <variant>

namespace vm {

// The text is stored as UTF-8, which is what message() reads back from what(), so Cyrillic text
// survives the round trip.
KsAnswerError::KsAnswerError(const QString &message) : std::runtime_error(message.toStdString()) {}
KsRequestError::KsRequestError(const QString &message) : std::runtime_error(message.toStdString()) {}

// Internals in a named namespace: the layer is compiled in unity batches.
namespace ksrec {

using Type = KsRecordMember::Type;
using TextForm = KsRecordMember::TextForm;

// How a member's JSON value becomes a field value. The choice must suit the row's Type, since
// convert() reads the value without testing it again, and also the field's C++ type, since
// assign() takes exactly that alternative out of the Value. A flag row, for example, has to point
// at a bool field.
enum class Conv {
    asSent,          // integer or text as it stands
    real,            // any number as a double
    calendarDate,    // text beginning "yyyy-MM-dd": local midnight
    dateTime,        // ISO 8601 text
    wholeFromText,   // text holding a decimal whole number
    flagAbove0,
    flagEq1,         // missing or null: false
    inputType,
    status,          // missing or null: closed; other numbers as DocStatuses.fromIndex
    hreestrStatus,   // as status, and 0 also closed
    orderStatus,     // above 0: in work, otherwise closed
    dreestrType,     // missing or null: type 0
    typeTest,        // read for its type only
};

// What a missing or null member gives where that is not simply an empty field.
enum class Missing { empty, zero, minusOne, emptyText, now };

// Pointer to the model field a row fills; monostate, the default, means no field. A field of a new
// C++ type needs an alternative here and, without its optional, one in Value.
template <class M>
using Target =
    std::variant<std::monostate, qint64 M::*, std::optional<qint64> M::*, double M::*, std::optional<double> M::*,
                 QString M::*, std::optional<QString> M::*, DateTime M::*, std::optional<DateTime> M::*, bool M::*,
                 DocStatuses M::*, std::optional<InputType> M::*, DreestrTypes M::*>;

// One row of a record table. readRecord() walks the rows to fill a model, layoutOf() turns them
// into the declared layout and carriedOf() into the set of fields present, so a change to a row
// reaches all three.
template <class M>
struct Field {
    int position;
    Type type;
    // Absent and null are treated alike: either one fails a required row and gives an optional row
    // its missing value.
    bool required;
    Conv conv;
    Target<M> target = {};
    // Consulted only when missingValue() finds no rule tied to conv; for status, hreestrStatus,
    // flagEq1 and dreestrType it has no effect.
    Missing missing = Missing::empty;
};

constexpr bool yes = true;
constexpr bool no = false;
constexpr Type I = Type::integer;
constexpr Type N = Type::number;
constexpr Type T = Type::text;

// ---- the record tables

using OM = OutcomeModel;
// Positions follow the numbers in the member keys, not the row count: there is no row for 38, so
// the reader ignores that member. Rows with typeTest have no target; 46 must still be present and
// a text, or the whole record is refused.
const Field<OM> kOutcome[] = {
    {0, I, yes, Conv::asSent, &OM::serverId},
    {1, I, yes, Conv::asSent, &OM::transportId},
    {2, I, no, Conv::asSent, &OM::trailerId},
    {3, I, yes, Conv::asSent, &OM::driverId},
    {4, I, no, Conv::asSent, &OM::taskLocalId},   // the order's server id until the merge maps it
    {5, I, no, Conv::asSent, &OM::parentId},
    {6, I, no, Conv::typeTest},
    {7, I, yes, Conv::asSent, &OM::docType},
    {8, T, yes, Conv::calendarDate, &OM::docDate},
    {9, T, yes, Conv::asSent, &OM::docPref},
    {10, I, yes, Conv::asSent, &OM::docNum},
    {11, I, no, Conv::asSent, &OM::agnFromId},
    {12, I, no, Conv::asSent, &OM::cargoPointFromId},
    {13, I, yes, Conv::asSent, &OM::jurpersonFromId},
    {14, I, no, Conv::asSent, &OM::zskFromId},
    {15, I, no, Conv::asSent, &OM::zskToId},
    {16, I, yes, Conv::asSent, &OM::agnToId},
    {17, I, no, Conv::asSent, &OM::cargoPointToId},
    {18, I, no, Conv::asSent, &OM::stFromId},
    {19, I, no, Conv::asSent, &OM::cellFromId},
    {20, I, yes, Conv::asSent, &OM::stoperId},
    {21, I, yes, Conv::asSent, &OM::materialId},
    {22, I, yes, Conv::asSent, &OM::dicmountId},
    {23, I, yes, Conv::flagAbove0, &OM::introduceStatus},
    {24, N, no, Conv::real, &OM::brutto},
    {25, T, no, Conv::dateTime, &OM::bruttoDate},
    {26, N, no, Conv::real, &OM::tara},
    {27, T, no, Conv::dateTime, &OM::taraDate},
    {28, I, no, Conv::asSent, &OM::taraId},
    {29, N, no, Conv::real, &OM::netto},
    {30, I, no, Conv::asSent, &OM::wshiftId},
    {31, T, no, Conv::typeTest},
    {32, I, no, Conv::asSent, &OM::partyId},
    {33, I, no, Conv::asSent, &OM::partyFondId},
    {34, I, no, Conv::asSent, &OM::partyAgnId},
    {35, T, no, Conv::dateTime, &OM::introduceTimestamp},
    {36, I, no, Conv::asSent, &OM::faceaccId},
    {37, T, no, Conv::asSent, &OM::declarationNumb},
    {39, T, no, Conv::dateTime, &OM::lockDate},
    {40, I, no, Conv::asSent, &OM::weightUserId},
    {41, I, no, Conv::asSent, &OM::prodIncomeLocalId},   // the receipt's server id until the merge maps it
    {42, I, no, Conv::asSent, &OM::overloadLocalId},
    {43, T, no, Conv::asSent, &OM::ttnNumber},
    {44, I, no, Conv::status, &OM::status},
    {45, I, no, Conv::asSent, &OM::payerId},
    {46, T, yes, Conv::typeTest},
    {47, T, no, Conv::dateTime, &OM::changeTimestamp},
    {48, I, no, Conv::asSent, &OM::personalStorageFaceaccId},
    {49, I, no, Conv::asSent, &OM::prodOrderId},
    {50, T, no, Conv::asSent, &OM::barcode, Missing::emptyText},
    {51, I, no, Conv::inputType, &OM::bruttoInputType},
    {52, I, no, Conv::inputType, &OM::taraInputType},
    {53, I, no, Conv::flagEq1, &OM::materialIsGOST},
    {54, I, no, Conv::inputType, &OM::transportInputType},
    {55, I, no, Conv::inputType, &OM::trailerInputType},
    {56, I, no, Conv::inputType, &OM::driverInputType},
    {57, T, no, Conv::asSent, &OM::weightComment},
    {58, I, no, Conv::asSent, &OM::chUserWeightCommentId},
    {59, I, no, Conv::flagEq1, &OM::isOverloaded},
};

using PM = ProdIncomeModel;
const Field<PM> kProdIncome[] = {
    {0, I, yes, Conv::asSent, &PM::serverId},
    {1, I, yes, Conv::asSent, &PM::docType},
    {2, T, yes, Conv::calendarDate, &PM::docDate},
    {3, T, yes, Conv::asSent, &PM::docPref},
    {4, T, yes, Conv::wholeFromText, &PM::docNum},
    {5, I, yes, Conv::asSent, &PM::techId},
    {6, I, yes, Conv::asSent, &PM::materialId},
    {7, I, yes, Conv::asSent, &PM::dicmountId},
    {8, I, yes, Conv::asSent, &PM::pStoreId},
    {9, I, yes, Conv::asSent, &PM::hStoreId},
    {10, I, no, Conv::asSent, &PM::hCellId},
    {11, I, no, Conv::asSent, &PM::pStoperInId},
    {12, I, no, Conv::asSent, &PM::pStoperOutId},
    {13, I, yes, Conv::asSent, &PM::hStoperInId},
    {14, I, yes, Conv::flagAbove0, &PM::introduceStatus},
    {15, T, no, Conv::dateTime, &PM::introduceTimestamp},
    {16, I, yes, Conv::asSent, &PM::jurpersonId},
    {17, I, yes, Conv::asSent, &PM::zskId},
    {18, I, yes, Conv::asSent, &PM::transportId},
    {19, I, no, Conv::asSent, &PM::trailerId},
    {20, I, yes, Conv::asSent, &PM::driverId},
    {21, N, yes, Conv::real, &PM::brutto},
    {22, N, yes, Conv::real, &PM::tara},
    {23, I, no, Conv::asSent, &PM::taraId},
    {24, N, yes, Conv::real, &PM::netto},
    {25, T, yes, Conv::dateTime, &PM::bruttoDate},
    {26, T, yes, Conv::dateTime, &PM::taraDate},
    {27, I, yes, Conv::asSent, &PM::techoperId},
    {28, I, no, Conv::asSent, &PM::partyId},
    {29, I, yes, Conv::asSent, &PM::wshiftId},
    {30, I, yes, Conv::asSent, &PM::userId},
    {31, I, no, Conv::asSent, &PM::prodOrderId},
    {32, I, no, Conv::asSent, &PM::dreestrLocalId},   // server ids until the merge maps them
    {33, I, no, Conv::asSent, &PM::ireestrLocalId},
    {34, T, no, Conv::dateTime, &PM::lockDate},
    {35, T, yes, Conv::dateTime, &PM::createTimestamp},
    {36, T, no, Conv::dateTime, &PM::changeTimestamp},
    {37, I, no, Conv::typeTest},
    {38, I, no, Conv::asSent, &PM::prodOrderInId},
    {39, I, no, Conv::inputType, &PM::bruttoInputType},
    {40, I, no, Conv::inputType, &PM::taraInputType},
    {41, I, no, Conv::flagEq1, &PM::switchToBox},
    {42, I, no, Conv::inputType, &PM::transportInputType},
    {43, I, no, Conv::inputType, &PM::trailerInputType},
    {44, I, no, Conv::inputType, &PM::driverInputType},
    {45, T, no, Conv::asSent, &PM::weightComment},
    {46, I, no, Conv::asSent, &PM::chUserWeightCommentId},
};

using IM = InmoveModel;
// Position 9 has two rows because one member fills both zskFromId and zskToId. They must stay next
// to each other, as layoutOf() drops a repeated position only when it directly follows its twin.
// An absent wshiftId becomes -1, and 34 has no row.
const Field<IM> kInmove[] = {
    {0, I, yes, Conv::asSent, &IM::serverId},
    {1, I, yes, Conv::asSent, &IM::transportId},
    {2, I, no, Conv::asSent, &IM::trailerId},
    {3, I, yes, Conv::asSent, &IM::driverId},
    {4, I, yes, Conv::asSent, &IM::docType},
    {5, T, yes, Conv::calendarDate, &IM::docDate},
    {6, T, yes, Conv::asSent, &IM::docPref},
    {7, I, yes, Conv::asSent, &IM::docNum},
    {8, I, yes, Conv::asSent, &IM::jurpersonId},
    {9, I, yes, Conv::asSent, &IM::zskFromId},
    {9, I, yes, Conv::asSent, &IM::zskToId},
    {10, I, yes, Conv::asSent, &IM::stFromId},
    {11, I, no, Conv::asSent, &IM::cellFrom},
    {12, I, yes, Conv::asSent, &IM::stToId},
    {13, I, no, Conv::asSent, &IM::cellTo},
    {14, I, yes, Conv::asSent, &IM::stoperFromId},
    {15, I, yes, Conv::asSent, &IM::stoperToId},
    {16, I, yes, Conv::asSent, &IM::materialId},
    {17, I, yes, Conv::asSent, &IM::dicmountId},
    {18, N, yes, Conv::real, &IM::brutto},
    {19, I, yes, Conv::flagAbove0, &IM::introduceStatus},
    {20, T, yes, Conv::dateTime, &IM::bruttoDate},
    {21, N, yes, Conv::real, &IM::netto},
    {22, I, yes, Conv::asSent, &IM::userId},
    {23, I, no, Conv::asSent, &IM::wshiftId, Missing::minusOne},
    {24, T, no, Conv::typeTest},
    {25, N, yes, Conv::real, &IM::tara},
    {26, T, yes, Conv::dateTime, &IM::taraDate},
    {27, I, no, Conv::asSent, &IM::taraId},
    {28, I, no, Conv::asSent, &IM::partyId},
    {29, I, yes, Conv::asSent, &IM::partyFondId},
    {30, I, yes, Conv::asSent, &IM::partyAgnId},
    {31, T, no, Conv::dateTime, &IM::introduceTimestamp},
    {32, I, no, Conv::asSent, &IM::dreestrLocalId},
    {33, I, no, Conv::asSent, &IM::ireestrLocalId},
    {35, T, no, Conv::dateTime, &IM::lockDate},
    {36, T, yes, Conv::dateTime, &IM::createTimestamp},
    {37, T, no, Conv::dateTime, &IM::changeTimestamp},
    {38, I, no, Conv::typeTest},
    {39, I, no, Conv::asSent, &IM::prodOrderId},
    {40, I, no, Conv::asSent, &IM::harvLotId},
    {41, I, no, Conv::asSent, &IM::prodOrderOutId},
    {42, I, no, Conv::inputType, &IM::bruttoInputType},
    {43, I, no, Conv::inputType, &IM::taraInputType},
    {44, I, no, Conv::flagEq1, &IM::switchToBox},
    {45, I, no, Conv::inputType, &IM::transportInputType},
    {46, I, no, Conv::inputType, &IM::trailerInputType},
    {47, I, no, Conv::inputType, &IM::driverInputType},
    {48, T, no, Conv::asSent, &IM::weightComment},
    {49, I, no, Conv::asSent, &IM::chUserWeightCommentId},
};

// The production receipt's boxes and the trip's boxes share one form.
template <class B>
struct BoxLayout {
    // B must offer all these member names with types that Target knows. Neither status nor zskId
    // nor jurpersonId is among them, so the two box converters set those after reading.
    static constexpr Field<B> fields[] = {
        {0, I, yes, Conv::asSent, &B::serverId},
        {1, I, yes, Conv::asSent, &B::parentLocalId},   // the parent's server id until the merge maps it
        {2, I, yes, Conv::asSent, &B::number},
        {3, I, yes, Conv::asSent, &B::harvLotId},
        {4, N, no, Conv::real, &B::weight},
        {5, I, yes, Conv::asSent, &B::typeId},
        {6, I, no, Conv::asSent, &B::percent},
        {7, I, no, Conv::asSent, &B::partyId},
        {8, T, yes, Conv::dateTime, &B::createTimestamp},
        {9, T, no, Conv::dateTime, &B::changeTimestamp},
    };
};

using IBM = InmoveBoxModel;
const Field<IBM> kInmoveBox[] = {
    {0, I, yes, Conv::asSent, &IBM::serverId},
    {1, I, yes, Conv::asSent, &IBM::parentLocalId},
    {2, I, no, Conv::asSent, &IBM::partyId},
    {3, I, yes, Conv::asSent, &IBM::boxNumber},
    {4, T, yes, Conv::dateTime, &IBM::createTimestamp},
    {5, T, no, Conv::dateTime, &IBM::changeTimestamp},
};

using RM = HreestrReisModel;
// Unlike a production receipt, a trip brings its own status, at 25, and the converter keeps it.
// tara, taraDate and netto may be absent while brutto and its date are required, so a trip weighed
// only once still converts.
const Field<RM> kHreestrReis[] = {
    {0, I, yes, Conv::asSent, &RM::serverId},
    {1, I, yes, Conv::asSent, &RM::parentId},   // the registry's server id
    {2, I, no, Conv::asSent, &RM::partyId},
    {3, I, yes, Conv::asSent, &RM::transportId},
    {4, I, no, Conv::asSent, &RM::trailerId},
    {5, I, yes, Conv::asSent, &RM::driverId},
    {6, N, yes, Conv::real, &RM::brutto},
    {7, T, yes, Conv::dateTime, &RM::bruttoDate},
    {8, N, no, Conv::real, &RM::tara},
    {9, T, no, Conv::dateTime, &RM::taraDate},
    {10, N, no, Conv::real, &RM::netto},
    {11, I, yes, Conv::asSent, &RM::materialId},
    {12, I, yes, Conv::asSent, &RM::dicmountId},
    {13, I, yes, Conv::asSent, &RM::partyAgnId},
    {14, I, yes, Conv::asSent, &RM::partyFondId},
    {15, I, no, Conv::asSent, &RM::storageId},
    {16, I, yes, Conv::flagAbove0, &RM::introduceStatus},
    {17, T, no, Conv::dateTime, &RM::introduceTimestamp},
    {18, I, no, Conv::asSent, &RM::dreestrId},
    {19, I, yes, Conv::flagAbove0, &RM::signNight},
    {20, I, no, Conv::asSent, &RM::cellToId},
    {21, T, no, Conv::dateTime, &RM::lockDate},
    {22, T, yes, Conv::dateTime, &RM::createTimestamp},
    {23, T, no, Conv::dateTime, &RM::changeTimestamp},
    {24, I, no, Conv::typeTest},
    {25, I, no, Conv::status, &RM::status},
    {26, I, no, Conv::asSent, &RM::taraLocalId},
    {27, I, no, Conv::asSent, &RM::harvLotId},
    {28, I, no, Conv::asSent, &RM::prodOrderId},
    {29, T, no, Conv::asSent, &RM::barcode, Missing::emptyText},
    {30, I, no, Conv::asSent, &RM::wpId},
    {31, I, no, Conv::inputType, &RM::bruttoInputType},
    {32, I, no, Conv::inputType, &RM::taraInputType},
    {33, I, no, Conv::flagEq1, &RM::switchToBox},
    {34, I, no, Conv::inputType, &RM::transportInputType},
    {35, I, no, Conv::inputType, &RM::trailerInputType},
    {36, I, no, Conv::inputType, &RM::driverInputType},
    {37, T, no, Conv::asSent, &RM::weightComment},
    {38, I, no, Conv::asSent, &RM::chUserWeightCommentId},
};

using TM = HreestrTicketModel;
const Field<TM> kHreestrTicket[] = {
    {0, I, yes, Conv::asSent, &TM::serverId},
    {1, I, no, Conv::asSent, &TM::parentLocalId},   // the trip's server id
    {2, I, no, Conv::asSent, &TM::fieldId},
    {3, I, no, Conv::asSent, &TM::techId},
    {4, I, yes, Conv::asSent, &TM::driverId},
    {5, N, no, Conv::real, &TM::bunkerFill},
    {6, N, no, Conv::real, &TM::culcWeight},
    {7, I, no, Conv::asSent, &TM::talonNumb},
    {8, T, no, Conv::asSent, &TM::snote},
    {9, T, no, Conv::dateTime, &TM::unloadDate},
    {10, I, no, Conv::asSent, &TM::bDriverId},
    {11, T, yes, Conv::typeTest},
    {12, T, no, Conv::dateTime, &TM::changeTimestamp},
    {13, T, no, Conv::dateTime, &TM::lockDate},
    {14, T, no, Conv::asSent, &TM::talonNumbNew},
};

using GM = HreestrConGroupModel;
const Field<GM> kHreestrConGroup[] = {
    {0, I, yes, Conv::asSent, &GM::serverId},
    {1, I, yes, Conv::asSent, &GM::parentLocalId},   // the trip's server id
    {2, I, no, Conv::asSent, &GM::fieldId},
    {3, I, no, Conv::asSent, &GM::harvLotId},
    {4, I, no, Conv::asSent, &GM::sortId},
    {5, I, yes, Conv::asSent, &GM::typeId},
    {6, I, yes, Conv::asSent, &GM::count},
    {7, N, no, Conv::real, &GM::brutto},
    {8, N, no, Conv::real, &GM::netto},
    {9, T, yes, Conv::dateTime, &GM::createTimestamp},
    {10, T, no, Conv::dateTime, &GM::changeTimestamp},
    {11, I, no, Conv::asSent, &GM::purtNumber},
};

using HM = HreestrModel;
// An absent whiftDate becomes the current moment, while a present one becomes midnight of its day,
// so reading the same record twice can give different values. The ids with Missing::zero read as 0
// when absent. Position 8 has no row.
const Field<HM> kHreestr[] = {
    {0, I, yes, Conv::asSent, &HM::serverId},
    {1, I, no, Conv::asSent, &HM::zskId, Missing::zero},
    {2, I, no, Conv::asSent, &HM::wshiftId, Missing::zero},
    {3, I, no, Conv::asSent, &HM::docType},
    {4, T, no, Conv::asSent, &HM::docPref},
    {5, I, no, Conv::asSent, &HM::docNum},
    {6, T, no, Conv::calendarDate, &HM::whiftDate, Missing::now},
    {7, I, no, Conv::asSent, &HM::weightUserId, Missing::zero},
    {9, I, no, Conv::asSent, &HM::stoperId, Missing::zero},
    {10, I, no, Conv::hreestrStatus, &HM::status},
    {11, I, no, Conv::flagEq1, &HM::locked},
    {12, T, no, Conv::dateTime, &HM::createTimestamp},
    {13, T, no, Conv::dateTime, &HM::changeTimestamp},
};

using RRM = IreestrModel;
const Field<RRM> kIreestr[] = {
    {0, I, yes, Conv::asSent, &RRM::serverId},
    {1, I, no, Conv::asSent, &RRM::zskId, Missing::zero},
    {2, I, no, Conv::asSent, &RRM::wshiftId, Missing::zero},
    {3, T, no, Conv::calendarDate, &RRM::docDate, Missing::now},
    {4, I, no, Conv::asSent, &RRM::weightUserId, Missing::zero},
    {5, I, no, Conv::status, &RRM::status},
    {6, T, no, Conv::dateTime, &RRM::createTimestamp},
    {7, T, no, Conv::dateTime, &RRM::changeTimestamp},
};

using DM = DreestrModel;
const Field<DM> kDreestr[] = {
    {0, I, yes, Conv::asSent, &DM::serverId},
    {1, I, yes, Conv::asSent, &DM::zskId},
    {2, I, yes, Conv::asSent, &DM::docType},
    {3, T, yes, Conv::asSent, &DM::docPref},
    {4, I, yes, Conv::asSent, &DM::docNum},
    {5, T, yes, Conv::calendarDate, &DM::docDate},
    {6, I, yes, Conv::asSent, &DM::docStatus},
    {7, I, no, Conv::dreestrType, &DM::reestrType},
    {8, T, no, Conv::dateTime, &DM::lockDate},
    {9, T, yes, Conv::dateTime, &DM::createTimestamp},
    {10, T, no, Conv::dateTime, &DM::changeTimestamp},
};

using OTM = OutcomeTaskModel;
// Position 13 is required, so a task's status is always decided by its number: 2 gives inWork, 0
// or -1 gives closed. Position 14 has no row, and 12 and 18 are only checked for type.
const Field<OTM> kOutcomeTask[] = {
    {0, I, yes, Conv::asSent, &OTM::serverId},
    {1, I, no, Conv::asSent, &OTM::docType},
    {2, T, no, Conv::asSent, &OTM::docPref},
    {3, I, no, Conv::asSent, &OTM::docNum},
    {4, I, yes, Conv::asSent, &OTM::materialId},
    {5, I, yes, Conv::asSent, &OTM::partyFondId},
    {6, I, yes, Conv::asSent, &OTM::partyAgnId},
    {7, I, no, Conv::asSent, &OTM::zskFromId},
    {8, I, no, Conv::asSent, &OTM::agnToId},
    {9, I, no, Conv::asSent, &OTM::zskToId},
    {10, I, no, Conv::asSent, &OTM::faceaccId},
    {11, T, yes, Conv::calendarDate, &OTM::docDate},
    {12, I, no, Conv::typeTest},
    {13, I, yes, Conv::orderStatus, &OTM::status},
    {15, I, no, Conv::asSent, &OTM::cargoPointToId},
    {16, I, no, Conv::asSent, &OTM::cargoPointFromId},
    {17, T, no, Conv::asSent, &OTM::declarationNumb},
    {18, I, no, Conv::typeTest},
    {19, I, no, Conv::asSent, &OTM::prodOrderId},
    {20, I, no, Conv::asSent, &OTM::payerId},
    {21, T, no, Conv::dateTime, &OTM::createTimestamp},
    {22, T, no, Conv::dateTime, &OTM::changeTimestamp},
    {23, T, no, Conv::dateTime, &OTM::lockDate},
};

// Records of this program's own operations.
using PersM = PersonModel;
// The sign flags turn true for exactly 1; absent, null or another integer reads as false. An
// absent post becomes an empty text, a fallback that login and pin do not have.
const Field<PersM> kPerson[] = {
    {0, I, yes, Conv::asSent, &PersM::id},
    {1, T, yes, Conv::asSent, &PersM::name},
    {2, T, no, Conv::asSent, &PersM::post, Missing::emptyText},
    {3, I, no, Conv::asSent, &PersM::userId},
    {4, T, no, Conv::asSent, &PersM::login},
    {5, T, no, Conv::asSent, &PersM::pin},
    {6, I, no, Conv::flagEq1, &PersM::signAdmin},
    {7, I, no, Conv::flagEq1, &PersM::signDocs},
    {8, I, no, Conv::flagEq1, &PersM::signMobile},
    {9, I, no, Conv::flagEq1, &PersM::signSupport},
};

using ISR = InmoveStatusResponseModel;
const Field<ISR> kInmoveStatus[] = {
    {0, I, yes, Conv::asSent, &ISR::stFromId},      {1, I, no, Conv::asSent, &ISR::cellFrom, Missing::zero},
    {2, I, yes, Conv::asSent, &ISR::stToId},        {3, I, no, Conv::asSent, &ISR::cellTo, Missing::zero},
    {4, I, yes, Conv::flagAbove0, &ISR::docStatus},
};

// ---- reading

using Value = std::variant<qint64, double, QString, DateTime, bool, DocStatuses, InputType, DreestrTypes>;

// Builds the key with its quotation marks, for error texts only; memberOf() and carriedOf() build
// the bare key they look up.
QString keyOf(int position)
{
    return QStringLiteral("\"_") + QString::number(position) + QLatin1Char('"');
}

// [[noreturn]] is what lets the date cases of convert() end in a call to fail() with no return or
// break after it.
[[noreturn]] void fail(int position, const QString &what)
{
    throw KsAnswerError(keyOf(position) + QStringLiteral(": ") + what);
}

// Gives a null pointer for an absent member and for a JSON null, so callers cannot tell the two
// apart. The pointer leads into record and holds only while record lives unchanged.
const Json *memberOf(const Json &record, int position)
{
    const auto it = record.find("_" + std::to_string(position));
    return it == record.end() || it->is_null() ? nullptr : &*it;
}

// An integer passes as a number, but not the reverse: 5 satisfies both types, while 5.0 is stored
// as floating point and fails a row that asks for an integer.
bool hasType(const Json &value, Type type)
{
    switch (type) {
    case Type::integer:
        return value.is_number_integer();
    case Type::number:
        return value.is_number();
    case Type::text:
        return value.is_string();
    }
    return false;
}

QString typeName(Type type)
{
    switch (type) {
    case Type::integer:
        return QStringLiteral("ожидалось целое число");
    case Type::number:
        return QStringLiteral("ожидалось число");
    case Type::text:
        return QStringLiteral("ожидался текст");
    }
    return {};
}

// An integer past 64 signed bits is no id or count of this system; read as
// it stands it would wrap (to -1 and the like).
bool outOfRange(const Json &value)
{
    // The JSON library keeps a parsed non-negative integer as unsigned, so 9223372036854775807
    // passes and 9223372036854775808 is out of range. A negative or fractional value never trips
    // this test.
    return value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max());
}

qint64 integerOf(const Json &value)
{
    if (outOfRange(value))
        throw KsAnswerError(QStringLiteral("целое число вне допустимого диапазона"));
    return value.is_number_unsigned() ? qint64(value.get<quint64>()) : value.get<qint64>();
}

QString textOf(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// Takes the leading date and ignores what follows: "2024-03-05T23:30:00Z" gives 5 March at
// midnight, with no shift from UTC. Text that starts otherwise gives nothing, and convert() turns
// that into an error.
std::optional<DateTime> calendarDate(const QString &text)
{
    // Compiled once and shared by all calls. The pattern is anchored at the start only, which is
    // what lets a time follow the date.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    // The digits can match and still be no date: 2023-02-30 stops here, before fromParts() sees
    // it.
    if (!QDate::isValid(year, month, day))
        return std::nullopt;
    return DateTime::fromParts(year, month, day);
}

// Turns a present value into the Value alternative the row's field needs. The caller has already
// ruled out null, a wrong JSON type and an integer out of range; position serves the error texts
// only.
Value convert(const Json &value, Conv conv, int position)
{
    switch (conv) {
    case Conv::asSent:
        if (value.is_string())
            return textOf(value);
        return integerOf(value);
    case Conv::real:
        // A whole number is accepted too: 12 becomes 12.0, so the field gets a double whichever
        // way the server writes the number.
        return value.get<double>();
    case Conv::calendarDate:
        if (const auto date = calendarDate(textOf(value)))
            return *date;
        fail(position, QStringLiteral("не дата вида yyyy-MM-dd: ") + textOf(value));
    case Conv::dateTime:
        // A text that does not parse stops the whole record, even in an optional row; only an
        // absent or null member may go without a date.
        if (const auto at = DateTime::parse(textOf(value)))
            return *at;
        fail(position, QStringLiteral("не дата и время ISO 8601: ") + textOf(value));
    case Conv::wholeFromText: {
        bool ok = false;
        // Spaces around the number are dropped and the base is ten, so " 0125 " gives 125. Empty
        // text, "12a" and a number beyond 64 bits leave ok false and fail the row.
        const qint64 number = textOf(value).trimmed().toLongLong(&ok);
        if (!ok)
            fail(position, QStringLiteral("не целое число: ") + textOf(value));
        return number;
    }
    case Conv::flagAbove0:
        // A positive number counts as set: 2 gives true, 0 and -1 give false.
        return integerOf(value) > 0;
    case Conv::flagEq1:
        // Stricter than flagAbove0: 2 gives false here.
        return integerOf(value) == 1;
    case Conv::inputType:
        return *InputType::fromIndex(integerOf(value));
    case Conv::status:
        return DocStatuses::fromIndex(integerOf(value));
    case Conv::hreestrStatus:
        // 0 is caught before the general lookup, so it means closed for this record whatever
        // fromIndex() makes of 0.
        return integerOf(value) == 0 ? DocStatuses::closed : DocStatuses::fromIndex(integerOf(value));
    case Conv::orderStatus:
        return integerOf(value) > 0 ? DocStatuses::inWork : DocStatuses::closed;
    case Conv::dreestrType:
        return DreestrTypes::fromValue(integerOf(value));
    case Conv::typeTest:
        break;
    }
    // readRecord() never calls convert() for a typeTest row, so this 0 ends up in no field.
    return qint64(0);
}

// What a missing or null member gives, or nothing for an empty field.
std::optional<Value> missingValue(Conv conv, Missing missing)
{
    switch (conv) {
    case Conv::status:
    case Conv::hreestrStatus:
        return DocStatuses::closed;
    case Conv::flagEq1:
        return false;
    case Conv::dreestrType:
        return DreestrTypes::fromValue(0);
    default:
        break;
    }
    // Reached only by conversions without a rule of their own above. With empty, assign() clears
    // an optional field and leaves a plain one at the model's default.
    switch (missing) {
    case Missing::empty:
        return std::nullopt;
    case Missing::zero:
        return qint64(0);
    case Missing::minusOne:
        return qint64(-1);
    case Missing::emptyText:
        // An empty text is still a value, so an optional text field ends up holding an empty
        // string and not nothing.
        return QString();
    case Missing::now:
        return DateTime::currentLocal();
    }
    return std::nullopt;
}

// Gives a field's type without its optional: QString for both QString and std::optional<QString>.
// assign() uses it to name the alternative to take from the Value and to see whether a field can
// be empty.
template <class T>
struct Plain {
    using type = T;
};
template <class T>
struct Plain<std::optional<T>> {
    using type = T;
};

// Writes one value through the row's member pointer. std::visit picks the pointer's type at run
// time, and the if constexpr branches compile only what suits that type, so a row without a target
// writes nothing.
template <class M>
void assign(M &model, const Target<M> &target, const std::optional<Value> &value)
{
    std::visit(
        [&](auto member) {
            if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
                using FieldType = std::remove_reference_t<decltype(model.*member)>;
                if (value) {
                    // std::get does no conversion: a qint64 offered to a double field throws
                    // std::bad_variant_access, so a table row whose conv does not suit its target
                    // shows up at run time and not at compile time.
                    model.*member = std::get<typename Plain<FieldType>::type>(*value);
                } else if constexpr (!std::is_same_v<FieldType, typename Plain<FieldType>::type>) {
                    // Clears what the starting model held. A plain field with no value has no
                    // branch here and keeps the model's default.
                    model.*member = std::nullopt;
                }
            }
        },
        target);
}

// Fills a model from one record, row by row in table order, and throws at the first member that
// breaks its row's rules, so a caller gets either a whole model or none. Members with no row are
// ignored, and fields with no row keep what model came in with.
template <class M, std::size_t Count>
M readRecord(const Json &record, const Field<M> (&fields)[Count], M model = M{})
{
    if (!record.is_object())
        throw KsAnswerError(QStringLiteral("запись не объект JSON"));
    for (const Field<M> &field : fields) {
        const Json *value = memberOf(record, field.position);
        if (!value) {
            if (field.required)
                fail(field.position, QStringLiteral("нет обязательного значения"));
            // Needed even though the model starts from defaults, since a row may ask for 0, -1 or
            // the current time.
            assign(model, field.target, missingValue(field.conv, field.missing));
            continue;
        }
        // Type and range are tested for typeTest rows as well; for a present value these tests are
        // all that such a row does.
        if (!hasType(*value, field.type))
            fail(field.position, typeName(field.type));
        // Tested here although integerOf() would refuse the value too, because this message names
        // the position and because a number row never reaches integerOf().
        if (outOfRange(*value))
            fail(field.position, QStringLiteral("целое число вне допустимого диапазона"));
        if (field.conv != Conv::typeTest)
            assign(model, field.target, convert(*value, field.conv, field.position));
    }
    return model;
}

// Describes a table as the list recordLayout() returns. Rows keep the table's order, which ascends
// by position, and so the result is in key order.
template <class M, std::size_t Count>
QList<KsRecordMember> layoutOf(const Field<M> (&fields)[Count])
{
    QList<KsRecordMember> members;
    for (const Field<M> &field : fields) {
        // Compares with the last entry only, so rows sharing a position must be neighbours. The
        // two rows for 9 in kInmove give one entry, built from the first of them.
        if (!members.isEmpty() && members.back().position == field.position)
            continue;   // one member filling two fields
        TextForm form = TextForm::plain;
        if (field.conv == Conv::calendarDate)
            form = TextForm::calendarDate;
        else if (field.conv == Conv::dateTime)
            form = TextForm::dateTime;
        else if (field.conv == Conv::wholeFromText)
            form = TextForm::wholeNumber;
        members.append({field.position, field.type, field.required, form});
    }
    return members;
}

// The fields a record holds: every field its table fills from a member the
// record has. The places of the table's fields in the model's field list are
// found once per table.
template <class M, std::size_t Count>
std::vector<bool> carriedOf(const Json &record, const Field<M> (&fields)[Count])
{
    // A static local belongs to one instantiation, chosen by M and Count and not by the array
    // passed. That works because each model has a single table; two tables of equal length for one
    // model would share the places of whichever was used first.
    static const std::vector<int> places = [&] {
        std::vector<int> found;
        for (const Field<M> &field : fields) {
            found.push_back(std::visit(
                [](auto member) {
                    // A row without a target fills no field, and -1 tells the loop below to pass
                    // it over.
                    if constexpr (std::is_same_v<decltype(member), std::monostate>)
                        return -1;
                    else
                        return carried_fields::indexOf(member);
                },
                field.target));
        }
        return found;
    }();
    // One flag per model field, in the order of the model's own field list, which need not match
    // the table's order.
    std::vector<bool> carried(std::size_t(M::kFieldCount), false);
    // Answers with all flags false where readRecord() would throw.
    if (!record.is_object())
        return carried;
    for (std::size_t i = 0; i < Count; ++i) {
        // contains() is true for a null member, which memberOf() reports as absent, so a null the
        // server sent is told apart from a member it left out. In an Inmove record "_9" marks both
        // zskFromId and zskToId. The sign test comes first because -1 is no index.
        if (places[i] >= 0 && record.contains("_" + std::to_string(fields[i].position)))
            carried[std::size_t(places[i])] = true;
    }
    return carried;
}

// Maps a model type to its record table. The general form is declared but has no body, and
// carriedFields() relies on that to see that a model has no table. A new table needs a
// specialisation here and a matching instantiation further down.
template <class M>
struct TableOf;
template <>
struct TableOf<OutcomeModel> {
    static constexpr const auto &fields = kOutcome;
};
template <>
struct TableOf<ProdIncomeModel> {
    static constexpr const auto &fields = kProdIncome;
};
template <>
struct TableOf<ProdincomeBoxModel> {
    static constexpr const auto &fields = BoxLayout<ProdincomeBoxModel>::fields;
};
template <>
struct TableOf<InmoveModel> {
    static constexpr const auto &fields = kInmove;
};
template <>
struct TableOf<InmoveBoxModel> {
    static constexpr const auto &fields = kInmoveBox;
};
template <>
struct TableOf<HreestrReisModel> {
    static constexpr const auto &fields = kHreestrReis;
};
template <>
struct TableOf<HreestrTicketModel> {
    static constexpr const auto &fields = kHreestrTicket;
};
template <>
struct TableOf<HreestrConGroupModel> {
    static constexpr const auto &fields = kHreestrConGroup;
};
template <>
struct TableOf<HreestrBoxModel> {
    static constexpr const auto &fields = BoxLayout<HreestrBoxModel>::fields;
};
template <>
struct TableOf<HreestrModel> {
    static constexpr const auto &fields = kHreestr;
};
template <>
struct TableOf<IreestrModel> {
    static constexpr const auto &fields = kIreestr;
};
template <>
struct TableOf<DreestrModel> {
    static constexpr const auto &fields = kDreestr;
};
template <>
struct TableOf<OutcomeTaskModel> {
    static constexpr const auto &fields = kOutcomeTask;
};

// The certificate record reads its dates with the server's own pattern and
// looks its statuses up strictly.
std::optional<DateTime> vsdDate(const Json &record, int position)
{
    // Absent, null and empty text all give no date; another text must be readable by the day-first
    // formatter or the record is refused.
    const Json *value = memberOf(record, position);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(position, typeName(Type::text));
    const QString text = textOf(*value);
    if (text.isEmpty())
        return std::nullopt;
    if (const auto at = kDateTimeFormatter.tryParse(text))
        return at;
    fail(position, QStringLiteral("не дата вида dd.MM.yyyy HH:mm:ss: ") + text);
}

std::optional<qint64> vsdInteger(const Json &record, int position)
{
    // Applies the same tests as an optional integer row of readRecord(), but hands back the
    // number, so each caller chooses its own value for an absent one.
    const Json *value = memberOf(record, position);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        fail(position, typeName(Type::integer));
    if (outOfRange(*value))
        fail(position, QStringLiteral("целое число вне допустимого диапазона"));
    return integerOf(*value);
}

std::optional<QString> vsdText(const Json &record, int position)
{
    // An empty text comes back as a text, not as nothing; the caller decides whether that counts
    // as a value, as it does for vsdUuid.
    const Json *value = memberOf(record, position);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(position, typeName(Type::text));
    return textOf(*value);
}

}   // namespace ksrec

// The record's own status at position 44 is kept, with closed for an absent one, so nothing is set
// after reading.
OutcomeModel ApiModelConverter::toDomainOutcome(const Json &record)
{
    return ksrec::readRecord(record, ksrec::kOutcome);
}

ProdIncomeModel ApiModelConverter::toDomainProdIncome(const Json &record)
{
    ProdIncomeModel model = ksrec::readRecord(record, ksrec::kProdIncome);
    // The list carries no status for this kind, so a document read from the server is taken as
    // closed.
    model.status = DocStatuses::closed;
    return model;
}

ProdincomeBoxModel ApiModelConverter::toDomainProdincomeBox(const Json &record)
{
    ProdincomeBoxModel model = ksrec::readRecord(record, ksrec::BoxLayout<ProdincomeBoxModel>::fields);
    model.status = DocStatuses::closed;
    // No member gives these two ids, and doc_prodincome_boxes does not allow null for them, so the
    // model gets -1.
    model.zskId = -1;
    model.jurpersonId = -1;
    return model;
}

InmoveModel ApiModelConverter::toDomainInmove(const Json &record)
{
    InmoveModel model = ksrec::readRecord(record, ksrec::kInmove);
    model.status = DocStatuses::closed;
    return model;
}

InmoveBoxModel ApiModelConverter::toDomainInmoveBox(const Json &record)
{
    InmoveBoxModel model = ksrec::readRecord(record, ksrec::kInmoveBox);
    model.status = DocStatuses::closed;
    return model;
}

HreestrReisModel ApiModelConverter::toDomainHreestrReis(const Json &record)
{
    HreestrReisModel model = ksrec::readRecord(record, ksrec::kHreestrReis);
    // Only the two ids the record lacks are set; status stays as read from position 25.
    model.zskId = -1;
    model.jurpersonId = -1;
    return model;
}

HreestrTicketModel ApiModelConverter::toDomainHreestrTicket(const Json &record)
{
    HreestrTicketModel model = ksrec::readRecord(record, ksrec::kHreestrTicket);
    model.status = DocStatuses::closed;
    model.zskId = -1;
    model.jurpersonId = -1;
    return model;
}

HreestrConGroupModel ApiModelConverter::toDomainHreestrConGroup(const Json &record)
{
    HreestrConGroupModel model = ksrec::readRecord(record, ksrec::kHreestrConGroup);
    model.status = DocStatuses::closed;
    return model;
}

HreestrBoxModel ApiModelConverter::toDomainHreestrBox(const Json &record)
{
    HreestrBoxModel model = ksrec::readRecord(record, ksrec::BoxLayout<HreestrBoxModel>::fields);
    model.status = DocStatuses::closed;
    model.zskId = -1;
    model.jurpersonId = -1;
    return model;
}

HreestrModel ApiModelConverter::toDomainHreestr(const Json &record)
{
    return ksrec::readRecord(record, ksrec::kHreestr);
}

IreestrModel ApiModelConverter::toDomainIreestr(const Json &record)
{
    IreestrModel model = ksrec::readRecord(record, ksrec::kIreestr);
    model.locked = false;
    return model;
}

DreestrModel ApiModelConverter::toDomainDreestr(const Json &record)
{
    DreestrModel model = ksrec::readRecord(record, ksrec::kDreestr);
    model.status = DocStatuses::closed;
    // The record has no jurperson member, so the field is left explicitly without a value, not at
    // -1 as in the boxes.
    model.jurpersonId.reset();
    return model;
}

OutcomeTaskModel ApiModelConverter::toDomainOutcomeTask(const Json &record)
{
    OutcomeTaskModel model = ksrec::readRecord(record, ksrec::kOutcomeTask);
    model.locked = false;
    return model;
}

// Reads without a record table, as its rules differ: an empty text counts as absent for the dates
// and the uuid, dates are day-first, and what an absent number gives is chosen field by field.
FgisMercuryModel ApiModelConverter::toDomainFgisMercuryItemResponse(const Json &record)
{
    if (!record.is_object())
        throw KsAnswerError(QStringLiteral("запись не объект JSON"));
    // Only the type of errorMessage is tested; its text is not put into the model, so a caller
    // that wants it must read it from the record.
    if (const auto it = record.find("errorMessage"); it != record.end() && !it->is_null() && !it->is_string())
        throw KsAnswerError(QStringLiteral("\"errorMessage\": ") + ksrec::typeName(ksrec::Type::text));
    FgisMercuryModel model;
    model.outcomeId = ksrec::vsdInteger(record, 0).value_or(-1);
    model.regionalizationStatus = FgisMercRStatuses::fromIndex(ksrec::vsdInteger(record, 1).value_or(0));
    const auto uuid = ksrec::vsdText(record, 2);
    // An empty uuid is turned into none, so a test for a value also rules out an empty one.
    model.vsdUuid = uuid && !uuid->isEmpty() ? uuid : std::nullopt;
    model.vsdDocDate = ksrec::vsdDate(record, 3);
    model.prodactionCargoPointId = ksrec::vsdInteger(record, 4);
    model.materialArticulNumber = ksrec::vsdText(record, 5);
    model.prodactionDate = ksrec::vsdDate(record, 6);
    // An absent number leaves vsdStatus at the model's default, unlike regionalizationStatus,
    // which is then looked up as index 0.
    if (const auto status = ksrec::vsdInteger(record, 7))
        model.vsdStatus = FgisMercVsdStatuses::fromIndex(*status);
    return model;
}

PersonModel ApiModelConverter::toDomainPerson(const Json &record)
{
    return ksrec::readRecord(record, ksrec::kPerson);
}

InmoveStatusResponseModel ApiModelConverter::toDomainInmoveStatus(const Json &record)
{
    return ksrec::readRecord(record, ksrec::kInmoveStatus);
}

// Members have names here in place of positions, so the checks of readRecord() are repeated by
// hand. Only id is required; the others keep the model's default when absent.
AdmWeightZoneModel ApiModelConverter::toDomainAdmWeightZone(const Json &object)
{
    if (!object.is_object())
        throw KsAnswerError(QStringLiteral("элемент не объект JSON"));
    // Gives a null pointer for absent and for JSON null; a wrong type throws with the member's
    // name. The pointer leads into object.
    auto member = [&](const char *name, ksrec::Type type) -> const Json * {
        const auto it = object.find(name);
        if (it == object.end() || it->is_null())
            return nullptr;
        if (!ksrec::hasType(*it, type))
            throw KsAnswerError(QLatin1Char('"') + QLatin1String(name) + QStringLiteral("\": ")
                                + ksrec::typeName(type));
        return &*it;
    };
    AdmWeightZoneModel model;
    const Json *id = member("id", ksrec::Type::integer);
    if (!id)
        throw KsAnswerError(QStringLiteral("\"id\": нет обязательного значения"));
    model.id = ksrec::integerOf(*id);
    if (const Json *name = member("wp_name", ksrec::Type::text))
        model.wpName = ksrec::textOf(*name);
    if (const Json *desc = member("wp_desc", ksrec::Type::text))
        model.wpDesc = ksrec::textOf(*desc);
    if (const Json *zsk = member("wp_zsk", ksrec::Type::integer))
        model.wpZsk = ksrec::integerOf(*zsk);
    return model;
}

template <class M>
std::vector<bool> ApiModelConverter::carriedFields(const Json &record)
{
    // Asks whether TableOf<M> is defined. For a model without a table, such as FgisMercuryModel,
    // the answer is an empty list, which differs from a full-length list of false values.
    if constexpr (requires { ksrec::TableOf<M>::fields; })
        return ksrec::carriedOf(record, ksrec::TableOf<M>::fields);
    else
        return {};
}

// The template's body is visible only in this translation unit, so other units can link just the
// models named here; one more model needs one more line.
template std::vector<bool> ApiModelConverter::carriedFields<OutcomeModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<ProdIncomeModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<ProdincomeBoxModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<InmoveModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<InmoveBoxModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<HreestrReisModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<HreestrTicketModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<HreestrConGroupModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<HreestrBoxModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<HreestrModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<IreestrModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<DreestrModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<OutcomeTaskModel>(const Json &);
template std::vector<bool> ApiModelConverter::carriedFields<FgisMercuryModel>(const Json &);

QList<KsRecordMember> ApiModelConverter::recordLayout(const QString &method)
{
    // Maps an operation's name to a function, so a layout is built only when asked for, and anew
    // on each call. get_adm_wp has no entry, its records having named members. A new positional
    // list needs its entry here; without one the caller gets an empty list, not an error.
    static const std::map<QString, std::function<QList<KsRecordMember>()>> layouts = {
        {QStringLiteral("get_outcome_list"), [] { return ksrec::layoutOf(ksrec::kOutcome); }},
        {QStringLiteral("get_prod_income_list"), [] { return ksrec::layoutOf(ksrec::kProdIncome); }},
        {QStringLiteral("get_prodincome_box_list"),
         [] { return ksrec::layoutOf(ksrec::BoxLayout<ProdincomeBoxModel>::fields); }},
        {QStringLiteral("get_inmove_list"), [] { return ksrec::layoutOf(ksrec::kInmove); }},
        {QStringLiteral("get_inmove_list_box"), [] { return ksrec::layoutOf(ksrec::kInmoveBox); }},
        {QStringLiteral("get_harv_party_list"), [] { return ksrec::layoutOf(ksrec::kHreestrReis); }},
        {QStringLiteral("get_harv_ticket_list"), [] { return ksrec::layoutOf(ksrec::kHreestrTicket); }},
        {QStringLiteral("get_harv_con_group_list"), [] { return ksrec::layoutOf(ksrec::kHreestrConGroup); }},
        {QStringLiteral("get_harv_box_list"),
         [] { return ksrec::layoutOf(ksrec::BoxLayout<HreestrBoxModel>::fields); }},
        {QStringLiteral("get_hreestr_list_v2"), [] { return ksrec::layoutOf(ksrec::kHreestr); }},
        {QStringLiteral("get_ireestr_list_v2"), [] { return ksrec::layoutOf(ksrec::kIreestr); }},
        {QStringLiteral("get_driver_reestr_list"), [] { return ksrec::layoutOf(ksrec::kDreestr); }},
        {QStringLiteral("get_outcome_task_list_v2"), [] { return ksrec::layoutOf(ksrec::kOutcomeTask); }},
        {QStringLiteral("get_crew"), [] { return ksrec::layoutOf(ksrec::kPerson); }},
        {QStringLiteral("get_inmove_stat"), [] { return ksrec::layoutOf(ksrec::kInmoveStatus); }},
    };
    const auto it = layouts.find(method);
    return it == layouts.end() ? QList<KsRecordMember>() : it->second();
}

DateTime ApiModelConverter::toDomainServerTime(const QString &text)
{
    // An unreadable server time throws, and so does an empty one, unlike in vsdDate(), where an
    // empty text passes as no date.
    if (const auto at = kDateTimeFormatter.tryParse(text))
        return *at;
    throw KsAnswerError(QStringLiteral("\"server_time\": не дата вида dd.MM.yyyy HH:mm:ss: ") + text);
}

}   // namespace vm
