// The share dialog: opened through Lua at most once, its pages, video mode, and the buttons of every loaded
// scene turned into the share actions its name chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/gfx/Gallery.h"
#include "engine/ui/Graphic.h"
#include "framework/Secrets.h"
#include "services/share/NativeShareCallbackAndroid.h"
#include "services/share/ShareImage.h"
#include "services/tests/ShareFixture.h"

namespace {

using engine::NativePopup;
using engine::java::Value;
using KVPublic::Share::NativeShareCallbackAndroid;
using KVPublic::Share::ShareDlg;
using KVPublic::Share::ShareImage;
using KVPublic::Share::ShareMgr;
using testkit::FakeJavaClass;
using Events = std::vector<std::string>;

// Opens share dialogs through the fixture's Lua side, presses their buttons and compares what each
// press set off. Open fills the dialog in the callback of ShowShareDlg and then runs a frame, in
// which the dialog starts and puts listeners on the active buttons; what is shown or hidden before
// that frame therefore decides which buttons react. Click takes a snapshot of all counters,
// presses, and lists the differences as short texts. The tests share ShareMgr's static dialog
// pointer with the code, so a dialog must be closed or destroyed before the next one can open.
class ShareDialog : public sharetest::ShareLuaTest {
protected:
    void SetUp() override {
        ShareLuaTest::SetUp();
        picture = engine::NewAsset<engine::Texture2D>(3, 3);
        // The name is what a system share sends along with the picture, so it shows up in the
        // expected "system 一起来玩 page".
        picture->Name("page");
        systemShare = FakeJavaClass::Install(NativeShareCallbackAndroid::kShareActivity);
        // This fake takes the share but posts no answer, so a click leads to no later callback.
        systemShare->On("OpenSystemShare", Value());
        videoShare = FakeJavaClass::Install(NativeShareCallbackAndroid::kVideoShareController);
        videoShare->On("shareVideoToFb", Value());
        engine::files::CreateFolder(engine::Device().streamingAssetsPath);
        engine::files::WriteAllText(engine::Device().streamingAssetsPath + "/cg.mp4", "video bytes");
    }

    // Opens a dialog of that name with one page of `picture` and lets it start: as it is, in video mode, or
    // with every control shown and the video path set, so that every button has a listener.
    enum class Mode { Plain, Video, AllShown };
    void Open(const std::string& name, Mode mode = Mode::Plain) {
        ShareMgr::ShowShareDlg(name, "ShareDlg", [&](engine::GameObject* d) {
            auto* dlg = d->GetComponent<ShareDlg>();
            dlg->SetTexture({picture});
            if (mode == Mode::Video) dlg->SetVideoPath("cg.mp4");
            // The video object and path are set directly because SetVideoPath would also hide the
            // picture controls, and hidden buttons get no listener.
            if (mode == Mode::AllShown) {
                dlg->ShareVideo->SetActive(true);
                dlg->sVideoPath = "cg.mp4";
            }
        });
        Frames(1);
    }

    // What a click did: pictures saved, the clipboard, popups, system and video shares, toasts, Lua calls.
    struct Seen {
        size_t saved, popups, system, video, toasts, records;
        std::string clipboard;
    };
    Seen Now() const {
        // The values must stand in the order of the fields of Seen: the first six are all size_t,
        // so a swap would compile and quietly mix up the counters.
        return {engine::Gallery::SavedPictures().size(),
                NativePopup::History().size(),
                systemShare->Calls("OpenSystemShare").size(),
                videoShare->Calls("shareVideoToFb").size(),
                Toasts().size(),
                records.size(),
                engine::Device().clipboard};
    }
    // The texts come in the fixed order of these checks, not in the order in which things
    // happened. Apart from Lua calls, each kind is listed at most once per click, with its latest
    // content.
    Events Since(const Seen& before) const {
        Events out;
        Seen now = Now();
        if (now.saved > before.saved) out.push_back("saved");
        if (now.clipboard != before.clipboard) out.push_back("clipboard " + now.clipboard);
        if (now.popups > before.popups) out.push_back("popup " + NativePopup::History().back().message);
        if (now.system > before.system) {
            const std::vector<Value> args = systemShare->Calls("OpenSystemShare").back().args;
            out.push_back("system " + args[1].String() + " " +
                          (args[2].IsNull() ? "null" : args[2].String()));
        }
        if (now.video > before.video) out.push_back("video");
        if (now.toasts > before.toasts) out.push_back("toast " + Toasts().back());
        for (size_t i = before.records; i < now.records; ++i)
            out.push_back("lua " + records[i]);
        return out;
    }
    Events Click(const std::string& button) {
        // Several buttons copy the same text. Without the clearing, a second copy of it would look
        // like no change, and the clipboard line would be missing from the result.
        engine::Device().clipboard.clear();
        Seen before = Now();
        Press(button);
        return Since(before);
    }
    static std::string Tip(const std::string& app) {
        return "popup 已将图片保存到相册，您可随时到" + app + "发送给朋友";
    }

    engine::Texture2D* picture = nullptr;
    std::shared_ptr<FakeJavaClass> systemShare, videoShare;
};

TEST_F(ShareDialog, OpeningAsksLuaTwiceNamesTheDialogAndOpensOnlyOne) {
    std::vector<engine::GameObject*> filled;
    auto fill = [&](engine::GameObject* d) { filled.push_back(d); };
    ShareMgr::ShowShareDlg("ShareDlgForLine", "NewShareDlg", fill);
    // The Lua side is called twice for one opening, first with the form's name and then without
    // it.
    EXPECT_EQ(records, (Events{"open NewShareDlg", "open"}));
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_EQ(filled[0], dialog.get());
    EXPECT_EQ(ShareMgr::shareDlg.get(), dialog.get());
    // The object takes the first argument as its name, not the form's name; the buttons later go
    // by that name.
    EXPECT_EQ(dialog->Name(), "ShareDlgForLine");

    // A second open while the first is there does nothing at all.
    ShareMgr::ShowShareDlg("ShareDlg", "ShareDlg", fill);
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(filled.size(), 1u);

    ShareMgr::DestroyShareDlg();
    EXPECT_EQ(records.back(), "close");
    // The pointer is cleared at once, while the object itself goes only with the next frame.
    EXPECT_FALSE(ShareMgr::shareDlg);
    Frames(1);
    EXPECT_FALSE(dialog);  // Lua closed it

    // A dialog destroyed by someone else counts as closed too.
    ShareMgr::ShowShareDlg("ShareDlg", "ShareDlg", fill);
    ASSERT_EQ(filled.size(), 2u);
    // ShareMgr is not told about this. The third open can only succeed if its pointer counts a
    // destroyed object as empty.
    engine::Destroy(dialog.get());
    Frames(1);
    ShareMgr::ShowShareDlg("ShareVideo", "ShareDlg", fill);
    EXPECT_EQ(filled.size(), 3u);
    EXPECT_EQ(dialog->Name(), "ShareVideo");
}

TEST_F(ShareDialog, NoSceneObjectFromLuaOpensNothing) {
    bool filled = false;
    ShareMgr::ShowShareDlg("ShareDlg", "none", [&](engine::GameObject*) { filled = true; });
    // Both Lua calls are made before the missing object is noticed, so the failure shows in the
    // log and in the callback that is not run, not in fewer calls.
    EXPECT_EQ(records, (Events{"open none", "open"}));
    EXPECT_FALSE(filled);
    EXPECT_FALSE(ShareMgr::shareDlg);
    EXPECT_TRUE(
        log.Contains("share dialog \"ShareDlg\" not opened: Nexo2UITool.OpenShareForm gave no scene object"));
}

TEST_F(ShareDialog, EveryPictureIsAPageAndTheTemplatesPictureComesLast) {
    Open("ShareDlg");
    engine::GameObject* content = dialog->Find("ScrollView/Content");
    // One picture was set and there are two pages: the second shows the template's own texture.
    ASSERT_EQ(content->ChildCount(), 2u);
    const engine::Texture2D* expected[] = {picture, localTexture};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        engine::GameObject* page = content->Child(i);
        EXPECT_EQ(page->Name(), "ShareImage");
        EXPECT_EQ(page->GetComponent<ShareImage>()->ShareTexture.get(), expected[i]);
        EXPECT_EQ(page->GetComponent<engine::ui::RawImage>()->texture.get(), expected[i]);
        EXPECT_NE(page->GetComponent<engine::ui::CanvasRenderer>(), nullptr);
        EXPECT_EQ(engine::ui::RectTransform::Of(*page)->SizeDelta(), (engine::Vec2{300, 200}));
    }
    EXPECT_EQ(Dialog()->GetShareTexture(), picture);
    auto* pages = dialog->Find("ScrollView")->GetComponent<KVPublic::UI::ScrollViewPage>();
    // Setting the index directly stands in for scrolling; GetShareTexture follows the page shown,
    // here the template's.
    pages->currentIndex = 1;
    EXPECT_EQ(Dialog()->GetShareTexture(), localTexture);
    pages->currentIndex = 2;  // no such page
    EXPECT_EQ(Dialog()->GetShareTexture(), nullptr);
}

// The dialog's name chooses what each button shares: the link text alone, the page's picture with the share
// text, or the video.
TEST_F(ShareDialog, TheButtonsShareWhatTheDialogsNameChooses) {
    // The expected link is looked up with the dialog's own key, so the table follows the setting
    // instead of repeating its value.
    const std::string link = VAvivozozo::Secrets::Get(ShareDlg::kLinkSetting);
    struct Case {
        const char* button;
        Events line, picture, video;
    };
    // In the line column nothing is saved, because only the link text goes out, and the system
    // share has a null picture name. The empty lists matter as much as the filled ones: in video
    // mode only the last button may do anything, and in the other two it must do nothing.
    const Case cases[] = {
        {"ButtonWechat",
         {"clipboard " + link, Tip("微信")},
         {"saved", "clipboard 一起来玩", Tip("微信")},
         {}},
        {"ButtonQQ", {"clipboard " + link, Tip("QQ")}, {"saved", "clipboard 一起来玩", Tip("QQ")}, {}},
        {"ButtonWeibo", {"clipboard " + link, Tip("微博")}, {"saved", "clipboard 一起来玩", Tip("微博")}, {}},
        {"ShareFacebook/ButtonFacebook",
         {"clipboard " + link, Tip("Facebook")},
         {"saved", "clipboard 一起来玩", Tip("Facebook")},
         {}},
        {"ButtonOL", {"toast Orlan分享"}, {"toast Orlan分享"}, {}},
        {"ShareSystem/ButtonSystem", {"system " + link + " null"}, {"system 一起来玩 page"}, {}},
        {"ShareVideo/ButtonShareVideo", {}, {}, {"video"}},
    };
    // The member pointer picks the column of Case that applies to a dialog name, so one loop
    // covers all three. Inside this test the struct hides the fixture's Dialog() function.
    struct Dialog {
        const char* name;
        Events Case::*expected;
    };
    for (const Dialog& d : {Dialog{"ShareDlgForLine", &Case::line}, Dialog{"ShareDlg", &Case::picture},
                            Dialog{"ShareVideo", &Case::video}}) {
        SCOPED_TRACE(d.name);
        // Every button must have a listener here; otherwise an empty result would only show that
        // nobody was listening, not that the name ruled the action out.
        Open(d.name, Mode::AllShown);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button);
            EXPECT_EQ(Click(c.button), c.*d.expected);
            // Each click's popups are dismissed before the next button is pressed.
            while (NativePopup::Dismiss()) {
            }
        }
        EXPECT_EQ(Click("ButtonClose"), Events{"lua close"});
        // The frame lets the closed dialog go before the next one opens.
        Frames(1);
    }
}

TEST_F(ShareDialog, ADialogOfAnotherNameIgnoresItsButtons) {
    Open("Other");
    // Even the close button depends on the name, so this dialog stays open after all three clicks.
    for (const char* button : {"ButtonWechat", "ShareSystem/ButtonSystem", "ButtonClose"})
        EXPECT_EQ(Click(button), Events{}) << button;
}

TEST_F(ShareDialog, VideoModeHidesThePicturesAndTheirControlsWhichThenGetNoListener) {
    Open("ShareVideo", Mode::Video);
    EXPECT_EQ(Dialog()->GetVideoPath(), "cg.mp4");
    for (const char* hidden : {"ShareSystem", "ShareFacebook", "ScrollView"})
        EXPECT_FALSE(dialog->Find(hidden)->ActiveSelf()) << hidden;
    for (const char* shown : {"ShareVideo", "VideoPanel"})
        EXPECT_TRUE(dialog->Find(shown)->ActiveSelf()) << shown;
    // The buttons were collected at the dialog's first frame, after the filling.
    for (const char* hidden : {"ShareSystem/ButtonSystem", "ShareFacebook/ButtonFacebook"})
        EXPECT_EQ(dialog->Find(hidden)->GetComponent<engine::ui::Button>()->onClick.RuntimeCount(), 0u);
    // This button is visible and has a listener in video mode; it is the name ShareVideo that
    // keeps it from acting.
    EXPECT_EQ(Click("ButtonWechat"), Events{});
    EXPECT_EQ(Click("ShareVideo/ButtonShareVideo"), Events{"video"});
    EXPECT_EQ(videoShare->Calls("shareVideoToFb").back().args.at(1).ByteArray(),
              engine::ToBytes("video bytes"));
}

// Every active button of the loaded scenes gets a listener at the dialog's start, and keeps it.
TEST_F(ShareDialog, ButtonsElsewhereInTheSceneActForTheDialog) {
    // The button lies outside the dialog and is found by its name alone, so it closes the dialog
    // as the dialog's own button would.
    auto* elsewhere = engine::GameObject::Create("ButtonClose", engine::scene::Find("Canvas"));
    elsewhere->AddComponent<engine::ui::Button>();
    Open("ShareDlg");
    auto* late = engine::GameObject::Create("ButtonClose")->AddComponent<engine::ui::Button>();
    Frames(1);
    late->Press();  // made after the start: no listener
    // The last record is still the one from opening, so the press of the late button reached
    // nobody.
    EXPECT_EQ(records.back(), "open");
    elsewhere->GetComponent<engine::ui::Button>()->Press();
    EXPECT_EQ(records.back(), "close");
    Frames(1);
    EXPECT_FALSE(dialog);

    // The listener of the closed dialog stays and does nothing; the next dialog adds its own.
    Open("ShareDlg");
    // One listener is left from each dialog's start. The press runs both, yet the total of "close"
    // is 2: one from the first dialog, one from the second, none from the stale listener.
    EXPECT_EQ(elsewhere->GetComponent<engine::ui::Button>()->onClick.RuntimeCount(), 2u);
    elsewhere->GetComponent<engine::ui::Button>()->Press();
    EXPECT_EQ(std::count(records.begin(), records.end(), "close"), 2);
}

TEST_F(ShareDialog, APageWithoutAPictureSharesTheTextAlone) {
    ShareMgr::ShowShareDlg("ShareDlg", "ShareDlg", [&](engine::GameObject* d) {
        // A null texture still makes a page, and it is the current one, so the click finds no
        // picture: the result has no "saved" and the text is shared alone.
        d->GetComponent<ShareDlg>()->SetTexture({nullptr});
    });
    Frames(1);
    EXPECT_EQ(Click("ButtonWechat"), (Events{"clipboard 一起来玩", Tip("微信")}));
    // No pages at all.
    engine::GameObject* content = dialog->Find("ScrollView/Content");
    // The loop waits for the child count to fall, so the pages must be destroyed immediately; a
    // destruction put off to the next frame would keep it running forever.
    while (content->ChildCount() > 0)
        engine::DestroyImmediate(content->Child(0));
    EXPECT_EQ(Dialog()->GetShareTexture(), nullptr);
}

}  // namespace
