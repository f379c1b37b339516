#pragma once

#include "domain/enums/doc_statuses.h"
#include "domain/model/docs/outcome_model.h"
#include "domain/model/docs/prod_income_model.h"
#include "domain/model/reference/driver_model.h"
#include "domain/model/reference/faceacc_model.h"
#include "domain/model/reference/fond_model.h"
#include "domain/model/reference/tech_model.h"
#include "ui/page/doc_core/page_dialogs.h"
#include "ui/page/doc_core/page_print.h"

#include <QList>
#include <QString>

#include <optional>

// The weight rules of the shipment page that need no store: the overload
// check and split, the split receipt at the receiving site and the weight
// check of a certificate repayment.
namespace vm::outcome {

// The difference document of an overload split is dated this much later.
inline constexpr qint64 kSplitShiftSeconds = 10800;

// A real number as the system writes it in texts: whole values keep ".0".
QString realText(double value);

// What the page knows when a shipment leaves for Closed or Getting VSD.
struct OverloadInput {
    DocStatuses target;
    bool overloadOn = false;    // the docs setting of split shipments
    bool incoming = false;
    bool mercury = false;       // certificates in use
    std::optional<qint64> vehicleAxes;
    bool hasTrailer = false;
    std::optional<qint64> trailerAxes;
    QList<MaxVehileWeightModel> limits;
    std::optional<double> brutto;
    std::optional<double> tara;
};

// The outcome of the overload check: nothing to do; a refusal (the status
// goes back); or the question whose consent splits at `maximum`.
struct OverloadVerdict {
    enum class Kind { none, refused, ask };
    Kind kind = Kind::none;
    double maximum = 0;
    PageMessage message;
};

OverloadVerdict overloadVerdict(const OverloadInput &input);

// The page's values and the numbering for the difference document.
struct DifferenceSource {
    OutcomeModel page;          // the main document as the page stores it, before the split
    qint64 mainLocalId = -1;
    double maximum = 0;
    std::optional<double> bruttoAuto;
    qint64 docType = 0;
    QString docPref;
    qint64 docNum = 0;
    QString barcode;            // a fresh GUID, never the main document's
    bool mercury = false;
    std::optional<qint64> zskFromId;      // the outcome task's
    std::optional<qint64> wshiftId;
    std::optional<qint64> userId;
    bool driverKnownToServer = true;      // the page's driver is one of the server's drivers
};

// The difference document, or the text naming what it lacks (no number,
// no waybill number, no gross or tare time, no fresh GUID): nothing is
// written when it lacks anything.
struct DifferenceDoc {
    std::optional<OutcomeModel> doc;
    QString lacks;
};
DifferenceDoc differenceDoc(const DifferenceSource &source);

// The main document after the split: gross at the maximum, net below it.
OutcomeModel splitMain(const OutcomeModel &page, double maximum);

// The shares of the receiving site's split receipt, taken from the sender's
// pair. None unless all four documents are there and both sums are above 0.
struct IncomingShares {
    double brutto = 0.5;
    double netto = 0.5;
};
std::optional<IncomingShares> incomingShares(const std::optional<OutcomeModel> &senderMain,
                                             const std::optional<OutcomeModel> &senderDifference,
                                             const std::optional<OutcomeModel> &receivingMain,
                                             const std::optional<OutcomeModel> &receivingDifference);

// The weighed receipt divided between the receiving copies.
struct IncomingSplit {
    std::optional<double> mainNetto, mainBrutto, differenceNetto, differenceBrutto;
    bool operator==(const IncomingSplit &) const = default;
};
IncomingSplit incomingSplit(std::optional<double> brutto, std::optional<double> tara, std::optional<double> netto,
                            IncomingShares shares);

// The repayment weight check: the net may differ from the declared one by 5 %.
bool repaymentWeightAllowed(bool mercury, std::optional<double> declaredNetto, std::optional<double> netto);

// The stored shipment's driver: the server's driver by `driverId`, else the
// driver recorded on this computer by `driverLocalId`. A server id missing
// from the list keeps the local driver rather than leaving the field empty.
std::optional<DriverModel> documentDriver(std::optional<qint64> driverId, std::optional<qint64> driverLocalId,
                                          const QList<DriverModel> &serverDrivers,
                                          const QList<DriverModel> &unsentDrivers);

// The shipment's waybill: the lots form where the work point keeps lots,
// the ordinary form otherwise (also without a work point).
PrintRequest waybillPrint(std::optional<bool> workPointUsesLots, qint64 outcomeLocalId);

// The production orders a receiving (or external-income) shipment into a
// production store may name: the party owner's and fund's orders, only the
// open ones (status 1) unless the stored shipment is closed. None: the
// field is not offered.
std::optional<std::vector<ProdOrderModel>> offeredProdOrders(const std::vector<ProdOrderModel> &orders,
                                                             bool receiving, std::optional<qint64> storeType,
                                                             bool storedClosed, std::optional<qint64> partyAgnId,
                                                             std::optional<qint64> fondId);

// The personal storage accounts (departments) that fit the fund, the sending
// counterparty and the material, whether the choice is offered (a fund of
// type 1 or 3), and what the choice becomes.
struct PersonalStorageChoice {
    std::vector<PersonalStorageFaceaccModel> list;
    bool enabled = false;
    std::optional<PersonalStorageFaceaccModel> chosen;
};
PersonalStorageChoice personalStorageChoice(const std::vector<PersonalStorageFaceaccModel> &accounts,
                                            const std::optional<FondModel> &fond, std::optional<qint64> agnFromId,
                                            std::optional<qint64> materialId,
                                            const std::optional<PersonalStorageFaceaccModel> &current);

// A correction of a shipment carries its vehicle, weights and times over to
// its paired production receipt; the receipt keeps everything else.
ProdIncomeModel receiptInStep(ProdIncomeModel receipt, const OutcomeModel &corrected);

// ... and its choices to its overload difference document, whose own net
// stays: its gross is that net over the corrected tare, its times three
// hours after the corrected ones.
OutcomeModel differenceInStep(OutcomeModel difference, const OutcomeModel &corrected);

// The receiving copy of a split shipment's difference document takes what
// the weigher chose on the main copy (`main`, as saved with its share of the
// weights): status, material, store and cell, store operation, agents, cargo
// points, vehicle, trailer and driver with their input types, tare, times,
// party, accounts, department, order, comment, declaration and weigher;
// its own share of the weights; no posting time.
OutcomeModel incomingDifference(OutcomeModel difference, const OutcomeModel &main, std::optional<double> brutto,
                                std::optional<double> netto);

} // namespace vm::outcome
