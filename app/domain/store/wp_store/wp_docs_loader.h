#pragma once

#include "domain/enums/i_document_type.h"
#include "domain/model/registry/outcome_task_model.h"
#include "utils/date_time.h"
#include "utils/obs.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <chrono>
#include <exception>
#include <optional>
#include <vector>

namespace vm {

class WpStore;

// Downloads the documents of every kind changed on the server (all of them
// in a full run) and merges them into the local database by server id: a
// record "I" or "U" replaces the local document of its server id field by
// field (what the record carries replaces, what it leaves out stays), or is
// inserted when there is none; "D" removes it. A local document with an
// update not yet sent takes the record field by field (wp_docs_fields.h): the
// fields changed here stay, and one the server changed too takes the server's
// value only where that version is surely newer than the change here and the
// document's last send, the server's change time read against the server's
// own clock ("get_time", asked once at the start of a download); without that
// clock the local value stays. An update of an older build, which kept no
// fields, keeps the document whole by the same rule. Each kind's since-time, which the server
// compares with its own change times, is on the server's clock too, so that
// neither clock running ahead of the other hides a change; without the
// server's clock the since-times stay where they were. Link fields come with server
// ids and are turned into the local ids of the linked documents. Each kind is
// merged in one transaction, so a run cut off leaves every kind either
// merged or as it was. In the hard mode ("FH") the local documents the
// server knows are deleted kind by kind before the full set is merged, except
// those with unsent changes or unsent documents pointing to them; what named a
// deleted document names the row its record takes, in the same transaction.
// Created and owned by the session store.
class WpDocsLoader final {
public:
    explicit WpDocsLoader(WpStore &store);
    ~WpDocsLoader();
    WpDocsLoader(const WpDocsLoader &) = delete;
    WpDocsLoader &operator=(const WpDocsLoader &) = delete;

    // 100 when idle, 1 at the start of a download, the percent while it runs,
    // negative once a kind failed.
    Obs<int> docBaseSyncProgress{100};
    // The first failure of the last download (or of the sign-in before it).
    Obs<std::exception_ptr> docBaseSyncException;
    // True while a hard download rewrites every document with the server's
    // version: a page's edit or posting made meanwhile would be written
    // under it, so the pages grey those buttons and say why.
    Obs<bool> rewriting{false};
    // End of the last download that received every kind: a download in which
    // a kind failed leaves it, since that kind was not received then. At the
    // start, the stored end of the last download, or after one that failed
    // the end of the last full download that did not.
    Obs<std::optional<DateTime>> docsBaseSyncTimestamp;
    // The server's records the last download could not store here, each
    // named with why (the rest of their lists was taken; their kinds stay
    // due, so the next download asks for them again), the fields changed
    // here that the server changed later and whose value it took, each with
    // its document, and after them the rows of the sending queues that cannot
    // be read, as that download's end found them.
    Obs<QStringList> unstoredRecords;
    // The kinds the last download did not receive, by their step names
    // ("outcome", "vsd", ...), in the download's order; empty when all came.
    Obs<QStringList> docBaseSyncFailedKinds;

    // A shipment order made here whose create's answer was lost and that may
    // be one of the server's records the downloads brought (orders carry no
    // point, and nothing else tells it apart): it is not created again until
    // a person decides. Both versions as this computer holds them.
    struct OrderInDoubt {
        OutcomeTaskModel order;
        QList<OutcomeTaskModel> records;
        bool operator==(const OrderInDoubt &) const = default;
    };
    // Read again after every download and every decision.
    Obs<QList<OrderInDoubt>> ordersInDoubt;
    void readOrdersInDoubt();
    // The order is the server's record `serverId`: it takes the record's
    // server id and what the server holds, the record's own row is folded
    // into it, and the shipments of either point to the order.
    void takeServerRecord(qint64 orderLocalId, qint64 serverId);
    // The order is none of them: the wait goes and its create goes with the
    // next send, as a new order.
    void sendAsNew(qint64 orderLocalId);

    bool isRunning() const { return m_running; }

    // Where the time of the last download went, kind by kind: the request
    // (the exchange and the reading of the answer) and the merge into the
    // local database. A kind that failed is not listed.
    struct KindTiming {
        const char *kind = "";
        qsizetype records = 0;
        std::chrono::nanoseconds fetch{0};
        std::chrono::nanoseconds merge{0};
    };
    const std::vector<KindTiming> &lastTimings() const { return m_lastTimings; }

    // The download. Full when asked, when the settings say the data must be
    // updated, when no full download was ever done or when the full-download
    // period has passed; hard (delete, then merge everything) when asked, or
    // for a due periodic full run while the light mode is off. False when a
    // kind failed or a download already runs.
    QCoro::Task<bool> load(bool isFullReset = false, bool isHardFullReset = false, bool isLightFullReset = false);

    // What the server changed of the kind since its last download, taken as a
    // download takes it: an update of the kind goes over it. Nothing while a
    // download runs (it takes them). Fails as the kind's download would.
    QCoro::Task<> takeChangesOf(IDocumentType kind);

    // Whether a driver or party made here may be on the server without this
    // computer knowing its server id (its create's answer lost): the
    // reference lists are downloaded before it is sent again.
    bool madeHereMayBeListed() const;
    // Gives such a driver or party the server id of the reference record
    // that is it; the download does it first. Names each one whose kept
    // request body does not read (the search passes that body by).
    QStringList takeListedMadeHere();

    struct Kind;
    class Links;

private:
    WpStore &m_store;
    bool m_running = false;
    std::vector<KindTiming> m_lastTimings;
};

} // namespace vm
