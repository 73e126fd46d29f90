#pragma once
// VAvivozozo::LanguageMgr: the game's texts in the current language. It keeps one LanguageTable for the
// current language code, built from the text asset named like the code in the bundle "MultiLanguage" and the
// built-in resource "MultiLanguage/<code>" merged over it, answers text lookups, turns sprite references
// ("<bundle>@<asset>") into sprites through the resource manager, and refreshes the registered items
// (ILanguageItem) when the language changes. All state is static and made on first use; main thread only.
//
// - The code: the one held, else the text stored under "LANGUAGE_SAVE_CODE" in the settings store, else the
//   game constants' DefaultLanguageCode ("zh-CN", with an error line, when the constants or their default are
//   missing). Any code is accepted; one whose built-in table is missing is replaced, with an error line, by
//   the default code, then by "zh-CN", whichever has a table, and that code is held.
// - A lookup builds the table on first use and once more the first time it finds the bundle manifest file
//   present before the bundle's table was merged in. A failed bundle merge (asset missing, malformed JSON) is
//   logged once and counts as done: the built-in texts stay.
// - A key the table lacks is logged ("language key = {0} not find value !") and answered with the key itself.
// - Errors raised to the caller of a lookup: no built-in table for any of the codes above, a built-in table
//   that is not a JSON object of texts, and the resource manager's own errors (a first load before its
//   manifest).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/TextAsset.h"
#include "framework/language/ILanguageItem.h"
#include "framework/language/LanguageTable.h"

namespace VAvivozozo {

class LanguageMgr {
public:
    static constexpr const char* LANGUAGE_SAVE_CODE = "LANGUAGE_SAVE_CODE";
    static constexpr std::array<const char*, 2> AllLocalizeCodes = {"zh-CN", "zh-TW"};
    static constexpr const char* FILE_SYMBOL = "@";
    // The bundle of the downloaded tables and the folder of the built-in ones.
    static constexpr const char* kBundleName = "MultiLanguage";
    static constexpr const char* kBuiltInFolder = "MultiLanguage/";

    // The code, resolved first.
    static const std::string& CurrentLanguage();
    // A value other than the code held is stored, the table is rebuilt by force and every registered item
    // refreshed; the same value does nothing. Not written to the settings store.
    static void CurrentLanguage(const std::string& value);
    // The index of the code in AllLocalizeCodes, or -1.
    static int CurrentCodeIndex();
    // The code with every "-" replaced by "_" (zh_CN), as the SDK expects it.
    static std::string GetPubCurrentLanguage();

    // The text of the key: "" for an empty key or a held null text; the key itself when the table lacks it;
    // else the held text unescaped (ReverseProcess).
    static std::string GetValue(std::string_view key);
    // The sprite of a reference "<bundle>@<asset>" from the resource manager (the caller owns one reference
    // and gives it back with FreeSprite); null for an empty reference, for one without exactly one "@" (an
    // error line then) and when the sprite does not load.
    static engine::Sprite* GetSprite(std::string_view value);
    static engine::Sprite* GetSpriteByKey(std::string_view key) { return GetSprite(GetValue(key)); }
    // Hands the sprite back to the resource manager (parked, not unloaded at once).
    static void FreeSprite(engine::Sprite* sprite);

    // Rebuilds the table by force, then refreshes every registered item.
    static void ForceReset();
    // Merges the bundle's table of the code (resolved first) into the table, its texts over those held (the
    // table is built first when there is none yet); true when it was merged. A failure is logged and leaves
    // the table as it was; either way the merge counts as done for the lookups.
    static bool LoadABLanguage();

    // Appends the item (duplicates allowed) and refreshes it at once. A null item is an
    // engine::ArgumentError.
    static void Register(ILanguageItem* item);
    // Removes the first registration of the item; nothing when it is not registered.
    static void Unregister(ILanguageItem* item);
    // Writes the code held to the settings store under LANGUAGE_SAVE_CODE (the store is not saved to disk).
    static void SaveLanguage();

    // ---- the internal steps
    // Builds the table; without force only when there is none, or when the manifest file exists and the
    // bundle's table has not been merged yet.
    static void ResetLanguageValues(bool force);
    // Refreshes every registered item in registration order. The walk is over the registrations as they were
    // when it started: items unregistered or destroyed meanwhile are skipped, items registered meanwhile are
    // left out (their registration refreshed them).
    static void ResetItems();
    // Resolves the code when none is held.
    static void InitLanguage();
    // The unescaping of held texts, in this order over the whole text: "\\" -> "\", "\n" -> line feed,
    // "\t" -> tab.
    static std::string ReverseProcess(std::string_view input);

    // ---- inspection (tests, the debug console)
    static const LanguageTable* Languages() { return s_languages.get(); }
    static bool AbOpen() { return s_abOpen; }
    // Live registrations (destroyed items are not counted).
    static size_t ItemCount();
    // Forgets the code, the table, the merge flag and every registration (tests; a new run).
    static void Reset();

private:
    struct Entry {
        uint64_t id = 0;
        ILanguageItem* item = nullptr;
        // Set when the item is an engine object, so that a destroyed one is recognised.
        engine::Ref<engine::Object> object;
        bool isObject = false;
        bool Dead() const { return isObject && !object; }
    };

    // The merge of the bundle's table of the code held (LoadABLanguage without its preparation).
    static bool MergeBundleTable();
    static bool IsRegistered(uint64_t id);
    static void PruneDead();
    // The built-in table of the code held, else of the fallback codes (which is then held); null when none of
    // them has one.
    static engine::TextAsset* FindBuiltInTable();

    static inline std::optional<std::vector<Entry>> s_items;
    static inline uint64_t s_nextId = 1;
    static inline std::string s_currentLanguage;
    static inline bool s_abOpen = false;
    static inline std::unique_ptr<LanguageTable> s_languages;
};

}  // namespace VAvivozozo
