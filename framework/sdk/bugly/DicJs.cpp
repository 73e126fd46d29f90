/*
 * Collects string members in a JSON object and writes it out as text.
 */
#include "framework/sdk/bugly/DicJs.h"

#include "engine/Bytes.h"
#include "engine/Errors.h"
#include "engine/text/Text.h"

namespace KVPublic {

void DicJs::Clear() {
    mDicJs = engine::Json::object();
}

void DicJs::Add(const std::string& key, std::optional<std::string> value) {
    // emplace leaves an existing member as it is, so without this check a second value would be
    // lost silently.
    if (mDicJs.contains(key)) throw engine::ArgumentError("the key \"" + key + "\" has already been added");
    if (!value) {
        mDicJs.emplace(key, nullptr);
        return;
    }
    if (!engine::text::IsValidUtf8(*value)) *value = engine::text::ToValidUtf8(engine::AsBytes(*value));
    mDicJs.emplace(key, std::move(*value));
}

std::string DicJs::GetJson() const {
    return engine::json::Dump(mDicJs);
}

}  // namespace KVPublic
