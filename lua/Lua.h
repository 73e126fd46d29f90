#pragma once
// The binding layer between LuaJIT and the host (docs/engine.md, "The Lua binding layer"). Include this
// header: every value conversion must be declared before any is used, so the order below matters (one
// include per block keeps it).
#include "lua/State.h"

#include "lua/Value.h"

#include "lua/Reference.h"

#include "lua/Binder.h"

#include "lua/Containers.h"

#include "lua/ScriptReader.h"
