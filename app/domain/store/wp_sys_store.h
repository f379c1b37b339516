#pragma once

#include "domain/model/reference/doc_model.h"
#include "domain/model/sys/docnum_models.h"
#include "utils/obs.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace vm {

class Clock;
class KsRepository;
class Services;
class SysSettingsStore;
class WpCollectionsRepository;

// The Russian names of the numbered document kinds, as the kinds collection
// ("unitName") carries them.
namespace numbering_kind {
QString prodIncome();         // "Приход из производства"
QString inmove();             // "Внутреннее перемещение"
QString dreestr();            // "Реестр приемки зерна весовщиком"
QString outcome();            // "Отгрузка с ЗСК"
QString conGroupParty();      // "Приемка партий группы контейнеров"
} // namespace numbering_kind

// Document and box numbers of this weighing point. Numbers come from the
// ranges the server reserved for the point; per kind, prefix and year a
// cursor holds the next number to try, and one global cursor does the same
// for box numbers. A number is given in two steps: getChecked* finds the next
// free one (passing numbers local documents already carry) without using it,
// and toNext* moves the cursor past it once the document is saved.
//
// Every operation runs on the local database synchronously and reaches it
// only through the repository; a failure of the database reaches the caller.
class WpSysStore final {
public:
    WpSysStore(std::shared_ptr<WpCollectionsRepository> repository, std::shared_ptr<KsRepository> server,
               std::shared_ptr<SysSettingsStore> sysSettings, std::shared_ptr<const Clock> clock = nullptr);
    // Finds its repositories and the early settings store in the container
    // (and a Clock when one is registered; the system clock otherwise).
    static std::shared_ptr<WpSysStore> fromServices(const Services &services);
    WpSysStore(const WpSysStore &) = delete;
    WpSysStore &operator=(const WpSysStore &) = delete;

    // Replaced as a whole by every reload.
    ObsList<collections::DocModel> docKindList;
    ObsList<DocnumReserveModel> docnumReserveList;             // by first number
    ObsList<DocnumCursorModel> docnumCursorList;               // in the database's order
    ObsList<GlobalDocnumReserveModel> globalDocnumReserveList; // by first number
    ObsList<GlobalDocnumCursorModel> globalDocnumCursorList;

    // Reads the five lists; reserves of another year than the current one are
    // deleted first.
    void reload();

    // The kind whose unitName is `kindName`, or the empty kind (0, no prefix).
    collections::DocModel getInfo(const QString &kindName) const;

    // The next number of the kind that no local document of the kind carries.
    // Throws StoreError(kNoReserveMessage) when the reserves are spent.
    qint64 getCheckedNextNum(const QString &kindName);
    // Moves the kind's cursor past `number`, drops the spent reserves.
    void toNextNum(const QString &kindName, qint64 number);

    // The next box number no stored box carries (reference boxes, trip and
    // receipt boxes). Throws StoreError(kNoGlobalReserveMessage) without reserve.
    qint64 getCheckedNextGlobalNum();
    void toNextGlobalNum(qint64 number);

    // Each deletes the row with the model's id, then reloads.
    void removeDocnumReserve(const DocnumReserveModel &reserve);
    void removeCursor(const DocnumCursorModel &cursor);
    void removeGlobalDocnumReserve(const GlobalDocnumReserveModel &reserve);
    void removeGlobalCursor(const GlobalDocnumCursorModel &cursor);

    // The year a cursor of the kind belongs to: the current year for a kind
    // numbered anew every year, none otherwise.
    std::optional<qint64> cursorYear(const collections::DocModel &kind) const;
    int currentYear() const;

    // The kind's cursor of the current numbering year, and its reserves that
    // count (of no year or the current one), by first number.
    std::optional<DocnumCursorModel> cursorOf(const collections::DocModel &kind) const;
    QList<DocnumReserveModel> reservesOf(const collections::DocModel &kind) const;

    static const char *const kNoReserveMessage;
    static const char *const kNoGlobalReserveMessage;

private:
    QSet<qint64> usedNumbers(const QString &kindName, const collections::DocModel &kind) const;
    QSet<qint64> usedBoxNumbers() const;
    void saveCursor(const collections::DocModel &kind, qint64 cur);
    void saveGlobalCursor(qint64 cur);

    std::shared_ptr<WpCollectionsRepository> m_repository;
    std::shared_ptr<KsRepository> m_server;
    std::shared_ptr<SysSettingsStore> m_sysSettings;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace vm
