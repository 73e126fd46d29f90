#pragma once
// KVPublic::I18N::CustomBundlesManager: lets the localisation package load its templates from the game's
// asset bundles. LoadFromBundle<T>(path) asks the resource manager for a clone of the template `path` of the
// bundle "PublicResources" and answers it when it is a T; a clone of another type is handed back to the
// resource manager (and so destroyed) and the answer is none. The caller owns the clone and frees it with
// VAvivozozo::ResourceMgr::FreeObj.
#include <string_view>

#include "framework/sdk/i18n/ILocalizationPackage.h"

namespace KVPublic::I18N {

class CustomBundlesManager : public IResourceBundleManager {
public:
    static constexpr const char* kBundleName = "PublicResources";

    template <class T>
    T* LoadFromBundle(std::string_view path) {
        return static_cast<T*>(LoadFromBundle(
            path, [](const engine::Object* o) { return dynamic_cast<const T*>(o) != nullptr; }));
    }
    engine::Object* LoadFromBundle(std::string_view path, engine::FieldVisitor::IsA isA) override;
};

}  // namespace KVPublic::I18N
