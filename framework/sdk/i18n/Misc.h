#pragma once
// KVPublic::I18N::Misc: the SDK's entry to the localisation package. Init registers a new
// CustomBundlesManager with the package in use (the program runs it once before the first scene); GetLan
// translates a text key through the package: the key escaped with Converter::Process, translated for the
// package's current language (right-to-left fixing requested, no line length limit, numbers left unfixed, no
// parameters, no language override), the translation unescaped with Converter::ReverseProcess. The game's own
// texts go through VAvivozozo::LanguageMgr instead; nothing in the system calls GetLan. Main thread only.
#include <string>
#include <string_view>

#include "framework/sdk/i18n/ILocalizationPackage.h"

namespace KVPublic::I18N {

class Misc {
public:
    static void Init();
    // "" for an empty key and for a term the package does not know.
    static std::string GetLan(std::string_view key);
    // The options GetLan translates with.
    static TranslationOptions LanOptions();
};

}  // namespace KVPublic::I18N
