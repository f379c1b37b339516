#pragma once

#include <QString>

namespace vw {

class AppTableController;

// The table's own texts. The application's variant (russian = true) shows
// several of them in Russian whatever the interface language.
namespace table_texts {

QString total(bool russian, std::size_t rows);
QString found(std::size_t count, std::size_t all);
QString expressionsCaption(bool russian);
QString clean();
QString filterExpression(bool russian);
QString missingColumn(bool russian, int key);
QString filterDisabled(bool russian);
QString page(bool russian);
QString pageCount(int pages);
QString loading(bool russian);
QString noData(bool russian);
QString columnFiltering();
QString numberMessage(bool russian);
QString dateMessage(bool russian);
QString notChosen(bool russian);
QString chooseColumn(bool russian);

// ". Показано с 91 по 95." for the current page, empty when not paged.
QString range(bool russian, const AppTableController &controller);
// The counts line above the header.
QString counts(bool russian, bool filterViewHidden, const AppTableController &controller);

} // namespace table_texts

} // namespace vw
