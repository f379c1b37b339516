/*
 * Keeps the open state, search text, results, highlight and value of a searchable list. Opening it
 * or typing leads to search(), which publishes into m_results, and the arrow keys, submit() and
 * choose() work on those results alone. A pick first closes the list and then goes through
 * setChosen(), which tells the caller and stores the value. A view redraws on the changed signal
 * and reads the state through the getters.
 */
#include "vorn_widgets/widgets/dropdown_logic.h"

#include "utils/clock.h"
#include "vorn_widgets/core/kit_env.h"

namespace vw {

namespace {
constexpr int kSearchDelayMs = 300;
}

DropdownLogic::DropdownLogic(DropdownItems items, QVariant value, bool required,
                             std::function<void(const QVariant &)> onChanged)
    : m_items(std::move(items)), m_value(std::move(value)), m_required(required), m_onChanged(std::move(onChanged))
{
}

// A search suspended in find holds a weak reference to this flag and checks it on waking, before
// it touches a member.
DropdownLogic::~DropdownLogic()
{
    *m_alive = false;
}

QString DropdownLogic::labelOf(const QVariant &item) const
{
    if (m_items.label)
        return m_items.label(item);
    return item.isValid() ? item.toString() : QString();
}

std::optional<QString> DropdownLogic::subtitleOf(const QVariant &item) const
{
    return m_items.subtitle ? m_items.subtitle(item) : std::nullopt;
}

bool DropdownLogic::warningOf(const QVariant &item) const
{
    return item.isValid() && m_items.warning && m_items.warning(item);
}

// Two empty values are the same and an empty one never equals a filled one, so the caller's equals
// is asked about valid items only.
bool DropdownLogic::same(const QVariant &a, const QVariant &b) const
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return m_items.equals ? m_items.equals(a, b) : a == b;
}

std::vector<QVariant> DropdownLogic::defaultFind(const QString &text) const
{
    if (text.isEmpty())
        return m_items.items;
    const QString needle = text.toLower();
    std::vector<QVariant> found;
    for (const QVariant &item : m_items.items) {
        bool match = labelOf(item).toLower().contains(needle);
        if (!match && m_items.searchSubtitle && m_items.subtitle) {
            if (const auto sub = m_items.subtitle(item))
                match = sub->toLower().contains(needle);
        }
        if (match)
            found.push_back(item);
    }
    return found;
}

QCoro::Task<> DropdownLogic::search(QString text)
{
    std::weak_ptr<bool> alive = m_alive;
    // If searches 4 and 5 overlap and 4 finishes last, it finds m_searchNumber at 5 and drops its
    // results.
    const int number = ++m_searchNumber;
    std::vector<QVariant> found;
    if (m_items.find) {
        // The copy lives in the coroutine's frame, so the callable and its captures survive the
        // wait even if this object does not.
        const auto find = m_items.find;
        found = co_await find(text);
        if (!alive.lock() || !*alive.lock())
            co_return;   // the field went while the search ran
        if (number != m_searchNumber)
            co_return;   // a later search started meanwhile: its results count
    } else {
        found = defaultFind(text);
    }
    m_results = std::move(found);
    // The highlight stays inside the new results.
    const int size = int(m_results->size());
    // A highlight of 5 over three results moves to 2; an empty list puts it at 0.
    m_highlight = size == 0 ? 0 : std::clamp(m_highlight, 0, size - 1);
    changed.emit();
}

void DropdownLogic::open()
{
    if (m_open)
        return;
    m_open = true;
    changed.emit();
    // The task starts at once and is not awaited. Until it publishes, m_results still holds what
    // an earlier opening left.
    search(QString());
}

void DropdownLogic::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_searchText.clear();
    // Without the stop, text typed just before closing would still start a search on the closed
    // list.
    if (m_debounce)
        m_debounce->stop();
    changed.emit();
}

void DropdownLogic::toggle()
{
    if (m_open)
        close();
    else
        open();
}

void DropdownLogic::setSearchText(const QString &text)
{
    if (!m_open)
        open();
    m_searchText = text;
    if (!m_debounce) {
        // The callback reads m_searchText when it fires, so the one timer searches for the latest
        // text.
        m_debounce = timerFactory().create(true, [this] { search(m_searchText); });
    }
    m_debounce->start(kSearchDelayMs);
}

void DropdownLogic::keyDown()
{
    if (!m_results || m_results->empty())
        return;
    const int size = int(m_results->size());
    // Past the end it wraps: with three results, 2 goes to 0.
    m_highlight = m_highlight + 1 < size ? m_highlight + 1 : 0;
    changed.emit();
}

void DropdownLogic::keyUp()
{
    if (!m_results || m_results->empty())
        return;
    const int size = int(m_results->size());
    // The mirror of keyDown(): with three results, 0 goes to 2.
    m_highlight = m_highlight - 1 < 0 ? size - 1 : m_highlight - 1;
    changed.emit();
}

void DropdownLogic::submit()
{
    // Nothing is chosen before the first search or outside the results.
    if (!m_results || m_highlight < 0 || m_highlight >= int(m_results->size())) {
        close();
        return;
    }
    // Copied out before close(), so the item stays valid whatever a handler of its signal does to
    // m_results.
    const QVariant item = (*m_results)[std::size_t(m_highlight)];
    close();
    setChosen(item);
}

void DropdownLogic::choose(int index)
{
    if (!m_results || index < 0 || index >= int(m_results->size()))
        return;
    m_highlight = index;
    const QVariant item = (*m_results)[std::size_t(index)];
    close();
    setChosen(item);
}

void DropdownLogic::clear()
{
    m_highlight = 0;
    setChosen(QVariant());
}

QCoro::Task<> DropdownLogic::searchAgain()
{
    return search(m_searchText);
}

void DropdownLogic::setChosen(const QVariant &item)
{
    // The callback runs while value() still returns the previous choice.
    if (m_onChanged)
        m_onChanged(item);
    m_value = item;
    changed.emit();
}

void DropdownLogic::setValue(const QVariant &value)
{
    m_value = value;
    changed.emit();
}

void DropdownLogic::setRequired(bool required)
{
    m_required = required;
    changed.emit();
}

} // namespace vw
