#pragma once

#include "domain/model/docs/prod_income_model.h"
#include "domain/model/reference/driver_model.h"
#include "domain/store/wp_docs_inmove_store.h"
#include "ui/router/page_life.h"
#include "ui/widget/dialogs/reverse_weighing_controller.h"
#include "ui/widget/session_lists.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {

// One row of the reverse-weighing table, built by the journal: a document
// that still lacks one of its two weights.
struct DocFeedView {
    qint64 id = 0;          // local id of the document
    qint64 number = 0;      // its 1-based place in the journal's rows
    QString transport;      // registration number, empty without a vehicle
    std::optional<double> brutto;   // given when the tare is missing
    std::optional<double> tara;     // given when the gross is missing
    std::optional<qint64> storageId;
    std::optional<qint64> prodOrderId;
    std::optional<qint64> agnId;
    std::optional<qint64> fondId;
    bool nettoVisible = false;
    bool operator==(const DocFeedView &) const = default;
};

// A row of one of the column's small tables.
enum class FeedIcon { none, clear, add, truck };
struct FeedRow {
    QStringList labels;
    bool selected = false;
    FeedIcon icon = FeedIcon::none;
    std::function<void()> onTap;      // none: the row does nothing
    std::function<void()> onAction;   // none: the icon is only a sign
};
struct FeedColumn {
    QString name;
    int flex = 1;
};
struct FeedSectionHead {
    QString group;
    std::vector<FeedColumn> columns;
};

// The side column of the document journals: production orders, drivers,
// driver registries and reverse weighings, each shown when the journal gives
// its list. The selections are the journal's; a tap only calls it back.
class AppDocsFeedController final {
public:
    using DriverTap = std::function<void(std::optional<DriverModel>, std::optional<DriverModel>)>;
    using ReverseWeighingTap = std::function<QCoro::Task<>(qint64 id, qint64 number, ReverseWeighingResult result)>;
    // Opens the reverse-weighing dialog; none when it was closed without accepting.
    using ReverseWeighingOpener = std::function<QCoro::Task<std::optional<ReverseWeighingResult>>(ReverseWeighingSetup)>;

    struct Setup {
        ObsList<ProdOrderModel> *prodOrderList = nullptr;
        Obs<std::optional<ProdOrderModel>> *selectedProdOrder = nullptr;
        std::function<void(std::optional<ProdOrderModel>)> onProdOrderTap;

        ObsList<DriverModel> *driverList = nullptr;      // with newDriverList
        ObsList<DriverModel> *newDriverList = nullptr;   // made here, not sent yet
        Obs<std::optional<DriverModel>> *selectedDriver = nullptr;
        Obs<std::optional<DriverModel>> *selectedNewDriver = nullptr;
        DriverTap onDriverTap;
        DriverTap onDriverActionTap;   // none: the driver rows have no add button

        ObsList<DreestrInmoveItemInfo> *dreestrItemsList = nullptr;
        Obs<std::optional<DreestrInmoveItemInfo>> *selectedDreestrItem = nullptr;
        std::function<void(std::optional<DreestrInmoveItemInfo>)> onDreestrItemTap;

        ObsList<DocFeedView> *reverseWeighingList = nullptr;
        ReverseWeighingTap onReverseWeighingTap;   // none: the rows do nothing
        std::function<std::optional<QString>()> closeBlockedReason;
        bool isStoreRequired = false;
        bool manualInput = false;
    };
    AppDocsFeedController(SessionLists session, Setup setup, ReverseWeighingOpener openReverseWeighing);
    ~AppDocsFeedController();
    AppDocsFeedController(const AppDocsFeedController &) = delete;
    AppDocsFeedController &operator=(const AppDocsFeedController &) = delete;

    enum class Section { prodOrders, drivers, dreestrItems, reverseWeighing };
    // The tables shown, top to bottom.
    std::vector<Section> sections() const;
    static FeedSectionHead head(Section section);

    // Each rebuilt whenever a value it shows changes.
    ObsList<FeedRow> prodOrderRows;
    ObsList<FeedRow> driverRows;
    ObsList<FeedRow> dreestrItemRows;
    ObsList<FeedRow> reverseWeighingRows;

    // "№12: А123ВС\r\n3 Пшеница": the order, its vehicle, store and crop.
    QString prodOrderLabel(const ProdOrderModel &order) const;
    // Surname and initials, "---" without a name.
    static QString driverLabel(const QString &fio);
    // The dialog's title for a row: "3 - А123ВС ".
    static QString reverseWeighingTitle(const DocFeedView &row);

    // A tap on a reverse-weighing row: the dialog, then the journal with its result.
    QCoro::Task<> onDocTap(DocFeedView row);

private:
    void buildProdOrders();
    void buildDrivers();
    void buildDreestrItems();
    void buildReverseWeighing();
    template <typename Source>
    void follow(Source *source, void (AppDocsFeedController::*build)());

    SessionLists m_session;
    Setup m_setup;
    ReverseWeighingOpener m_openReverseWeighing;
    std::vector<Subscription> m_subscriptions;
    PageLife m_life;
};

} // namespace vm
