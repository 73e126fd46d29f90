/*
 * Publishes the static language manager to Lua as a table of small forwarding closures that hold
 * no state of their own. Text arguments come in as optionals, so a nil from a script turns into an
 * empty string before the manager sees it. Language items arrive as plain engine objects and pass
 * through one checked conversion first.
 */
#include "framework/lua/LanguageLua.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/assets/Sprite.h"
#include "framework/language/LanguageMgr.h"

namespace VAvivozozo {
namespace {

// An item given from Lua: a host object implementing ILanguageItem (a localised item component).
ILanguageItem* ItemOf(engine::Object* object) {
    // Nil passes through as null instead of failing, which leaves the choice to the caller:
    // Register refuses it, while Unregister hands the null on to the manager.
    if (!object) return nullptr;
    auto* item = dynamic_cast<ILanguageItem*>(object);
    if (!item) throw engine::ArgumentError("LanguageMgr: " + object->Name() + " is not a language item");
    return item;
}

}  // namespace

void BindLanguage(lua::State& state) {
    // The test goes by the C++ type, not the Lua name, and has to come before lua::Class, which
    // would otherwise add the members below again.
    if (state.FindClass(lua::detail::TypeId<LanguageMgr>())) return;
    using Mgr = LanguageMgr;
    lua::Class<LanguageMgr>(state, "VAvivozozo.LanguageMgr")
        .StaticProperty("LANGUAGE_SAVE_CODE", [] { return std::string(Mgr::LANGUAGE_SAVE_CODE); })
        // A fresh list at each read, so that a script cannot change the codes.
        .StaticProperty("AllLocalizeCodes",
                        [] {
                            return std::vector<std::string>(Mgr::AllLocalizeCodes.begin(),
                                                            Mgr::AllLocalizeCodes.end());
                        })
        .StaticProperty("FILE_SYMBOL", [] { return std::string(Mgr::FILE_SYMBOL); })
        .StaticProperty(
            "CurrentLanguage", [] { return Mgr::CurrentLanguage(); },
            [](std::optional<std::string> value) { Mgr::CurrentLanguage(value.value_or(std::string())); })
        .StaticProperty("CurrentCodeIndex", [] { return Mgr::CurrentCodeIndex(); })
        .Static("Register",
                [](engine::Object* item) {
                    ILanguageItem* i = ItemOf(item);
                    // ItemOf has already thrown for an object of the wrong kind, so a null here
                    // can only mean nil.
                    if (!i) throw engine::ArgumentError("LanguageMgr.Register: the item is nil");
                    Mgr::Register(i);
                })
        .Static("Unregister", [](engine::Object* item) { Mgr::Unregister(ItemOf(item)); })
        .Static("GetPubCurrentLanguage", [] { return Mgr::GetPubCurrentLanguage(); })
        .Static("GetValue", [](std::optional<std::string> key) { return Mgr::GetValue(key.value_or("")); })
        .Static("GetSpriteByKey",
                [](std::optional<std::string> key) -> engine::Object* {
                    return Mgr::GetSpriteByKey(key.value_or(""));
                })
        .Static("GetSprite",
                [](std::optional<std::string> value) -> engine::Object* {
                    return Mgr::GetSprite(value.value_or(""));
                })
        .Static("FreeSprite", [](engine::Sprite* sprite) { Mgr::FreeSprite(sprite); })
        .Static("ForceReset", [] { Mgr::ForceReset(); })
        .Static("LoadABLanguage", [] { return Mgr::LoadABLanguage(); });
}

}  // namespace VAvivozozo
