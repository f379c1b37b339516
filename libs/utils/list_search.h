#pragma once

// Searches in lists for runs of elements, with masks whose empty (nullopt)
// elements match anything. They serve the scale protocols (frame markers in
// received bytes), the journals and the print forms. Any indexable container
// with size() and operator[] works: QList, QByteArray, std::vector; a mask is
// such a container of std::optional elements.

#include <QtGlobal>

#include <iterator>

namespace vm {

namespace detail {

template <typename List, typename Sub>
bool runAt(const List &list, const Sub &sub, qsizetype at)
{
    for (qsizetype j = 0; j < qsizetype(std::size(sub)); ++j) {
        if (!(list[at + j] == sub[j]))
            return false;
    }
    return true;
}

template <typename List, typename Mask>
bool maskAt(const List &list, const Mask &mask, qsizetype at)
{
    for (qsizetype j = 0; j < qsizetype(std::size(mask)); ++j) {
        if (mask[j].has_value() && !(*mask[j] == list[at + j]))
            return false;
    }
    return true;
}

template <typename List, typename Mask>
qsizetype findMaskFrom(const List &list, const Mask &mask, qsizetype from)
{
    const qsizetype last = qsizetype(std::size(list)) - qsizetype(std::size(mask));
    for (qsizetype i = from; i <= last; ++i) {
        if (maskAt(list, mask, i))
            return i;
    }
    return -1;
}

} // namespace detail

namespace AppListExtension {

// First index at or after pos where sub follows in the list; -1 for an empty
// sub or when there is none.
template <typename List, typename Sub>
qsizetype find(const List &list, const Sub &sub, qsizetype pos = 0)
{
    const qsizetype m = qsizetype(std::size(sub));
    if (m == 0)
        return -1;
    for (qsizetype i = qMax<qsizetype>(pos, 0); i + m <= qsizetype(std::size(list)); ++i) {
        if (detail::runAt(list, sub, i))
            return i;
    }
    return -1;
}

// Last index where sub follows in the list (overlapping runs count); -1 when none.
template <typename List, typename Sub>
qsizetype lastFind(const List &list, const Sub &sub)
{
    const qsizetype m = qsizetype(std::size(sub));
    if (m == 0)
        return -1;
    for (qsizetype i = qsizetype(std::size(list)) - m; i >= 0; --i) {
        if (detail::runAt(list, sub, i))
            return i;
    }
    return -1;
}

// First index where the mask matches; an empty mask matches at 0, a mask
// longer than the list nowhere (-1).
template <typename List, typename Mask>
qsizetype findMask(const List &list, const Mask &mask)
{
    return detail::findMaskFrom(list, mask, 0);
}

// Last index where the mask matches; an empty mask gives the list's length.
template <typename List, typename Mask>
qsizetype lastFindMask(const List &list, const Mask &mask)
{
    for (qsizetype i = qsizetype(std::size(list)) - qsizetype(std::size(mask)); i >= 0; --i) {
        if (detail::maskAt(list, mask, i))
            return i;
    }
    return -1;
}

// Replaces the first element that passes the test; false when none does.
template <typename List, typename Element, typename Test>
bool updateWhere(List &list, const Element &element, Test test)
{
    for (qsizetype i = 0; i < qsizetype(std::size(list)); ++i) {
        if (test(list[i])) {
            list[i] = element;
            return true;
        }
    }
    return false;
}

} // namespace AppListExtension

namespace ReplaceSublistExtension {

// A new list with every match of the pattern (empty elements are wildcards),
// found left to right without overlaps, replaced; replacements are not
// searched again. An empty pattern matches nothing and gives a copy.
template <typename List, typename Pattern, typename Replacement>
List replace(const List &list, const Pattern &pattern, const Replacement &replacement)
{
    const qsizetype n = qsizetype(std::size(list));
    const qsizetype m = qsizetype(std::size(pattern));
    if (m == 0)
        return list;
    List out;
    qsizetype start = 0;
    for (qsizetype hit; (hit = detail::findMaskFrom(list, pattern, start)) >= 0; start = hit + m) {
        for (qsizetype i = start; i < hit; ++i)
            out.push_back(list[i]);
        for (qsizetype i = 0; i < qsizetype(std::size(replacement)); ++i)
            out.push_back(replacement[i]);
    }
    for (qsizetype i = start; i < n; ++i)
        out.push_back(list[i]);
    return out;
}

} // namespace ReplaceSublistExtension

} // namespace vm
