// The criteria types moved to core/searchDefs.h, where the session sees them;
// this header keeps the old include path working.
#pragma once

#include "core/searchDefs.h"
