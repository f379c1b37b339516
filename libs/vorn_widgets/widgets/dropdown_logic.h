#pragma once

#include "utils/obs.h"
#include "vorn_widgets/core/signal.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vm {
class Timer;
}

namespace vw {

// What a searchable drop-down knows of its items, which it holds as QVariant
// (the caller's own type inside). `label` and `subtitle` are also asked for
// "no item" (an invalid QVariant) and must answer then.
struct DropdownItems {
    std::vector<QVariant> items;
    std::function<QString(const QVariant &)> label;   // empty: the item's own text form
    std::function<std::optional<QString>(const QVariant &)> subtitle;
    std::function<bool(const QVariant &)> warning;
    std::function<bool(const QVariant &, const QVariant &)> equals;   // empty: QVariant's ==
    // The search; empty: by label (and subtitle, with searchSubtitle) containing the text.
    std::function<QCoro::Task<std::vector<QVariant>>(QString)> find;
    bool searchSubtitle = true;
};

// The behaviour of a searchable drop-down without its widgets: the search
// (300 ms after the last change of the search text), the highlight moved by
// the arrow keys, and the choice. The chosen item is chosen only from inside
// the current results: never before the first search has finished, never
// from a highlight left beyond a shorter result list.
class DropdownLogic final {
public:
    DropdownLogic(DropdownItems items, QVariant value, bool required,
                  std::function<void(const QVariant &)> onChanged);
    ~DropdownLogic();
    DropdownLogic(const DropdownLogic &) = delete;
    DropdownLogic &operator=(const DropdownLogic &) = delete;

    QString labelOf(const QVariant &item) const;
    std::optional<QString> subtitleOf(const QVariant &item) const;
    bool warningOf(const QVariant &item) const;
    bool hasSubtitles() const { return bool(m_items.subtitle); }
    bool same(const QVariant &a, const QVariant &b) const;

    // The default search: every item when the text is empty, else those whose
    // label (or subtitle) contains it, letter case ignored.
    std::vector<QVariant> defaultFind(const QString &text) const;

    bool isOpen() const { return m_open; }
    void open();    // searches with the empty text
    void close();   // forgets the search text
    void toggle();

    void setSearchText(const QString &text);   // the 300 ms wait, then a search
    const QString &searchText() const { return m_searchText; }
    QCoro::Task<> search(QString text);
    const std::optional<std::vector<QVariant>> &results() const { return m_results; }
    int highlight() const { return m_highlight; }

    void keyDown();
    void keyUp();
    // Enter in the search line: the highlighted result, when there is one.
    void submit();
    // A tap on a result.
    void choose(int index);
    void clear();
    // After an add action: the current search again.
    QCoro::Task<> searchAgain();

    // The caller's value wins over a choice made inside (a rebuild of the owner).
    void setValue(const QVariant &value);
    const QVariant &value() const { return m_value; }
    void setRequired(bool required);
    bool hasError() const { return m_required && !m_value.isValid(); }

    // Something to draw anew.
    Signal changed;

private:
    void setChosen(const QVariant &item);

    DropdownItems m_items;
    QVariant m_value;
    bool m_required;
    std::function<void(const QVariant &)> m_onChanged;
    bool m_open = false;
    QString m_searchText;
    std::optional<std::vector<QVariant>> m_results;
    int m_highlight = 0;
    int m_searchNumber = 0;   // only the latest search may publish its results
    std::unique_ptr<vm::Timer> m_debounce;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vw
