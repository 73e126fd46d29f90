#pragma once
// LevelEditor::LuaCalls: the two things the editor asks of the game's Lua side when it hands a level over to
// be played: a value in the shared settings map, and a call of a global function by its dotted name. The
// program's form goes to the Lua host's main state (LuaHostCalls); tests put a recording one in place.
#include <memory>
#include <string>
#include <vector>

namespace LevelEditor {

class LuaCalls {
public:
    virtual ~LuaCalls() = default;
    virtual void SetSetting(const std::string& key, const std::string& value) = 0;
    // Calls the global function with text arguments; false when there is no Lua state or no such function
    // (an error raised by the script is logged by the Lua layer and also gives false).
    virtual bool CallGlobal(const std::string& dottedName, const std::vector<std::string>& args) = 0;
};

// The program's form: the settings map of the Lua utility and the Lua host's main state.
class LuaHostCalls : public LuaCalls {
public:
    void SetSetting(const std::string& key, const std::string& value) override;
    bool CallGlobal(const std::string& dottedName, const std::vector<std::string>& args) override;
};

}  // namespace LevelEditor
