#pragma once
// What the SDK's localisation bridge needs of a published localisation package (a term-based translation
// engine with its own language sources): a list of resource-bundle managers that it asks for resources it
// cannot find itself, and the translation of a term in its current language. LocalizationPackage.h holds the
// package in use.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Fields.h"
#include "engine/Object.h"

namespace KVPublic::I18N {

// How a term is translated.
struct TranslationOptions {
    bool fixForRightToLeft = false;       // reorder right-to-left text for display
    int maxLineLengthForRightToLeft = 0;  // 0: no limit
    bool ignoreNumbersInRightToLeft = false;
    bool applyParameters = false;  // substitute the package's parameters into the translation
    std::string overrideLanguage;  // empty: the package's current language
};

// A source of resources for the package: the object at the path, when it is of the type `isA` accepts.
class IResourceBundleManager {
public:
    virtual ~IResourceBundleManager() = default;
    virtual engine::Object* LoadFromBundle(std::string_view path, engine::FieldVisitor::IsA isA) = 0;
};

class ILocalizationPackage {
public:
    virtual ~ILocalizationPackage() = default;
    virtual void AddResourceBundleManager(std::shared_ptr<IResourceBundleManager> manager) = 0;
    // The translation of the term; none when the package does not know it.
    virtual std::optional<std::string> GetTranslation(std::string_view term,
                                                      const TranslationOptions& options) = 0;
};

}  // namespace KVPublic::I18N
