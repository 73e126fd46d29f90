#pragma once
// KVPublic::I18N::LocalizationPackage: the localisation package in use. This host ships no published package:
// the stand-in keeps the resource-bundle managers registered with it and knows no terms, so every translation
// is none. A test or a later package replaces it with Install.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/sdk/i18n/ILocalizationPackage.h"

namespace KVPublic::I18N {

class LocalizationPackage : public ILocalizationPackage {
public:
    // The package in use: the one installed, else the process's stand-in.
    static ILocalizationPackage& Current();
    // Installs a package (null: back to the stand-in).
    static void Install(std::shared_ptr<ILocalizationPackage> package);
    // The process's stand-in.
    static LocalizationPackage& StandIn();

    void AddResourceBundleManager(std::shared_ptr<IResourceBundleManager> manager) override;
    std::optional<std::string> GetTranslation(std::string_view term,
                                              const TranslationOptions& options) override;

    const std::vector<std::shared_ptr<IResourceBundleManager>>& ResourceBundleManagers() const {
        return m_managers;
    }
    // Forgets the registered managers (tests).
    void Clear() { m_managers.clear(); }

private:
    std::vector<std::shared_ptr<IResourceBundleManager>> m_managers;
};

}  // namespace KVPublic::I18N
