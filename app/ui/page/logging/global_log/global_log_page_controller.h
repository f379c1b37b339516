#pragma once
// The application log page ("/global_log"): every record of the preset's
// log file as a row (level, time, number, a short text), newest first, each
// opening into the whole record. Read once per opening, off the window's
// thread (a log near its size limit takes seconds); nothing is changed.

#include "domain/model/sys/sys_log_model.h"
#include "ui/router/navigator.h"
#include "utils/obs.h"
#include "vorn_widgets/core/icons.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QThread;
class QWidget;

namespace vm {

// ---- how a record reads, as pure functions

struct LogLevelInfo {
    QString text;                 // "Ошибка", ... or the level itself
    std::optional<QColor> color;  // none for an unknown level
    vw::Icon icon = vw::Icon::None;
};
LogLevelInfo logLevelInfo(const QString &level);
// A message beginning with "Debug mode::".
bool isDebugRecord(const SysLogModel &record);
// A debug record of a server exchange ("Debug mode::RESTAPI").
bool isServerExchangeRecord(const SysLogModel &record);
// The level's text, with " - Отладка" for a debug record.
QString levelText(const SysLogModel &record);
// The Info cell.
QString infoText(const SysLogModel &record);
// The text of the expansion's card: the message, else the description, else the error.
QString fullText(const SysLogModel &record);
// The error number padded with "0" to six digits ("000002"); empty without one.
QString errorNumberText(const std::optional<qint64> &number);

// One captioned part of a server exchange record.
struct ExchangePart {
    QString caption;
    QString text;
    bool operator==(const ExchangePart &) const = default;
};
// The request and answer parts of a server exchange message. A message not
// in one of the two written forms gives its pieces as they stand (a piece
// shorter than its prefix is shown whole), never a failure.
std::vector<ExchangePart> serverExchangeParts(const QString &message);

class GlobalLogPageController final : public PageController {
public:
    // What reads the log file: its records in file order. It runs on a thread
    // of its own; `stopped` turns true when the page has gone.
    using Reader = std::function<QList<SysLogModel>(const QString &path, const std::function<bool()> &stopped)>;

    // Starts reading the log file (with `reader`, LogService's reading when
    // none) and returns at once; `loaded` turns true when the rows are in.
    explicit GlobalLogPageController(QString logPath, Reader reader = {});
    ~GlobalLogPageController() override;
    void close() override;

    // False while the file is read: the view shows its busy indicator.
    Obs<bool> loaded{false};
    // 2: the time column, newest first; -2 oldest first.
    Obs<int> sortColumn{2};
    const std::vector<SysLogModel> &records() const { return m_records; }
    vw::AppTableController &tableController() { return m_table; }

    void onSortTap(int column);
    // Also called on the reading thread: it reads nothing of the controller
    // but the record.
    vw::TableRow rowBuilder(const SysLogModel &record, int index) const;
    // Builds the opened record (set by the view; none under tests), asked
    // when a row is opened.
    std::function<QWidget *(const SysLogModel &record)> expansionBuilder;
    void refreshRows(bool goToFirstPage);

private:
    struct Reading;
    void sort();
    void onRead();
    void stopReading();

    std::vector<SysLogModel> m_records;
    vw::AppTableController m_table;
    std::shared_ptr<Reading> m_reading;
    std::unique_ptr<QThread> m_thread;
    // Receives the end of the reading on the window's thread; gone with close().
    std::unique_ptr<QObject> m_receiver;
};

void registerGlobalLogPage(PageRegistry &pages);

} // namespace vm
