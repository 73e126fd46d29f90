#pragma once
// VAvivozozo::SettingManager: typed access to the engine's settings store (bool as integer 1/0, objects as
// their compact JSON text), two keychain entries (under the application identifier followed by the name) and
// the language toggle. Called from the host only (the debug console). A key holding another type reads as the
// default of the typed read, as the store answers. Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include "engine/io/Settings.h"
#include "framework/Utility.h"

namespace VAvivozozo {

class SettingManager {
public:
    // Writes the store out now; true (a failing write raises the store's engine::IoError).
    static bool Save();
    static bool HasSetting(std::string_view key) { return engine::settings::HasKey(key); }
    static void RemoveSetting(std::string_view key) { engine::settings::DeleteKey(key); }
    static void RemoveAllSettings() { engine::settings::DeleteAll(); }

    // Stored integer not 0; an absent key is false, or the default.
    static bool GetBool(std::string_view key) { return engine::settings::GetInt(key, 0) != 0; }
    static bool GetBool(std::string_view key, bool defaultValue) {
        return engine::settings::GetInt(key, defaultValue ? 1 : 0) != 0;
    }
    static int GetInt(std::string_view key) { return engine::settings::GetInt(key); }
    static int GetInt(std::string_view key, int defaultValue) {
        return engine::settings::GetInt(key, defaultValue);
    }
    static float GetFloat(std::string_view key) { return engine::settings::GetFloat(key); }
    static float GetFloat(std::string_view key, float defaultValue) {
        return engine::settings::GetFloat(key, defaultValue);
    }
    static std::string GetString(std::string_view key) { return engine::settings::GetString(key); }
    static std::string GetString(std::string_view key, std::string_view defaultValue) {
        return engine::settings::GetString(key, defaultValue);
    }
    static void SetBool(std::string_view key, bool value) { engine::settings::SetInt(key, value ? 1 : 0); }
    static void SetInt(std::string_view key, int value) { engine::settings::SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { engine::settings::SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) {
        engine::settings::SetString(key, value);
    }

    // The stored JSON read as T (a value-initialised T for an absent key); engine::FormatError for text that
    // is not JSON of that shape.
    template <class T>
    static T GetObject(std::string_view key) {
        std::string text = engine::settings::GetString(key);
        if (text.empty()) return T{};
        return Utility::ToObject<T>(text);
    }
    // The default, unparsed, for an absent key.
    template <class T>
    static T GetObject(std::string_view key, const T& defaultValue) {
        if (!engine::settings::HasKey(key)) return defaultValue;
        return Utility::ToObject<T>(engine::settings::GetString(key));
    }
    template <class T>
    static void SetObject(std::string_view key, const T& value) {
        engine::settings::SetString(key, Utility::ToJson(value));
    }

    static void SaveDataByKeychain(std::string_view key, std::string_view value);
    static std::string LoadDataByKeychain(std::string_view key);

    // "zh-CN" becomes "zh-TW"; any other language becomes "zh-CN".
    static void ChangeLanguage();
    static std::string NextLanguage(std::string_view current) {
        return current == "zh-CN" ? "zh-TW" : "zh-CN";
    }
    // How ChangeLanguage reads and sets the current language (the language manager installs itself here;
    // until then a language code held in memory, "" at first).
    static void SetLanguageAccess(std::function<std::string()> get,
                                  std::function<void(const std::string&)> set);
};

}  // namespace VAvivozozo
