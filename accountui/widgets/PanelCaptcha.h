#pragma once
// KVPublic::OlSdk::Plinth::UI::Common::PanelCaptcha: the image captcha of the mail registration and the
// password reset. Children "InputFieldVerificationCode" (the typed code) and "ButtonChangeVerificationCode"
// (asks for a new picture), whose first child shows the picture.
//
// SetImgCode(data) takes a reply's "data": "vkey" and "img" as texts (anything else reads ""); either empty
// leaves the panel as it is. The picture is Base64 PNG or JPEG, limited to 256 KiB encoded and 1024 × 1024
// pixels (checked from the header before any pixel is allocated); a picture that does not decode within the
// limits keeps the previous one and writes an error line. A good one becomes a texture of its own size and a
// sprite of the whole of it (pivot at the centre, 100 pixels per unit) on the image, replacing the key, and
// the panel opens; the previous captcha's texture and sprite are freed.
//
// When it starts, the change button asks for a new captcha: a refusal raises "d" and the code, an acceptance
// passes its "data" to SetImgCode. Open also shows the picture; Close also empties the typed code.
#include <string>

#include "accountui/ui/OLDialogBehavior.h"
#include "engine/assets/Sprite.h"
#include "engine/text/Json.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

class PanelCaptcha : public OLDialogBehavior {
public:
    static constexpr size_t kMaxEncodedBytes = 256u << 10;
    static constexpr int kMaxSide = 1024;

    void Open() override;
    void Close() override;
    const std::string& ImgCodeKey() const { return m_imgCodeKey; }
    std::string InputImgCode() const;
    // `data` may be null (nothing happens).
    void SetImgCode(const engine::Json* data);

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    engine::GameObject* ImageObject() const;
    void FreePicture();

    std::string m_imgCodeKey;
    engine::Ref<engine::Texture2D> m_texture;
    engine::Ref<engine::Sprite> m_sprite;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
