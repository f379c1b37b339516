#pragma once

#include "domain/model/docs/prod_income_model.h"
#include "ui/page/settings/settings_queue.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace vm {

// The page a tap on a queued entry opens, with its arguments.
struct QueueRoute {
    QString route;
    QVariantMap args;
};

// The page of the entry's document as the local database has it now (a box
// or ticket: its parent's page); none when the document, its parent or its
// registry is gone. `prodOrder` gives the session's production order of a
// receipt from production.
std::optional<QueueRoute> queueTapRoute(WpCollectionsRepository &repository, const QueueTap &tap,
                                        const std::function<std::optional<ProdOrderModel>(qint64 id)> &prodOrder);

} // namespace vm
