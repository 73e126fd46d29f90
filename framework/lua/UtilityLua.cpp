// VAvivozozo.Utility in Lua. ToJson and ToObject take and give Lua values through the binding layer's JSON
// conversion (tables with keys 1..n are arrays, other tables objects with string keys, written sorted);
// ToObject(type, text) reads the text as the named host type first (Utility::ToObject's typed form).
#include <string>
#include <string_view>

#include "engine/assets/Texture.h"
#include "engine/gfx/Camera.h"
#include "engine/text/Json.h"
#include "framework/Utility.h"
#include "framework/lua/FrameworkLua.h"

namespace VAvivozozo {

void BindUtility(lua::State& state) {
    lua::Class<Utility>(state, "VAvivozozo.Utility")
        .Static("Json2Lua",
                [](std::string_view json, bool prettyPrint) { return Utility::Json2Lua(json, prettyPrint); })
        .Static("ToObject", [](std::string_view text) { return Utility::ToObject(text); })
        .Static("ToObject",
                [](std::string_view type, std::string_view text) { return Utility::ToObject(type, text); })
        .Static("ToJson", [](const engine::Json& value) { return Utility::ToJson(value); })
        .Static("GetIntId", [] { return Utility::GetIntId(); })
        .Static("LogDebug", [](std::string_view message) { Utility::LogDebug(message); })
        .Static("LogInfo", [](std::string_view message) { Utility::LogInfo(message); })
        .Static("LogWarning", [](std::string_view message) { Utility::LogWarning(message); })
        .Static("LogError", [](std::string_view message) { Utility::LogError(message); })
        .Static("SavePicture", [](const engine::Texture2D& picture) { return Utility::SavePicture(picture); })
        .Static("SavePicture", [](const engine::Texture& texture) { return Utility::SavePicture(texture); })
        .Static("Texture2Texture2D",
                [](const engine::Texture& texture) { return Utility::Texture2Texture2D(texture); })
        .Static("CaptureScreenTexture2D", [] { return Utility::CaptureScreenTexture2D(); })
        .Static("CaptureScreenTexture2D",
                [](engine::Rect rect) { return Utility::CaptureScreenTexture2D(rect); })
        .Static("CaptureScreenTexture2D", [](engine::Camera* camera, engine::Rect rect) {
            return Utility::CaptureScreenTexture2D(camera, rect);
        });
}

}  // namespace VAvivozozo
