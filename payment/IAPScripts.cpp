/*
 * Runs the game's Lua functions and chunks for the payment code. Each entry point asks MainState
 * for the state afresh, so a host disposed since the last call is noticed, and does nothing more
 * when there is none. Call and Ask fetch the function by name, run it and release the handle.
 */
#include "payment/IAPScripts.h"

#include <exception>

#include "boot/luahost/LuaClient.h"
#include "engine/Log.h"
#include "lua/Lua.h"

namespace VAvivozozo {

namespace {

lua::State* MainState(std::string_view what) {
    lua::State* state = LuaClient::GetMainState();
    if (state && !state->Disposed()) return state;
    engine::log::Error("payment: no Lua main state, the call of '" + std::string(what) + "' is skipped");
    return nullptr;
}

template <class... A>
void CallWith(std::string_view function, const A&... args) {
    lua::State* state = MainState(function);
    if (!state) return;
    lua::Function f = state->GetFunction(function);
    f.Call(args...);
    f.Release();
}

}  // namespace

void IAPScripts::Call(std::string_view function) {
    CallWith(function);
}

void IAPScripts::Call(std::string_view function, bool argument) {
    CallWith(function, argument);
}

void IAPScripts::Call(std::string_view function, const std::string& argument) {
    CallWith(function, argument);
}

std::optional<bool> IAPScripts::Ask(std::string_view function) {
    lua::State* state = MainState(function);
    if (!state) return std::nullopt;
    lua::Function f = state->GetFunction(function);
    // The answer is taken before the handle is released; an empty one also covers the skipped call
    // above.
    std::optional<bool> answer = f.Invoke<bool>();
    f.Release();
    return answer;
}

void IAPScripts::Run(std::string_view chunk) {
    lua::State* state = MainState(chunk);
    if (!state) return;
    // DoString can throw, and catching here keeps an error in the chunk from reaching the caller.
    try {
        state->DoString(chunk, "payment");
    } catch (const std::exception& e) {
        engine::log::Error(std::string("payment: the Lua chunk '") + std::string(chunk) +
                           "' failed: " + e.what());
    }
}

}  // namespace VAvivozozo
