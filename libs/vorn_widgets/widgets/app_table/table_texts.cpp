/*
 * Builds the table's captions, messages and count lines in English or Russian. Functions with a
 * russian flag return the Russian text directly when it is set; otherwise, as in those without a
 * flag, most texts go through tr, which gets both wordings. The count line is put together in
 * steps: counts takes its head from total or found and its tail from range, which reads the paging
 * state of the controller. An empty string from range means there is nothing to add.
 */
#include "vorn_widgets/widgets/app_table/table_texts.h"

#include "vorn_widgets/utils/tr.h"
#include "vorn_widgets/widgets/app_table/app_table_controller.h"

namespace vw::table_texts {

namespace {
// The flag bypasses tr altogether, so the Russian text appears whatever language tr would choose.
QString pick(bool russian, const QString &english, const QString &ru)
{
    return russian ? ru : tr(english, ru);
}
} // namespace

QString total(bool russian, std::size_t rows)
{
    if (russian)
        return QStringLiteral("Всего записей ") + QString::number(rows);
    return tr(QStringLiteral("Total records"), QStringLiteral("Всего записей")) + QLatin1Char(' ') + QString::number(rows);
}

QString found(std::size_t count, std::size_t all)
{
    // The whole sentence is translated with named placeholders, so each language can put the two
    // numbers where its grammar needs them.
    return params(tr(QStringLiteral("Found @count records from @allCount"),
                     QStringLiteral("Найдено записей @count из @allCount")),
                  {{QStringLiteral("count"), QString::number(count)}, {QStringLiteral("allCount"), QString::number(all)}});
}

QString expressionsCaption(bool russian)
{
    return pick(russian, QStringLiteral("Expressions: "), QStringLiteral("Выражения: "));
}

QString clean()
{
    return tr(QStringLiteral("CLEAN"), QStringLiteral("ОЧИСТИТЬ"));
}

QString filterExpression(bool russian)
{
    return pick(russian, QStringLiteral("Filter expression"), QStringLiteral("Фильтрующее выражение"));
}

QString missingColumn(bool russian, int key)
{
    if (russian)
        return QStringLiteral("Стобец [") + QString::number(key) + QStringLiteral("] (отсутствует или скрыт)");
    return params(tr(QStringLiteral("Column [@name] (missing or hidden)"), QStringLiteral("Стобец [@name] (отсутствует или скрыт)")),
                  {{QStringLiteral("name"), QString::number(key)}});
}

QString filterDisabled(bool russian)
{
    return pick(russian, QStringLiteral(" FILTER DISABLED"), QStringLiteral(" ФИЛЬТР ОТКЛЮЧЕН"));
}

QString page(bool russian)
{
    return pick(russian, QStringLiteral("Page"), QStringLiteral("Страница"));
}

QString pageCount(int pages)
{
    // An empty table has zero pages but still reads as one.
    return QStringLiteral("из ") + QString::number(std::max(1, pages));
}

QString loading(bool russian)
{
    return pick(russian, QStringLiteral("Loading data..."), QStringLiteral("Загрузка данных..."));
}

QString noData(bool russian)
{
    return pick(russian, QStringLiteral("No data."), QStringLiteral("Нет данных."));
}

QString columnFiltering()
{
    return tr(QStringLiteral("Column filtering"), QStringLiteral("Фильтрация колонки"));
}

QString numberMessage(bool russian)
{
    return pick(russian, QStringLiteral("Please enter a valid number!"), QStringLiteral("Введите валидное число!"));
}

QString dateMessage(bool russian)
{
    return pick(russian, QStringLiteral("Please enter a valid date!"), QStringLiteral("Введите валидную дату!"));
}

QString notChosen(bool russian)
{
    return pick(russian, QStringLiteral("Not chosen..."), QStringLiteral("Не выбрано..."));
}

QString chooseColumn(bool russian)
{
    return pick(russian, QStringLiteral("Choose a column:"), QStringLiteral("Выберите колонку:"));
}

// Works out the first and last row shown. Page 10 with 10 rows per page and 95 filtered rows gives
// b = 90, first = 91 and last = 90 + min(10, 5) = 95. With no rows on page 1 both are 0.
QString range(bool russian, const AppTableController &c)
{
    if (!c.isPaged() || !c.currentPage())
        return {};
    const std::size_t p = std::size_t(*c.currentPage());
    const std::size_t r = std::size_t(std::max(0, c.rowsPerPage().value_or(0)));
    const std::size_t s = c.filteredCount();
    // Pages count from 1, and the arithmetic is unsigned, so p must be at least 1 here.
    const std::size_t b = (p - 1) * r;
    const std::size_t first = s > 0 ? b + 1 : 0;
    // s - b is taken only when s is greater than b, since the unsigned difference would wrap
    // otherwise.
    const std::size_t last = b + (s > b ? std::min(r, s - b) : 0);
    if (russian)
        return QStringLiteral("Показано с ") + QString::number(first) + QStringLiteral(" по ") + QString::number(last)
               + QLatin1Char('.');
    return tr(QStringLiteral("Shown from"), QStringLiteral("Показано с")) + QLatin1Char(' ') + QString::number(first)
           + QLatin1Char(' ') + tr(QStringLiteral("to"), QStringLiteral("по")) + QLatin1Char(' ') + QString::number(last)
           + QLatin1Char('.');
}

// Without a filter the head is the total, as in "Total records 95. Shown from 91 to 95."; with one
// it is the found count. When the filter view is hidden while a filter is set, the head stays
// empty and the range stands alone.
QString counts(bool russian, bool filterViewHidden, const AppTableController &c)
{
    QString head;
    if (!c.hasFilter())
        head = total(russian, c.rowCount());
    else if (!filterViewHidden)
        head = found(c.filteredCount(), c.rowCount());
    const QString tail = range(russian, c);
    if (tail.isEmpty())
        return head;
    return head.isEmpty() ? tail : head + QStringLiteral(". ") + tail;
}

} // namespace vw::table_texts
