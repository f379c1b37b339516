#pragma once

#include "ui/page/doc_core/doc_core.h"
#include "ui/page/page_b/page_b.h"
