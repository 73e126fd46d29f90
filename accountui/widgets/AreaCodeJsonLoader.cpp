/*
 * Turns the area-code asset into a list of name and code pairs, accepting the table whole or not
 * at all. Every failed check leaves through Refuse, which logs the reason and returns an empty
 * list.
 */
#include "accountui/widgets/AreaCodeJsonLoader.h"

#include "accountui/AssetLoader.h"
#include "engine/Log.h"
#include "engine/assets/TextAsset.h"
#include "engine/text/Json.h"

namespace {

AreaCodeJsonLoader::Entries Refuse(const std::string& why) {
    engine::log::Error(std::string("AreaCodeJsonLoader: the area-code table ") +
                       AreaCodeJsonLoader::kAssetPath + " " + why + "; no area code can be chosen");
    return {};
}

}  // namespace

AreaCodeJsonLoader::Entries AreaCodeJsonLoader::Load() {
    auto* asset = KVPublic::OlSdk::Plinth::AssetLoader::LoadAsset<engine::TextAsset>(kAssetPath);
    if (!asset) return Refuse("is missing");
    std::string error;
    std::optional<engine::Json> parsed = engine::json::TryParse(asset->Text(), &error);
    if (!parsed) return Refuse("is no JSON text (" + error + ")");
    const engine::Json& table = *parsed;
    if (!table.is_object()) return Refuse("is no JSON object");
    Entries entries;
    for (auto it = table.begin(); it != table.end(); ++it) {
        // One bad value discards the entries gathered so far: {"A": "+1", "B": 2} gives no entry,
        // not one.
        if (!it.value().is_string()) return Refuse("holds a value that is no text under '" + it.key() + "'");
        entries.emplace_back(it.key(), it.value().get<std::string>());
    }
    // The text {} passes the object check and is caught here.
    if (entries.empty()) return Refuse("is empty");
    return entries;
}
