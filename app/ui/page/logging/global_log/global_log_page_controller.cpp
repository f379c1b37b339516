#include "ui/page/logging/global_log/global_log_page_controller.h"

#include "domain/service/log/log_service.h"
#include "utils/date_format.h"

#include <algorithm>

namespace vm {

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
    return QStringLiteral("%1").arg(*number, 6, 10, QLatin1Char('0'));
}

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

GlobalLogPageController::GlobalLogPageController(QString logPath)
{
    const QList<SysLogModel> records = logPath.isEmpty() ? QList<SysLogModel>() : LogService::getFullLog(logPath);
    m_records.assign(records.begin(), records.end());
    sort();
    refreshRows(true);
    loaded.set(true);
}

void GlobalLogPageController::sort()
{
    if (std::abs(sortColumn.value()) != 2)
        return;
    const bool newestFirst = sortColumn.value() > 0;
    std::stable_sort(m_records.begin(), m_records.end(), [newestFirst](const SysLogModel &a, const SysLogModel &b) {
        return newestFirst ? a.createTimestamp.isAfter(b.createTimestamp) : b.createTimestamp.isAfter(a.createTimestamp);
    });
}

void GlobalLogPageController::onSortTap(int column)
{
    sortColumn.set(sortColumn.value() == column ? -column : column);
    sort();
    refreshRows(false);
}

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
    if (expansionBuilder) {
        const auto build = expansionBuilder;
        row.expansionBuilder = [build, record] { return build(record); };
    }
    return row;
}

void GlobalLogPageController::refreshRows(bool goToFirstPage)
{
    std::vector<vw::TableRow> rows;
    rows.reserve(m_records.size());
    for (std::size_t i = 0; i < m_records.size(); ++i)
        rows.push_back(rowBuilder(m_records[i], int(i)));
    m_table.setRows(std::move(rows), goToFirstPage ? std::optional<bool>() : std::optional<bool>(false));
}

} // namespace vm
