/*
 * Keeps one lazily built text table for the held language code and pushes changes to the
 * registered items. GetValue first runs ResetLanguageValues, which resolves the code, picks the
 * built-in table, merges the bundle's table when the manifest exists and then lays the built-in
 * texts over it. Changing the language or calling ForceReset runs that rebuild by force and then
 * ResetItems. Because a refresh can itself register, remove or reset items, that walk tests each
 * entry again before using it.
 */
#include "framework/language/LanguageMgr.h"

#include <algorithm>
#include <exception>

#include "engine/Errors.h"
#include "engine/assets/Resources.h"
#include "engine/io/Settings.h"
#include "engine/text/Text.h"
#include "framework/GameConstant.h"
#include "framework/log/Log.h"
#include "framework/resources/ResourceMgr.h"
#include "framework/sdk/i18n/Converter.h"

namespace VAvivozozo {
namespace {

constexpr const char* kFallbackCode = "zh-CN";

std::string TextOf(const engine::TextAsset& asset) {
    return engine::text::DecodeText(asset.GetBytes());
}

}  // namespace

// ---- the code

void LanguageMgr::InitLanguage() {
    if (!s_currentLanguage.empty()) return;
    s_currentLanguage = engine::settings::GetString(LANGUAGE_SAVE_CODE);
    if (!s_currentLanguage.empty()) return;
    GameConstant* constants = GameConstant::Instance();
    if (constants && !constants->DefaultLanguageCode.empty()) {
        s_currentLanguage = constants->DefaultLanguageCode;
        return;
    }
    Log::Error(constants ? "GameConstant has no DefaultLanguageCode: the language is zh-CN"
                         : "GameConstant is missing: the language is zh-CN");
    s_currentLanguage = kFallbackCode;
}

const std::string& LanguageMgr::CurrentLanguage() {
    InitLanguage();
    return s_currentLanguage;
}

void LanguageMgr::CurrentLanguage(const std::string& value) {
    if (value == s_currentLanguage) return;
    s_currentLanguage = value;
    // The table comes first, as items read it when refreshed. The rebuild may also replace the
    // code: with "en" set, no built-in "en" table and a default "zh-TW" that has one, "zh-TW" is
    // held afterwards.
    ResetLanguageValues(true);
    ResetItems();
}

int LanguageMgr::CurrentCodeIndex() {
    const std::string& code = CurrentLanguage();
    for (size_t i = 0; i < AllLocalizeCodes.size(); ++i)
        if (code == AllLocalizeCodes[i]) return static_cast<int>(i);
    return -1;
}

std::string LanguageMgr::GetPubCurrentLanguage() {
    std::string code = CurrentLanguage();
    std::replace(code.begin(), code.end(), '-', '_');
    return code;
}

void LanguageMgr::SaveLanguage() {
    engine::settings::SetString(LANGUAGE_SAVE_CODE, s_currentLanguage);
}

// ---- the table

engine::TextAsset* LanguageMgr::FindBuiltInTable() {
    const std::string wanted = s_currentLanguage;
    if (auto* asset = engine::resources::Load<engine::TextAsset>(kBuiltInFolder + wanted)) return asset;
    std::vector<std::string> fallbacks;
    if (GameConstant* constants = GameConstant::Instance())
        if (!constants->DefaultLanguageCode.empty()) fallbacks.push_back(constants->DefaultLanguageCode);
    fallbacks.push_back(kFallbackCode);
    for (const std::string& code : fallbacks) {
        if (code == wanted) continue;
        if (auto* asset = engine::resources::Load<engine::TextAsset>(kBuiltInFolder + code)) {
            Log::Error("language " + wanted + " has no built-in table: the language is " + code);
            s_currentLanguage = code;
            return asset;
        }
    }
    return nullptr;
}

void LanguageMgr::ResetLanguageValues(bool force) {
    // A table that has the bundle's texts merged in is final until a forced rebuild: no file system look.
    if (!force && s_languages && s_abOpen) return;
    const bool manifest = ResourceMgr::Instance().ContainsManifest();
    // Unforced and with a table, s_abOpen is false here, so the table is kept as long as there is
    // no manifest. Once there is one, this falls through to a rebuild whose merge sets s_abOpen,
    // so later lookups return above.
    if (!force && s_languages && !(manifest && !s_abOpen)) return;

    InitLanguage();
    // Must come before the bundle merge, since it may change the held code by which the bundle's
    // asset is loaded.
    engine::TextAsset* builtIn = FindBuiltInTable();
    if (manifest)
        MergeBundleTable();
    else
        s_languages = std::make_unique<LanguageTable>();
    if (!builtIn)
        throw engine::NotFound("the built-in language table " + std::string(kBuiltInFolder) +
                               s_currentLanguage + " is missing");
    engine::Json source;
    try {
        source = LanguageTable::Parse(TextOf(*builtIn));
    } catch (const engine::FormatError& e) {
        throw engine::FormatError("the built-in language table " + std::string(kBuiltInFolder) +
                                  s_currentLanguage + ": " + e.what());
    }
    s_languages->Merge(source);
}

bool LanguageMgr::LoadABLanguage() {
    InitLanguage();
    // Before the first lookup: the table is built first, so that the built-in texts are there too.
    if (!s_languages) ResetLanguageValues(false);
    // Here the bundle's texts go in last and win over the built-in ones, the reverse of the order
    // in ResetLanguageValues.
    return MergeBundleTable();
}

bool LanguageMgr::MergeBundleTable() {
    const std::string code = s_currentLanguage;
    ResourceMgr& mgr = ResourceMgr::Instance();
    engine::TextAsset* asset = nullptr;
    bool merged = false;
    std::string failure;
    try {
        asset = mgr.LoadTextAsset(kBundleName, code);
        if (!asset) {
            failure = "the asset is missing";
        } else {
            engine::Json source = LanguageTable::Parse(TextOf(*asset));
            if (!s_languages) s_languages = std::make_unique<LanguageTable>();
            s_languages->Merge(source);
            merged = true;
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Placed after the try, so the asset is handed back whether the parse succeeded or threw.
    if (asset) mgr.FreeObj(asset);
    if (!s_languages) s_languages = std::make_unique<LanguageTable>();
    // Set on failure too; otherwise each unforced lookup with a manifest present would rebuild,
    // fail and log again.
    s_abOpen = true;
    if (!merged)
        Log::Error("language table " + code + " of bundle " + std::string(kBundleName) +
                   " not merged: " + failure);
    return merged;
}

void LanguageMgr::ForceReset() {
    ResetLanguageValues(true);
    ResetItems();
}

std::string LanguageMgr::ReverseProcess(std::string_view input) {
    return KVPublic::I18N::Converter::ReverseProcess(input);
}

std::string LanguageMgr::GetValue(std::string_view key) {
    // Runs before the empty-key test, so even an empty key can build the table or throw;
    // s_languages is non-null from here on.
    ResetLanguageValues(false);
    if (key.empty()) return {};
    const LanguageTable::Text* text = s_languages->Find(key);
    if (!text) {
        Log::Error("language key = {0} not find value !", key);
        return std::string(key);
    }
    if (!*text) return {};
    return ReverseProcess(**text);
}

// ---- sprites

engine::Sprite* LanguageMgr::GetSprite(std::string_view value) {
    if (value.empty()) return nullptr;
    const size_t at = value.find(FILE_SYMBOL[0]);
    // "ui@icon" passes and gives bundle "ui" and asset "icon"; "icon" and "a@b@c" are refused.
    if (at == std::string_view::npos || value.find(FILE_SYMBOL[0], at + 1) != std::string_view::npos) {
        Log::Error("language load sprite failed ! because value = {0}", value);
        return nullptr;
    }
    return ResourceMgr::Instance().LoadSprite(value.substr(0, at), value.substr(at + 1));
}

void LanguageMgr::FreeSprite(engine::Sprite* sprite) {
    ResourceMgr::Instance().FreeObj(sprite, false);
}

// ---- items

void LanguageMgr::Register(ILanguageItem* item) {
    if (!item) throw engine::ArgumentError("LanguageMgr.Register: the item is null");
    if (!s_items) s_items.emplace();
    Entry entry;
    entry.id = s_nextId++;
    entry.item = item;
    // An item that is not an engine::Object never counts as dead, so it must be unregistered
    // before it is destroyed, or ResetItems would call through a dangling pointer.
    if (auto* object = dynamic_cast<engine::Object*>(item)) {
        entry.object = object;
        entry.isObject = true;
    }
    // Added before the refresh, so an item that unregisters itself during it is found.
    s_items->push_back(std::move(entry));
    item->Refresh();
}

void LanguageMgr::Unregister(ILanguageItem* item) {
    if (!s_items || !item) return;
    // Dead entries are passed over because a new item may have the address of a destroyed one.
    auto it = std::find_if(s_items->begin(), s_items->end(),
                           [item](const Entry& e) { return e.item == item && !e.Dead(); });
    if (it != s_items->end()) s_items->erase(it);
}

bool LanguageMgr::IsRegistered(uint64_t id) {
    // Ids grow with each registration and removal keeps the order, so the list stays sorted by id.
    auto it = std::lower_bound(s_items->begin(), s_items->end(), id,
                               [](const Entry& e, uint64_t v) { return e.id < v; });
    // lower_bound gives the first id not below the wanted one: with ids 1, 3 and 4, a search for 2
    // lands on 3 and the answer is false.
    return it != s_items->end() && it->id == id;
}

void LanguageMgr::PruneDead() {
    s_items->erase(std::remove_if(s_items->begin(), s_items->end(), [](const Entry& e) { return e.Dead(); }),
                   s_items->end());
}

void LanguageMgr::ResetItems() {
    if (!s_items) return;
    PruneDead();
    // Copied because a refresh may register or unregister items and so reallocate or shift the
    // list.
    const std::vector<Entry> walk = *s_items;
    for (const Entry& e : walk) {
        if (!s_items) return;  // Reset from inside a refresh
        // Checked by id, not by pointer: an item removed and registered again during the walk has
        // a new id and was refreshed then, so its old entry is skipped.
        if (e.Dead() || !IsRegistered(e.id)) continue;
        e.item->Refresh();
    }
}

size_t LanguageMgr::ItemCount() {
    if (!s_items) return 0;
    return static_cast<size_t>(
        std::count_if(s_items->begin(), s_items->end(), [](const Entry& e) { return !e.Dead(); }));
}

void LanguageMgr::Reset() {
    // s_nextId is left as it is, so ids in a walk still running cannot match items registered
    // after this call.
    s_items.reset();
    s_currentLanguage.clear();
    s_abOpen = false;
    s_languages.reset();
}

}  // namespace VAvivozozo
