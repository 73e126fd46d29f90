#pragma once
// KVPublic::OlSdk::I18N::Localize: the optional font provider of the account UI's template texts (ILocalize).
// None is installed in this system, so template texts keep their template font; Init installs one.
namespace engine {
class Font;
}

namespace KVPublic::OlSdk::I18N {

class ILocalize {
public:
    virtual ~ILocalize() = default;
    virtual engine::Font* GetFont() = 0;
};

class Localize {
public:
    // Installs the provider (not owned; null removes it).
    static void Init(ILocalize* localize) { loc = localize; }
    // The provider's font, or none.
    static engine::Font* GetFont() { return loc ? loc->GetFont() : nullptr; }

private:
    static inline ILocalize* loc = nullptr;
};

}  // namespace KVPublic::OlSdk::I18N
