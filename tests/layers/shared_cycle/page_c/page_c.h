#pragma once

#include "ui/page/alpha/alpha.h"
#include "ui/page/beta/beta.h"
