/*
 * Ties a component's life to the language manager's item list: creation registers it, destruction
 * unregisters it, and each refresh in between looks the key up and passes the text to the
 * subclass.
 */
#include "framework/language/LanguageItemBase.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "framework/language/LanguageMgr.h"
#include "framework/log/Log.h"

namespace VAvivozozo {

void LanguageItemBase::Reflect(engine::FieldVisitor& v) {
    v.Field("key", key);
}

void LanguageItemBase::SetKey(const std::string& value) {
    if (value != key) key = value;
    Refresh();
}

void LanguageItemBase::Refresh() {
    OnLanguageChange(LanguageMgr::GetValue(key));
}

void LanguageItemBase::OnCreate() {
    LanguageMgr::Register(this);
}

void LanguageItemBase::OnDestroyed() {
    LanguageMgr::Unregister(this);
    if (engine::Sprite* held = m_heldSprite.get()) {
        m_heldSprite = nullptr;
        LanguageMgr::FreeSprite(held);
    }
}

engine::Sprite* LanguageItemBase::SwapSprite(const std::string& value) {
    // Taken before the old one is freed: if the value names the sprite already held, its count
    // goes 1, 2, 1 and does not touch 0.
    engine::Sprite* next = LanguageMgr::GetSprite(value);
    engine::Sprite* previous = m_heldSprite.get();
    m_heldSprite = next;
    if (previous) LanguageMgr::FreeSprite(previous);
    return next;
}

void LanguageItemBase::ReportMissing(const char* what) const {
    Log::Error(SimpleName() + " on " + Owner().Name() + " has no " + what + ": nothing is shown");
}

}  // namespace VAvivozozo
