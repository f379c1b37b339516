#pragma once

#include "utils/obs.h"

#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;

namespace vm {

// "Srv: 5 Local: 7": the server part only once the server id is known;
// empty without a local id.
QString docIdsText(std::optional<qint64> serverId, std::optional<qint64> localId);

// The administrator's grey card of a document page's ids. It follows both
// ids, so the server id shows as soon as the re-read of a sent document
// brings it; hidden while the document has no local id or `shown` is off.
QLabel *docIdentityCard(bool shown, Obs<std::optional<qint64>> &serverId, Obs<std::optional<qint64>> &localId,
                        std::vector<Subscription> &subscriptions, const QString &objectName);

// Keeps the whole of a read-only field's text in view (a document's GUID in a
// narrow column): its font gives way, down to 10 pixels, to fit the field's
// width; what still does not fit shows from its start, whole in the tooltip.
void keepWholeTextInView(QLineEdit *edit);

} // namespace vm
