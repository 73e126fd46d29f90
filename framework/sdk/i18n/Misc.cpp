/*
 * Connects the SDK to whichever localisation package is current at the moment of each call; no
 * package is kept here between calls.
 */
#include "framework/sdk/i18n/Misc.h"

#include <memory>

#include "framework/sdk/i18n/Converter.h"
#include "framework/sdk/i18n/CustomBundlesManager.h"
#include "framework/sdk/i18n/LocalizationPackage.h"

namespace KVPublic::I18N {

void Misc::Init() {
    // The manager goes to the package current now. One installed later does not receive it, and a
    // second Init adds a second manager.
    LocalizationPackage::Current().AddResourceBundleManager(std::make_shared<CustomBundlesManager>());
}

TranslationOptions Misc::LanOptions() {
    TranslationOptions options;
    options.fixForRightToLeft = true;
    options.maxLineLengthForRightToLeft = 0;
    options.ignoreNumbersInRightToLeft = true;
    options.applyParameters = false;
    options.overrideLanguage.clear();
    return options;
}

std::string Misc::GetLan(std::string_view key) {
    if (key.empty()) return {};
    // A key "a", line feed, "b" is looked up as the four characters a\nb, so terms must be stored
    // in escaped form.
    std::optional<std::string> translation =
        LocalizationPackage::Current().GetTranslation(Converter::Process(key), LanOptions());
    if (!translation) return {};
    return Converter::ReverseProcess(*translation);
}

}  // namespace KVPublic::I18N
