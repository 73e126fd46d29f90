/*
 * Shows an image captcha and keeps the key that belongs to the picture on display. A click on the
 * change button requests a new captcha, and the accepted reply flows into SetImgCode, which checks
 * and decodes everything before it touches the current picture. Key, texture and sprite therefore
 * change together or not at all. The panel owns the texture and sprite it makes and frees them
 * when a new picture replaces them or the panel is destroyed.
 */
#include "accountui/widgets/PanelCaptcha.h"

#include "accounts/plinth/OLImplGS.h"
#include "accountui/widgets/WidgetReply.h"
#include "engine/Log.h"
#include "engine/text/Text.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

namespace {

engine::ui::InputField* CodeField(const engine::GameObject& owner) {
    engine::GameObject* o = owner.Find("InputFieldVerificationCode");
    return o ? o->GetComponent<engine::ui::InputField>() : nullptr;
}

// A missing member and one of another JSON type both read as empty, so the caller needs a single
// test for either.
std::string TextMember(const engine::Json& data, const char* key) {
    auto it = data.find(key);
    return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void PanelCaptcha::Open() {
    OLDialogBehavior::Open();
    if (engine::GameObject* image = ImageObject()) image->SetActive(true);
}

void PanelCaptcha::Close() {
    OLDialogBehavior::Close();
    if (engine::ui::InputField* field = CodeField(Owner())) field->Text("");
}

std::string PanelCaptcha::InputImgCode() const {
    engine::ui::InputField* field = CodeField(Owner());
    return field ? std::string(engine::text::Trim(field->Text())) : std::string();
}

void PanelCaptcha::OnFirstFrame() {
    engine::GameObject* change = Owner().Find("ButtonChangeVerificationCode");
    auto* button = change ? change->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) return;
    engine::Ref<PanelCaptcha> self(this);
    button->onClick.AddListener([self] {
        OLImplGS::RequestImgCode([self](const std::shared_ptr<IOLResult>& result) {
            // The request may outlive the panel, so the reference is tested when the reply comes,
            // before the reply is read; a late refusal therefore raises no error either.
            if (!self.get()) return;
            std::optional<WidgetReply> reply = AcceptedReply(*result);
            if (!reply) return;
            self.get()->SetImgCode(reply->data);
        });
    });
}

void PanelCaptcha::OnDestroyed() {
    FreePicture();
    OLDialogBehavior::OnDestroyed();
}

void PanelCaptcha::SetImgCode(const engine::Json* data) {
    if (!data || !data->is_object()) return;
    const std::string key = TextMember(*data, "vkey");
    const std::string img = TextMember(*data, "img");
    if (key.empty() || img.empty()) return;
    // Decoding allocates: a text far beyond the Base64 of the largest picture is refused before (the exact
    // limit is the decoder's).
    if (img.size() > 2 * kMaxEncodedBytes) {
        // The largest allowed picture, 262144 bytes, takes 349528 Base64 characters, while the
        // test above passes up to 524288; a text in between is left for LoadImage to refuse.
        engine::log::Error(
            "PanelCaptcha: the captcha picture is larger than 256 KiB; the previous one stays");
        return;
    }
    std::optional<engine::Bytes> bytes = engine::text::Base64Decode(img);
    if (!bytes) {
        engine::log::Error("PanelCaptcha: the captcha picture is not Base64; the previous one stays");
        return;
    }
    // The size given here is only a start: the sprite's rectangle below is taken from the
    // texture's width and height after loading.
    auto* texture = engine::NewAsset<engine::Texture2D>(120, 38, engine::TextureFormat::RGBA32, false);
    if (!texture->LoadImage(*bytes, {kMaxEncodedBytes, kMaxSide, kMaxSide})) {
        // Nothing else refers to the new texture yet, so it has to be destroyed here or it would
        // leak.
        engine::DestroyImmediate(texture);
        engine::log::Error(
            "PanelCaptcha: the captcha picture does not decode within 1024 x 1024 pixels; the "
            "previous one stays");
        return;
    }
    texture->Apply();
    // The old picture is freed only now that the new one has decoded, and before m_texture and
    // m_sprite are overwritten, since FreePicture finds what to destroy through them.
    FreePicture();
    m_imgCodeKey = key;
    auto* sprite = engine::NewAsset<engine::Sprite>(
        texture,
        engine::Rect{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())},
        engine::Vec2{0.5f, 0.5f}, 100.f);
    m_texture = texture;
    m_sprite = sprite;
    if (engine::GameObject* imageObject = ImageObject()) {
        if (auto* image = imageObject->GetComponent<engine::ui::Image>()) {
            image->Enabled(true);
            image->sprite = sprite;
        }
    }
    Open();
}

engine::GameObject* PanelCaptcha::ImageObject() const {
    engine::GameObject* change = Owner().Find("ButtonChangeVerificationCode");
    return change ? change->Child(0) : nullptr;
}

// The image is cleared only if it still shows this panel's sprite, so a sprite set by other code
// stays. The sprite goes before the texture it was made from, and resetting both references makes
// a second call harmless.
void PanelCaptcha::FreePicture() {
    if (engine::GameObject* imageObject = ImageObject())
        if (auto* image = imageObject->GetComponent<engine::ui::Image>();
            image && image->sprite.get() == m_sprite.get())
            image->sprite = nullptr;
    if (engine::Sprite* sprite = m_sprite.get()) engine::DestroyImmediate(sprite);
    if (engine::Texture2D* texture = m_texture.get()) engine::DestroyImmediate(texture);
    m_sprite = nullptr;
    m_texture = nullptr;
}

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
