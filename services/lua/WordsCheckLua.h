#pragma once
// What the Lua scripts see of the word filter:
//
//   KVPublic.WordsCheck.NAME_ERROR  NONE 0, LENGTH_INVALID 1, NEED_EN_OR_CN_CODE 2, HANVE_INVLALID_CODE 3,
//                                   INVALID_BEIGIN 4
//   KVPublic.WordsCheck.NameCheck   New(); Init(protectFile) (a file of protected phrases in the folder
//   "ban",
//                                   "" or nil for none), Refresh(), SetNameLengthRange(min, max),
//                                   IsNameValid(name) -> boolean, NormaNameCheck(name) -> NAME_ERROR number
//
// Names cross as UTF-8 and are checked as UTF-16 (lengths count UTF-16 units). The word lists, the
// normalisation and the chat checker are host-side only. Main thread only.
#include "lua/Lua.h"

void BindWordsCheck(lua::State& state);
