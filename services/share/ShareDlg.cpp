/*
 * Turns clicks in the share dialog into share actions and builds the pages the player picks a
 * picture from. A click goes from the listener to OnButtonClick, which selects a mode by the name
 * of the dialog's object, and then by the button's name to an action of Share or to closing. The
 * picture is looked up at the click, from the page then current, so the pages must have been added
 * by SetTexture before. The host in shareInterface carries the results back to whoever opened the
 * dialog.
 */
#include "services/share/ShareDlg.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "framework/Secrets.h"
#include "framework/sdk/ui/ScrollViewPage.h"
#include "services/share/Share.h"
#include "services/share/ShareImage.h"
#include "services/share/ShareMgr.h"

namespace KVPublic::Share {

using engine::ui::Button;

// The strings are the field names given to the visitor, odd spellings such as "shareInfomation"
// included. Renaming one here would break the match with data stored under the old name.
void ShareDlg::Reflect(engine::FieldVisitor& v) {
    v.Field("scrollView", scrollView);
    v.Field("localTexture", localTexture);
    v.Field("textShare", textShare);
    v.Field("shareTitle", shareTitle);
    v.Field("shareInfomation", shareInfomation);
    v.Field("oVideoPanel", oVideoPanel);
    v.Field("ShareSystem", ShareSystem);
    v.Field("ShareFacebook", ShareFacebook);
    v.Field("ShareVideo", ShareVideo);
    v.Field("sVideoPath", sVideoPath);
}

void ShareDlg::OnFirstFrame() {
    engine::Ref<ShareDlg> self(this);
    // The buttons are collected once, so one created or activated after this frame gets no
    // listener from here.
    for (Button* button : engine::scene::FindAll<Button>()) {
        // Both captures are engine references rather than raw pointers: the dialog is tested
        // before use, and a button that is gone arrives as null and is turned away by
        // OnButtonClick.
        button->onClick.AddListener([self, clicked = engine::Ref<Button>(button)] {
            if (self) self->OnButtonClick(clicked.get());
        });
    }
}

void ShareDlg::OnButtonClick(Button* button) {
    if (!button) return;
    // This is the name of the dialog's object, not the button's, and it is read at each click.
    // With a name outside these three, clicks do nothing, the close button included.
    const std::string& name = Owner().Name();
    if (name == "ShareDlgForLine")
        ShareWithTexAndTextAndLine(button);
    else if (name == "ShareDlg")
        ShareWithTexAndText(button);
    else if (name == "ShareVideo")
        ShareWithVideo(button);
}

void ShareDlg::ShareByButton(const std::string& button, engine::Texture2D* picture, const std::string& text) {
    using Action = void (*)(const std::shared_ptr<IShare>&, Share::Picture, const std::string&);
    // The actions share one signature, so a new picture-and-text button needs just a row here. A
    // name without a row falls through the loop without effect, which matters because unrelated
    // buttons of the scene carry the listener too.
    static constexpr struct {
        const char* button;
        Action action;
    } kActions[] = {
        {"ButtonWechat", &Share::ShareWechat}, {"ButtonQQ", &Share::ShareQQ},
        {"ButtonWeibo", &Share::ShareWeibo},   {"ButtonFacebook", &Share::ShareFacebook},
        {"ButtonOL", &Share::ShareOL},         {"ButtonSystem", &Share::ShareSystem},
    };
    if (button == "ButtonClose") {
        ShareMgr::DestroyShareDlg();
        return;
    }
    for (const auto& a : kActions)
        if (button == a.button) {
            // This copy keeps the host alive until the action returns, even if the dialog and its
            // shareInterface are destroyed during it.
            std::shared_ptr<IShare> host = shareInterface;
            a.action(host, picture, text);
            return;
        }
}

void ShareDlg::ShareWithTexAndTextAndLine(Button* button) {
    const std::string& name = button->Owner().Name();
    // Closing uses no text, so the setting is not looked up for it.
    ShareByButton(name, nullptr,
                  name == "ButtonClose" ? std::string() : VAvivozozo::Secrets::Get(kLinkSetting));
}

void ShareDlg::ShareWithTexAndText(Button* button) {
    ShareByButton(button->Owner().Name(), GetShareTexture(), GetShareText());
}

void ShareDlg::ShareWithVideo(Button* button) {
    const std::string& name = button->Owner().Name();
    if (name == "ButtonShareVideo")
        Share::ShareSystemVideo(shareInterface, sVideoPath);
    else if (name == "ButtonClose")
        ShareMgr::DestroyShareDlg();
}

engine::Texture2D* ShareDlg::GetShareTexture() const {
    // Each link of the chain may be missing, and the null is handed down to the return. An app
    // share then takes its text-only path.
    auto* pages = scrollView ? scrollView->GetComponent<UI::ScrollViewPage>() : nullptr;
    engine::GameObject* page = pages ? pages->GetCurrent() : nullptr;
    auto* image = page ? page->GetComponent<ShareImage>() : nullptr;
    return image ? image->ShareTexture.get() : nullptr;
}

std::string ShareDlg::GetShareText() const {
    return textShare ? textShare->GetText() : std::string();
}

void ShareDlg::SetTexture(const std::vector<engine::Texture2D*>& pictures) {
    for (engine::Texture2D* picture : pictures)
        AddImageToScrollView(picture);
    // SetTexture({a, b}) gives the pages a, b, localTexture; an empty list leaves localTexture
    // alone. A second call adds further pages after these, since nothing is removed.
    AddImageToScrollView(localTexture.get());
}

void ShareDlg::AddImageToScrollView(engine::Texture2D* picture) {
    auto* pages = scrollView ? scrollView->GetComponent<UI::ScrollViewPage>() : nullptr;
    // From here on scrollView is known to be set, because pages can be non-null only through it;
    // the dereference below relies on that.
    if (!pages) {
        engine::log::Error("ShareDlg: the scroll view has no ScrollViewPage; the page is left out");
        return;
    }
    const engine::ui::RectTransform* area = engine::ui::RectTransform::Of(*scrollView);
    const engine::Rect rect = area ? area->GetRect() : engine::Rect{};
    auto* page = engine::GameObject::Create("ShareImage");
    page->AddComponent<engine::ui::RectTransform>()->SizeDelta(engine::Vec2{rect.width, rect.height});
    // The picture is stored twice: ShareImage is what GetShareTexture reads back, RawImage is what
    // the player sees. Both have to name the same picture, or the shared one would differ from the
    // one on screen.
    page->AddComponent<ShareImage>()->ShareTexture = picture;
    page->AddComponent<engine::ui::CanvasRenderer>();
    page->AddComponent<engine::ui::RawImage>()->texture = picture;
    pages->AddChild(page);
}

void ShareDlg::SetShareTittleText(const std::string& text) {
    if (shareTitle) shareTitle->SetText(text);
}

void ShareDlg::SetShareInformationText(const std::string& text) {
    if (shareInfomation) shareInfomation->SetText(text);
}

void ShareDlg::SetVideoPath(const std::string& path) {
    // Controls the template left unset are skipped. The pages are hidden, not removed, and this
    // method does not switch back to picture mode.
    for (const auto& hidden : {ShareSystem, ShareFacebook})
        if (hidden) hidden->SetActive(false);
    for (const auto& shown : {ShareVideo, oVideoPanel})
        if (shown) shown->SetActive(true);
    if (scrollView) scrollView->SetActive(false);
    sVideoPath = path;
}

}  // namespace KVPublic::Share
