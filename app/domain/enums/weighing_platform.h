#pragma once

#include <QString>

namespace vm {

// Kind of scale at the weighing point; stored by index. With a mechanical
// scale weights are typed in and no weight is requested.
enum class WeighingPlatform { mechanical, digital };

// Any settings index but 1 reads as mechanical.
inline WeighingPlatform weighingPlatformFromIndex(qint64 index)
{
    return index == 1 ? WeighingPlatform::digital : WeighingPlatform::mechanical;
}
inline int indexOf(WeighingPlatform p) { return static_cast<int>(p); }
// "WeighingPlatform.digital"
QString toString(WeighingPlatform p);
// "wPlatforms_<index>"
QString labelKey(WeighingPlatform p);

} // namespace vm
