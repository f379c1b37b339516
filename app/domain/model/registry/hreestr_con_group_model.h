#pragma once

#include "domain/model/docs/doc_model.h"

// Groups of the first weighing carry grain from a field (`fieldId` set);
// those of the second weighing only count containers by type. A new group
// has no container type yet (-1) and no containers. The order of `error` /
// `purtNumber` and of the two time stamps is the stored JSON's.
#define VM_HREESTR_CON_GROUP_FIELDS(X)                                                                                 \
    VM_DOC_BASE_FIELDS(X)                                                                                              \
    X(qint64, parentLocalId, {}, copy)                                                                                 \
    X(std::optional<qint64>, fieldId, {}, copy)                                                                        \
    X(std::optional<qint64>, harvLotId, {}, copy)                                                                      \
    X(std::optional<qint64>, sortId, {}, copy)                                                                         \
    X(qint64, typeId, -1, copy)                                                                                        \
    X(qint64, count, 0, copy)                                                                                          \
    X(std::optional<double>, brutto, {}, copy)                                                                         \
    X(std::optional<double>, netto, {}, copy)                                                                          \
    X(std::optional<QString>, error, {}, copy)                                                                         \
    X(std::optional<qint64>, purtNumber, {}, copy)                                                                     \
    X(bool, signDel, false, copy)                                                                                      \
    X(std::optional<vm::DateTime>, changeTimestamp, {}, copy)                                                          \
    X(std::optional<vm::DateTime>, createTimestamp, {}, copy)

namespace vm {

// A number of containers of one type carried by a trip.
struct HreestrConGroupModel final {
    VM_FIELDS(VM_HREESTR_CON_GROUP_FIELDS)
    VM_COPY_WITH(HreestrConGroupModel, VM_HREESTR_CON_GROUP_FIELDS)
    VM_JSON(HreestrConGroupModel)
    bool operator==(const HreestrConGroupModel &) const = default;

    // The order of a trip's groups: first-weighing groups first, then by
    // creation time, container type and lot (a group without a lot last).
    // Gives -1, 0 or 1.
    int compareTo(const HreestrConGroupModel &other) const;
};

} // namespace vm
