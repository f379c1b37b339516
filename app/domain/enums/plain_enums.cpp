/*
 * Gives the text forms of two plain enums. Each toString tests for one member and lets any other
 * value take the second text, so a member added later would be shown as mechanical or error.
 */
#include "domain/enums/connection_status.h"
#include "domain/enums/weighing_platform.h"

namespace vm {

QString toString(WeighingPlatform p)
{
    return p == WeighingPlatform::digital ? QStringLiteral("WeighingPlatform.digital")
                                          : QStringLiteral("WeighingPlatform.mechanical");
}

QString labelKey(WeighingPlatform p) { return QStringLiteral("wPlatforms_") + QString::number(indexOf(p)); }

QString toString(ConnectionStatus s)
{
    return s == ConnectionStatus::connected ? QStringLiteral("ConnectionStatus.connected")
                                            : QStringLiteral("ConnectionStatus.error");
}

} // namespace vm
