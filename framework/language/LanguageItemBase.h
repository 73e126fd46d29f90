#pragma once
// VAvivozozo::LanguageItemBase: a component that shows something chosen by a language key. When it is created
// it registers with the language manager (which refreshes it at once) and it is refreshed again at every
// language change until it is destroyed; a refresh hands LanguageMgr::GetValue of the key to OnLanguageChange
// (so an empty key gives "" and a key missing from the table gives the key itself).
//
// Items that show sprites hold one reference on the sprite they show (see SwapSprite).
//
// The widget a concrete item writes is found on its own object the first time it is needed and kept; an
// object without it gets one error line (once per item) and the item does nothing.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/assets/Sprite.h"
#include "framework/language/ILanguageItem.h"

namespace VAvivozozo {

class LanguageItemBase : public engine::Component, public ILanguageItem {
public:
    // The language key; templates set it as the field "key".
    std::string key;

    const std::string& Key() const { return key; }
    // Stores the key when it differs from the one held, then refreshes in any case.
    void SetKey(const std::string& value);

    void Refresh() override;
    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;
    virtual void OnLanguageChange(const std::string& value) = 0;

    // The widget of type W on the item's own object, found on first need and kept in `field`; null (with one
    // error line per item) when the object has none.
    template <class W>
    W* Widget(engine::Ref<W>& field, const char* what);
    // The sprite of the reference from LanguageMgr::GetSprite (null when there is none); the sprite the item
    // took before is handed back after the new one is taken, so that a shared sprite's bundle stays loaded.
    // The item's last sprite is handed back when it is destroyed.
    engine::Sprite* SwapSprite(const std::string& value);

private:
    void ReportMissing(const char* what) const;
    bool m_reportedMissing = false;
    engine::Ref<engine::Sprite> m_heldSprite;
};

template <class W>
W* LanguageItemBase::Widget(engine::Ref<W>& field, const char* what) {
    if (W* w = field.get()) return w;
    field = Owner().GetComponent<W>();
    if (W* w = field.get()) return w;
    if (!m_reportedMissing) {
        m_reportedMissing = true;
        ReportMissing(what);
    }
    return nullptr;
}

}  // namespace VAvivozozo
