#pragma once
// The program's assets are shared with the printed forms.
#include "utils/assets/asset_store.h"
