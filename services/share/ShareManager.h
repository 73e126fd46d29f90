#pragma once
// ShareManager: the game's own door to sharing. Lua opens the share dialog (KVPublic::Share::ShareMgr) in one
// of its behaviours, with the built-in picture "Share/share_test" or a copy of a picture of its own, a title
// and an information line, or a video path; the manager fills the opened dialog and reports share results to
// Lua ("Nexo2UITool.CheckShare" with the system-share message, "Nexo2UITool.CheckFaceBookShare" with the
// success of every app launch; nothing without a Lua main state).
//
//   operation                              dialog name        template      first page
//   ShowShareDlgByButtonForLine()          "ShareDlgForLine"  "ShareDlg"    "Share/share_test"
//   ShowShareDlgByButton()                 "ShareDlg"         "ShareDlg"    "Share/share_test"
//   SetShareTextureAndOpenShareDlg(t)      "ShareDlg"         "ShareDlg"    a copy of t
//   SetShareTextureTitleAndOpenShareDlg    "ShareDlg"         "NewShareDlg" a copy of t, title, information
//   SetShareVideo(path)                    "ShareVideo"       "ShareDlg"    "Share/share_test", video mode
//
// While a dialog is open nothing happens, and a copy made for it is destroyed at once. The component is the
// scene's one ShareManager (VAvivozozo::MonoSingleton); the operations Lua calls are static. It also holds a
// screenshot share (capture the screen, stamp "Share/icon" and "Share/qr_test" into it, open the dialog with
// it) that nothing in the game starts.
#include <memory>
#include <optional>
#include <string>

#include "engine/Object.h"
#include "engine/assets/Texture.h"
#include "framework/MonoSingleton.h"

namespace engine {
class GameObject;
}

class ShareManager : public VAvivozozo::MonoSingleton<ShareManager> {
public:
    using Text = std::optional<std::string>;

    static constexpr const char* kCheckShare = "Nexo2UITool.CheckShare";
    static constexpr const char* kCheckFaceBookShare = "Nexo2UITool.CheckFaceBookShare";
    static constexpr const char* kPagePicture = "Share/share_test";
    static constexpr const char* kIcon = "Share/icon";
    static constexpr const char* kQrCode = "Share/qr_test";

    // A picture made here, destroyed with its holder unless handed on.
    struct DestroyAsset {
        void operator()(engine::Texture2D* t) const;
    };
    using OwnedTexture = std::unique_ptr<engine::Texture2D, DestroyAsset>;

    static void ShowShareDlgByButtonForLine();
    static void ShowShareDlgByButton();
    // A nil texture opens the dialog with an empty first page.
    static void SetShareTextureAndOpenShareDlg(engine::Texture* texture);
    static void SetShareTextureTitleAndOpenShareDlg(engine::Texture* texture, const Text& sTitle,
                                                    const Text& sInformation);
    static void SetShareVideo(const std::string& sVideoPath);

    // An 8-bit RGBA copy of the texture's pixels, without mip levels, drawn through a temporary render target
    // (the active target is restored and the temporary one released).
    static OwnedTexture TextureToTexture2D(engine::Texture& texture);
    // Fills the dialog: its pages (the picture, then its own), the two report callbacks, and the title, the
    // information line and video mode where given.
    static void AfterOpenDlgByButton(engine::GameObject* dialog, engine::Texture2D* picture,
                                     const Text& sTitle, const Text& sInformation, const Text& sVideoPath);
    // The engine log of the message (when there is one), then Nexo2UITool.CheckShare(message or nil).
    static void SystemShareCallback(const std::optional<std::string>& message);
    // "ShareMnager   AppOpenCallback---->>True" (or False), then Nexo2UITool.CheckFaceBookShare(success).
    static void AppOpenCallback(bool success);

    // The screenshot share, on this component's routine.
    void ShowShareDlgByScreenShot();
    static void AfterSystemScreenShot(engine::Texture2D* picture);
    // Stamps the icon 50 pixels from the left and top edges and the QR code 30 from the right and bottom ones
    // (each clipped to the picture), without a new upload, then fills the dialog with the picture alone.
    static void AfterOpenShareDlgByShot(engine::GameObject* dialog, engine::Texture2D* picture);

private:
    // Opens the dialog, then fills it; a picture the dialog does not take is destroyed when this returns.
    static void Open(const char* name, const char* templateName, engine::Texture2D* picture,
                     OwnedTexture copy, const Text& sTitle, const Text& sInformation, const Text& sVideoPath);
};
