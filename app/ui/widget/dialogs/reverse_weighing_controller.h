#pragma once

#include "domain/model/docs/prod_income_model.h"
#include "domain/model/reference/store_model.h"
#include "ui/router/page_life.h"
#include "ui/widget/session_lists.h"
#include "utils/date_time.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

class WpDocsStore;

// What the reverse-weighing dialog gives back: the weight recorded now (the
// gross when the tare was known, else the tare), and the rest the journal
// writes into the document.
struct ReverseWeighingResult {
    double weight = 0;
    std::optional<double> weightAuto;   // the scale's last non-zero reading for that weight
    std::optional<double> netto;
    DateTime date;                      // when the recorded weight was last changed
    std::optional<qint64> storageId;
    std::optional<qint64> prodOrderId;
    bool closeDocument = false;
    bool operator==(const ReverseWeighingResult &) const = default;
};

// One opening of the dialog, as the feed column fills it from a row.
struct ReverseWeighingSetup {
    qint64 id = 0;   // the document's local id
    QString title;
    std::optional<double> brutto;
    std::optional<double> tara;
    // A text means the document may not be closed from here, and says why.
    std::optional<QString> closeBlockedReason;
    bool isStoreRequired = false;
    std::optional<qint64> storageId;
    std::optional<qint64> prodOrderId;
    std::optional<qint64> agnId;
    std::optional<qint64> fondId;
    bool nettoVisible = false;
    bool manualInput = false;
};

// What the dialog reaches: the session's lists, the trip's store lookup on
// the server and the way a failure of it is shown.
struct ReverseWeighingLinks {
    SessionLists session;
    std::shared_ptr<WpDocsStore> docs;
    // The store of a trip's harvest party on the server (by its server id).
    std::function<QCoro::Task<std::optional<qint64>>(qint64 reisServerId)> storeHarvParty;
    // Shows a failed lookup; none: failures are ignored (the connection
    // setting that asks for error dialogs is off).
    std::function<QCoro::Task<>(std::exception_ptr)> showFailure;
};

// The values and rules of the reverse-weighing dialog, without widgets: the
// second weight of a document, whether to close it, and for a harvest trip
// its store and production order.
class ReverseWeighingController final {
public:
    ReverseWeighingController(ReverseWeighingLinks links, ReverseWeighingSetup setup);
    ~ReverseWeighingController();
    ReverseWeighingController(const ReverseWeighingController &) = delete;
    ReverseWeighingController &operator=(const ReverseWeighingController &) = delete;

    const ReverseWeighingSetup &setup() const { return m_setup; }
    // True when the tare is known and the gross is recorded now.
    bool bruttoDirection() const { return m_setup.tara.has_value(); }
    // " (кг)": the unit of the current weighing point's scale; " ()" without one.
    const QString &dicmountSuffix() const { return m_dicmountSuffix; }
    // The stores that take harvest receipts.
    const std::vector<StoreModel> &storeList() const { return m_storeList; }
    // The open orders (status 1) of the document's agent and fund, in list order.
    std::vector<ProdOrderModel> prodOrders() const;
    // The production order is asked for only for a store with "in_type".
    bool showsProdOrder() const;

    Obs<std::optional<double>> bruttoValue;
    Obs<std::optional<double>> taraValue;
    Obs<std::optional<double>> nettoValue;
    Obs<std::optional<double>> bruttoAuto;
    Obs<std::optional<double>> taraAuto;
    Obs<std::optional<DateTime>> weighingDate;
    Obs<std::optional<StoreModel>> store;
    Obs<std::optional<ProdOrderModel>> prodOrder;
    Obs<bool> closeDocument{true};
    Obs<bool> saveEnabled{false};

    // Recomputes saveEnabled and gives it. Not run at opening: accept waits
    // for the first change.
    bool saveValidator();
    void onStoreChosen(const std::optional<StoreModel> &chosen);
    void onProdOrderChosen(const std::optional<ProdOrderModel> &chosen);
    // Ignored while closing is blocked.
    void onCloseDocumentChanged(bool close);
    // The result of accept; none while accept is disabled.
    std::optional<ReverseWeighingResult> result() const;
    // Asks the server for the store of the trip's harvest party.
    QCoro::Task<> getStoreTap();

    // The second line of a store in the list: its type and vehicle.
    QString storeSubString(const StoreModel &store) const;
    static QString storeLabel(const std::optional<StoreModel> &store);
    static QString prodOrderLabel(const ProdOrderModel &order);

private:
    void applyStoreId(qint64 storeId);

    ReverseWeighingLinks m_links;
    ReverseWeighingSetup m_setup;
    QString m_dicmountSuffix;
    std::vector<StoreModel> m_storeList;
    PageLife m_life;
};

} // namespace vm
