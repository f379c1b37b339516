#pragma once

#include "ui/page/page_a/page_a.h"
