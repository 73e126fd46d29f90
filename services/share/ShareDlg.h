#pragma once
// KVPublic::Share::ShareDlg: the component on the share dialog that Lua opens from a template. The pictures
// to share are the pages of a paged scroll view (KVPublic::UI::ScrollViewPage), the template's own picture
// always last; the dialog's name, set by ShareMgr, chooses what its buttons share:
//   "ShareDlgForLine"  the game's web-site address (the setting "GameWebSiteUrl"), no picture;
//   "ShareDlg"         the current page's picture with the share text;
//   "ShareVideo"       the video file (video mode: the system and Facebook controls and the pages hidden, the
//                      video control and panel shown).
// At its first frame the dialog puts a click listener on every active button of the loaded scenes, its own
// and any other, chosen by the button's name ("ButtonWechat", "ButtonQQ", "ButtonWeibo", "ButtonFacebook",
// "ButtonOL", "ButtonSystem", "ButtonShareVideo", "ButtonClose"). Listeners stay on buttons that outlive the
// dialog; they hold the dialog weakly and do nothing once it is gone.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/assets/Texture.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "services/share/PublicShare.h"

namespace KVPublic::Share {

class ShareDlg : public engine::Component {
public:
    static constexpr const char* kLinkSetting = "GameWebSiteUrl";

    // Set on the template.
    engine::Ref<engine::GameObject> scrollView;   // carries the ScrollViewPage; its rectangle sizes the pages
    engine::Ref<engine::Texture2D> localTexture;  // always the last page
    engine::Ref<engine::ui::Text> textShare;
    engine::Ref<engine::ui::Text> shareTitle;
    engine::Ref<engine::ui::Text> shareInfomation;
    engine::Ref<engine::GameObject> oVideoPanel;
    engine::Ref<engine::GameObject> ShareSystem;
    engine::Ref<engine::GameObject> ShareFacebook;
    engine::Ref<engine::GameObject> ShareVideo;
    std::string sVideoPath;
    // The share host of this dialog, living as long as it.
    std::shared_ptr<PublicShare> shareInterface = std::make_shared<PublicShare>();

    // A page for each picture (a null one is an empty page), in order, then one for localTexture.
    void SetTexture(const std::vector<engine::Texture2D*>& pictures);
    void SetShareTittleText(const std::string& text);
    void SetShareInformationText(const std::string& text);
    // Video mode.
    void SetVideoPath(const std::string& path);
    void SetSystemShareCB(PublicShare::SystemShareCB cb) { shareInterface->SetSystemShareCB(std::move(cb)); }
    void SetAppOpenCB(PublicShare::AppOpenCB cb) { shareInterface->SetAppOpenCB(std::move(cb)); }

    // A click on a button that has this dialog's listener.
    void OnButtonClick(engine::ui::Button* button);
    void ShareWithTexAndText(engine::ui::Button* button);
    void ShareWithTexAndTextAndLine(engine::ui::Button* button);
    void ShareWithVideo(engine::ui::Button* button);

    // The picture of the current page; none without pages or on a page without a ShareImage.
    engine::Texture2D* GetShareTexture() const;
    // The text of textShare ("" without it).
    std::string GetShareText() const;
    const std::string& GetVideoPath() const { return sVideoPath; }
    // A page "ShareImage" of the scroll view's size showing the picture, added as the last page.
    void AddImageToScrollView(engine::Texture2D* picture);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnFirstFrame() override;

private:
    // The picture and text the picture-and-text buttons share.
    void ShareByButton(const std::string& button, engine::Texture2D* picture, const std::string& text);
};

}  // namespace KVPublic::Share
