/*
 * Holds the one process-wide container, built on the first call.
 */
#include "utils/services.h"

namespace vm {

Services &Services::global()
{
    static Services instance;
    return instance;
}

} // namespace vm
