#pragma once

#include "ui/page/beta/beta.h"
