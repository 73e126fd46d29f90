#pragma once
// The state of one nesting level of VAvivozozo::LuaWriter: the root, or one open table constructor.

namespace VAvivozozo {

struct WriterContext {
    int Count = 0;                // values (keys, values, opened and closed tables) written at this level
    bool InArray = false;         // the level is a sequence
    bool InObject = false;        // the level is a table of named members
    bool ExpectingValue = false;  // a key was written and its value is due
    int Padding = 0;              // the longest key written so far at this level (pretty form)
};

}  // namespace VAvivozozo
