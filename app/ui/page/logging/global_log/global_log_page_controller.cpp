/*
 * Reads the application log on a worker thread, sorts it and turns it into table rows there, then
 * hands the result to the window's thread. The two threads share one Reading object: the worker
 * fills it, the window's thread sets its stop flag and takes the contents after the worker has
 * ended. Setting the loaded flag comes last, once the rows are in the table. Later sort taps
 * reorder the kept records and rebuild their rows on the window's thread. The functions at the top
 * turn a record's level, message and error number into display text for both the rows and the
 * opened form.
 */
#include "ui/page/logging/global_log/global_log_page_controller.h"

#include "domain/service/log/log_service.h"
#include "utils/date_format.h"

#include <QObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <iterator>

namespace vm {

// The text serves as tooltip and heading; the table cell keeps the raw level. An unknown level
// returns its own name with no colour and no icon, so callers must supply a fallback colour.
LogLevelInfo logLevelInfo(const QString &level)
{
    const QColor red(0xF4, 0x43, 0x36), amber(0xFF, 0xA0, 0x00), blue(0x21, 0x96, 0xF3), green(0x4C, 0xAF, 0x50);
    if (level == QLatin1String("SEVERE"))
        return {QStringLiteral("Ошибка"), red, vw::Icon::Error};
    if (level == QLatin1String("WARNING"))
        return {QStringLiteral("Предупреждение"), amber, vw::Icon::Error};
    if (level == QLatin1String("INFO"))
        return {QStringLiteral("Информационное сообщение"), blue, vw::Icon::Info};
    if (level == QLatin1String("CONFIG"))
        return {level, blue, vw::Icon::Settings};
    if (level == QLatin1String("FINE"))
        return {QStringLiteral("Сообщение об успешной операции"), green, vw::Icon::CheckCircle};
    if (level == QLatin1String("FINER") || level == QLatin1String("FINEST"))
        return {level, green, vw::Icon::CheckCircle};
    return {level, std::nullopt, vw::Icon::None};
}

bool isDebugRecord(const SysLogModel &record)
{
    return !record.message.isEmpty() && record.message.startsWith(QLatin1String("Debug mode::"));
}

bool isServerExchangeRecord(const SysLogModel &record)
{
    return isDebugRecord(record) && record.message.startsWith(QLatin1String("Debug mode::RESTAPI"));
}

QString levelText(const SysLogModel &record)
{
    QString text = logLevelInfo(record.level).text;
    if (isDebugRecord(record))
        text += QStringLiteral(" - Отладка");
    return text;
}

// The short text for a table row. The second test is looser than isDebugRecord: a message starting
// "Debug mode" without the two colons is shortened too, though levelText doesn't mark it as debug.
// An empty message falls back to the error description, then to the error.
QString infoText(const SysLogModel &record)
{
    if (record.message.isEmpty())
        return record.errorDescription.value_or(record.error.value_or(QString()));
    if (isServerExchangeRecord(record))
        return QStringLiteral("Debug mode::RESTAPI");
    if (record.message.startsWith(QLatin1String("Debug mode")))
        return QStringLiteral("Debug mode");
    return record.message;
}

QString fullText(const SysLogModel &record)
{
    if (!record.message.isEmpty())
        return record.message;
    return record.errorDescription.value_or(record.error.value_or(QString()));
}

QString errorNumberText(const std::optional<qint64> &number)
{
    if (!number)
        return {};
    // Pads to six digits: 42 becomes "000042", while 1234567 stays as it is.
    return QStringLiteral("%1").arg(*number, 6, 10, QLatin1Char('0'));
}

// Splits the message at ": :", drops the heading piece, then cuts the last character and a
// fixed-length prefix from each remaining piece. Which prefix applies depends on the position, so
// the order of the pieces matters.
std::vector<ExchangePart> serverExchangeParts(const QString &message)
{
    QStringList pieces = message.split(QStringLiteral(": :"));
    if (!pieces.isEmpty())
        pieces.removeFirst();   // "Debug mode::RESTAPI"
    for (QString &piece : pieces)
        piece.chop(1);   // the closing "]"
    struct Slot {
        const char16_t *caption;
        int prefix;
    };
    // Four or more pieces mean the third holds response headers; with three it holds the response
    // code and the body slot stays unused. The count is taken after the heading is removed.
    const bool withResponse = pieces.size() > 3;
    const Slot slots[] = {{u"Запрос (Заголовки):", 16},
                          {u"Запрос (Тело):", 13},
                          withResponse ? Slot{u"Ответ (Заголовки):", 17} : Slot{u"Ответ (Код)", 14},
                          {u"Ответ (Тело)", 14}};
    std::vector<ExchangePart> parts;
    for (qsizetype i = 0; i < pieces.size() && i < qsizetype(std::size(slots)); ++i) {
        const QString &piece = pieces[i];
        // A piece shorter than its prefix is not in the written form: shown whole.
        const QString text = piece.size() >= slots[i].prefix ? piece.mid(slots[i].prefix) : piece;
        parts.push_back({QString::fromUtf16(slots[i].caption), text});
    }
    return parts;
}

namespace {

void sortRecords(std::vector<SysLogModel> &records, int column)
{
    // Time is the one sortable column: 2 puts the newest first, -2 the oldest, and other values
    // leave the order alone. The stable sort keeps records of equal time in the order they already
    // had.
    if (std::abs(column) != 2)
        return;
    const bool newestFirst = column > 0;
    std::stable_sort(records.begin(), records.end(), [newestFirst](const SysLogModel &a, const SysLogModel &b) {
        return newestFirst ? a.createTimestamp.isAfter(b.createTimestamp) : b.createTimestamp.isAfter(a.createTimestamp);
    });
}

} // namespace

// What the reading thread hands over: the records sorted by `sortedBy` and
// their rows. Written by the thread, read on the window's thread only after
// the thread has finished.
struct GlobalLogPageController::Reading {
    std::atomic<bool> stopped{false};
    int sortedBy = 2;
    std::vector<SysLogModel> records;
    std::vector<vw::TableRow> rows;
};

// Starts the reading at once; loaded stays false until onRead has run. An empty reader is replaced
// by the log service.
GlobalLogPageController::GlobalLogPageController(QString logPath, Reader reader)
    : m_reading(std::make_shared<Reading>()), m_receiver(std::make_unique<QObject>())
{
    if (!reader)
        reader = [](const QString &path, const std::function<bool()> &stopped) {
            return LogService::getFullLog(path, stopped);
        };
    m_reading->sortedBy = sortColumn.value();
    // The rows are built there too: a log of a million records takes as long
    // to turn into rows as to read.
    m_thread.reset(QThread::create([this, reading = m_reading, path = std::move(logPath), reader = std::move(reader)] {
        // The same flag is handed to the reader and checked between rows. The sort doesn't check
        // it, so a stop that arrives during the sort waits for it to end.
        const auto stopped = [reading] { return reading->stopped.load(); };
        QList<SysLogModel> read = path.isEmpty() ? QList<SysLogModel>() : reader(path, stopped);
        // The records are moved, not copied, and the emptied list is released before the rows are
        // built, which keeps peak memory down for a large log.
        reading->records.assign(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        read.clear();
        sortRecords(reading->records, reading->sortedBy);
        // rowBuilder runs here outside the window's thread, so it must not create widgets or read
        // controller fields that the window's thread changes.
        reading->rows.reserve(reading->records.size());
        for (std::size_t i = 0; i < reading->records.size() && !stopped(); ++i)
            reading->rows.push_back(rowBuilder(reading->records[i], int(i)));
    }));
    m_thread->setObjectName(QStringLiteral("globalLogReader"));
    // The receiver belongs to the constructing thread, so onRead is queued there although the
    // signal comes from the worker. Connecting before start ensures the signal can't be missed.
    QObject::connect(m_thread.get(), &QThread::finished, m_receiver.get(), [this] { onRead(); });
    m_thread->start();
}

GlobalLogPageController::~GlobalLogPageController() { stopReading(); }

void GlobalLogPageController::close() { stopReading(); }

// Called from both close and the destructor; a second call finds no thread and returns. That check
// must precede the use of m_reading, which onRead has reset by then.
void GlobalLogPageController::stopReading()
{
    // Goes first so that a finished signal already queued can't call onRead on a controller being
    // closed.
    m_receiver.reset();
    if (!m_thread)
        return;
    m_reading->stopped = true;
    // The worker captures this for rowBuilder, so the controller must not go away before the
    // thread has ended.
    m_thread->wait();
    m_thread.reset();
}

void GlobalLogPageController::onRead()
{
    // The finished signal is emitted just before the thread really ends; waiting makes it correct
    // to delete the thread and read what it wrote.
    m_thread->wait();
    m_thread.reset();
    m_records = std::move(m_reading->records);
    std::vector<vw::TableRow> rows = std::move(m_reading->rows);
    // A tap during the reading changes the order after the worker took its copy. With sortedBy 2
    // and sortColumn now -2, the worker's rows are in the wrong order and are rebuilt from the
    // records.
    const bool resorted = m_reading->sortedBy != sortColumn.value();
    m_reading.reset();
    if (resorted) {
        sort();
        refreshRows(true);
    } else {
        m_table.setRows(std::move(rows));
    }
    // Must follow setRows, since subscribers build the table on this change.
    loaded.set(true);
}

void GlobalLogPageController::sort()
{
    sortRecords(m_records, sortColumn.value());
}

void GlobalLogPageController::onSortTap(int column)
{
    // A repeated tap flips the sign: 2 becomes -2, and the next tap gives 2 again.
    sortColumn.set(sortColumn.value() == column ? -column : column);
    // While the file is read the new order is applied when the records come.
    if (!loaded.value())
        return;
    sort();
    refreshRows(false);
}

// The cells must follow the order of the page's columns. The index is the record's position in the
// current order, which is why a new sort needs new rows. The time cell carries the timestamp
// beside its formatted text, and the expansion closure holds its own copy of the record, so moving
// or sorting m_records doesn't affect it.
vw::TableRow GlobalLogPageController::rowBuilder(const SysLogModel &record, int index) const
{
    const LogLevelInfo level = logLevelInfo(record.level);
    vw::TableRow row{.elements = {vw::TableCell::label(record.level),
                                  vw::TableCell{record.createTimestamp, kDateTimeFormatter.format(record.createTimestamp)},
                                  vw::TableCell::label(errorNumberText(record.errorNumber)),
                                  vw::TableCell::label(infoText(record))}};
    row.actionIcon = level.icon;
    row.actionIconColor = level.color;
    row.actionTooltip = level.text;
    row.crossAxisAlignment = Qt::AlignTop;
    row.index = index;
    // The builder is looked up when the row opens: the view sets it after
    // the rows may have been built.
    row.expansionBuilder = [this, record]() -> QWidget * {
        return expansionBuilder ? expansionBuilder(record) : nullptr;
    };
    return row;
}

void GlobalLogPageController::refreshRows(bool goToFirstPage)
{
    std::vector<vw::TableRow> rows;
    rows.reserve(m_records.size());
    for (std::size_t i = 0; i < m_records.size(); ++i)
        rows.push_back(rowBuilder(m_records[i], int(i)));
    // False is passed explicitly to stay on the current page, as after a sort tap; true passes no
    // value and leaves the table controller to its default.
    m_table.setRows(std::move(rows), goToFirstPage ? std::optional<bool>() : std::optional<bool>(false));
}

} // namespace vm
