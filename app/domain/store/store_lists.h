#pragma once

#include <QList>

#include <iterator>
#include <vector>

namespace vm {

// A repository's list as the value of an observable list.
template <typename T>
std::vector<T> toStoreList(QList<T> list)
{
    return std::vector<T>(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
}

} // namespace vm
