#pragma once
// The insertion-ordered map the level records use lives with the Lua layer, which hands it to scripts as a
// kind of its own (lua/OrderedMap.h).
#include "lua/OrderedMap.h"
