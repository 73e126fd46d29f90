#pragma once
// The Lua host's main state as the platform services see it: a source the program sets before the first
// frame (gamehost: LuaClient::GetMainState) and clears at exit; tests give their own state. The services that
// call Lua (the announcement forms, the login queue's form) take the state from here at each call, so a state
// made or disposed later is seen; without a source, or while the source has none, nothing is called.
#include <functional>

namespace lua {
class State;
}

class LuaMainState {
public:
    using Source = std::function<lua::State*()>;
    static void SetSource(Source source);
    // The state, or none.
    static lua::State* Get();
};
