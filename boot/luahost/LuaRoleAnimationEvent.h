#pragma once
// LuaRoleAnimationEvent: forwards the sound event of a character animation to the character's Lua table.
//
// SetLuaTable stores the table. The event arrives as the message "PlaySound" with its text; when a table is
// set, its function "PlayAnimationSound" is called as a method: (the table, the text). A table without such a
// function is an error line and no call. The table is held until the component is destroyed; a call after
// the Lua state has been disposed is skipped with the binding layer's log line, and a Lua error inside the
// function is logged by the binding layer. Main thread only.
#include <string>

#include "engine/Component.h"
#include "lua/Lua.h"

namespace VAvivozozo {

class LuaRoleAnimationEvent : public engine::Component {
public:
    static constexpr const char* kSoundFunction = "PlayAnimationSound";

    LuaRoleAnimationEvent();

    void SetLuaTable(lua::Table table);
    void PlaySound(const std::string& param);

protected:
    void OnDestroyed() override;

private:
    lua::Table self;
};

}  // namespace VAvivozozo
