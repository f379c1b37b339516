#pragma once

#include "ui/page/alpha/alpha.h"
