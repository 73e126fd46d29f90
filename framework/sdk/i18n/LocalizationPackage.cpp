/*
 * Holds one process-wide pointer to the installed package and falls back to a function-local
 * static while it is null, so Current has a package to return from the first call on.
 */
#include "framework/sdk/i18n/LocalizationPackage.h"

namespace KVPublic::I18N {
namespace {

std::shared_ptr<ILocalizationPackage> g_installed;

}  // namespace

LocalizationPackage& LocalizationPackage::StandIn() {
    static LocalizationPackage standIn;
    return standIn;
}

ILocalizationPackage& LocalizationPackage::Current() {
    return g_installed ? *g_installed : static_cast<ILocalizationPackage&>(StandIn());
}

void LocalizationPackage::Install(std::shared_ptr<ILocalizationPackage> package) {
    // Letting go of the old pointer may destroy that package, so a reference taken from Current
    // must not be used past this call. Registered managers are not carried over.
    g_installed = std::move(package);
}

void LocalizationPackage::AddResourceBundleManager(std::shared_ptr<IResourceBundleManager> manager) {
    if (manager) m_managers.push_back(std::move(manager));
}

std::optional<std::string> LocalizationPackage::GetTranslation(std::string_view, const TranslationOptions&) {
    return std::nullopt;
}

}  // namespace KVPublic::I18N
