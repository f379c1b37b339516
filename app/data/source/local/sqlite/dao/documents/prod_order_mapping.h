#pragma once
// Production orders and their materials as their tables keep them, one pair
// (row field, model field, rule) per column (document_mapping.h). Shared by
// the queries and the reading of the server's positional rows.

// clang-format off
#define VM_PROD_ORDER_MAP(M)                                                      \
    M(id, id, plain) M(zskId, zskId, plain) M(techId, techId, plain)              \
    M(techOperId, techOperId, plain) M(dateFrom, dateFrom, plain)                 \
    M(dateTo, dateTo, plain) M(planVal, planVal, plain) M(cropId, cropId, plain)  \
    M(closeDate, closeDate, plain) M(openDate, openDate, plain)                   \
    M(orderNum, orderNum, plain) M(orderStatus, orderStatus, plain)               \
    M(agnId, agnId, plain) M(fondId, fondId, plain)                               \
    M(defProdStore, defProdStore, plain) M(defOutStore, defOutStore, plain)       \
    M(drfStoper, drfStoper, plain) M(deptId, deptId, plain)                       \
    M(deptCode, deptCode, plain)

#define VM_PROD_ORDER_MATERIAL_MAP(M)                                             \
    M(id, id, plain) M(parentId, parentId, plain) M(materialId, materialId, plain) \
    M(direction, direction, plain) M(remainder, remainder, plain)                 \
    M(personalStorageFaceaccId, personalStorageFaceaccId, plain)                  \
    M(changeTimestamp, changeTimestamp, plain)
// clang-format on
