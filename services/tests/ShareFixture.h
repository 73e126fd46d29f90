#pragma once
// Shared set-up of the share tests: a fresh device root with the SDK's toast package, a player on a scene
// with the overlay "Canvas" (toasts of the share actions go under it), a clean Java bridge, and a share host
// that records what reaches it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boot/luahost/LuaClient.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/AssetBundle.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/Bridge.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/sdk/PubABManager.h"
#include "framework/sdk/ui/ScrollViewPage.h"
#include "framework/sdk/ui/TipsManager.h"
#include "lua/Binders.h"
#include "lua/Lua.h"
#include "lua/ScriptReader.h"
#include "services/share/PublicShare.h"
#include "services/share/ShareDlg.h"
#include "services/share/ShareMgr.h"
#include "testkit/FakeJava.h"
#include "testkit/framework/FrameworkFixture.h"
#include "testkit/framework/ToastPackage.h"
#include "testkit/lua/LuaCases.h"

namespace sharetest {

constexpr double kDt = 1.0 / 64;

// The dialog's own host, recording what it forwards; `customBoxes` makes it show its own boxes instead of
// the popups.
class HostShare : public KVPublic::Share::PublicShare {
public:
    bool customBoxes = false;
    std::vector<std::string> events;

    HostShare() {
        SetSystemShareCB([this](const std::optional<std::string>& m) {
            events.push_back("system " + m.value_or("<none>"));
        });
        SetAppOpenCB([this](bool ok) { events.push_back(std::string("opened ") + (ok ? "true" : "false")); });
    }
    bool ShowCustomNoPermissionBox(std::function<void()>) override {
        events.push_back("custom no-permission box");
        return customBoxes;
    }
    bool ShowCustomShareBox(std::function<void()> yes, std::function<void()>) override {
        events.push_back("custom share box");
        if (customBoxes) openAction = std::move(yes);
        return customBoxes;
    }
    void OpenAppCallback(bool success, const std::string& app) override {
        events.push_back(std::string("app ") + (success ? "true " : "false ") + app);
        PublicShare::OpenAppCallback(success, app);
    }
    std::function<void()> openAction;  // what a custom share box was given to open the app
};

class ShareTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        fwtest::WriteToastPackage();
        KVPublic::UI::TipsManager::GetInstance().tipsCount = 1;
        player = std::make_unique<engine::Player>();
        player->Scenes().Register("Main", [](engine::Scene&) {
            auto* canvas = engine::GameObject::Create("Canvas");
            canvas->AddComponent<engine::ui::RectTransform>();
            canvas->AddComponent<engine::ui::Canvas>();
        });
        player->Boot("Main");
    }
    void TearDown() override {
        player.reset();
        KVPublic::PubABManager::Clean();
        engine::AssetBundle::UnloadAll(true);
        FrameworkTest::TearDown();
    }
    // The texts of the toasts under "Canvas", oldest first.
    static std::vector<std::string> Toasts() {
        std::vector<std::string> out;
        engine::GameObject* canvas = engine::scene::Find("Canvas");
        if (!canvas) return out;
        for (auto* t : canvas->GetComponentsInChildren<engine::ui::Text>(true))
            if (t->Owner().Name() == "TextTips") out.push_back(t->GetText());
        return out;
    }
    // An activity of the test's own in place of the engine's: the calls on it and on the objects it makes
    // come to the class returned.
    static std::shared_ptr<testkit::FakeJavaClass> InstallActivity() {
        auto activity = testkit::FakeJavaClass::Install("test.Activity");
        testkit::FakeJavaClass::Install(engine::java::kPlayerClass)
            ->On(engine::java::kCurrentActivityField, activity->NewObject());
        return activity;
    }
    void Frames(int n) { player->RunFrames(static_cast<uint64_t>(n), kDt); }

    testkit::JavaBridgeScope bridge;
    engine::log::Capture log;
    std::unique_ptr<engine::Player> player;
};

// With the Lua host started on services/tests/share/Main.lua: its Nexo2UITool functions record what they are
// called with, and OpenShareForm makes the dialog below. The dialog (under "Canvas"):
//   <dialog>         ShareDlg, 300 x 200 scroll view of pages, localTexture "local"
//     ScrollView     ScrollViewPage over "Content"
//     TextShare      the share text "一起来玩", Title, Info
//     VideoPanel     (inactive)
//     ButtonWechat ButtonQQ ButtonWeibo ButtonOL ButtonClose
//     ShareSystem/ButtonSystem  ShareFacebook/ButtonFacebook  ShareVideo/ButtonShareVideo (inactive)
class ShareLuaTest : public ShareTest {
protected:
    void SetUp() override {
        ShareTest::SetUp();
        localTexture = engine::NewAsset<engine::Texture2D>(2, 2);
        localTexture->Name("local");
        testkit::AddLuaTestFolders(reader, std::string(GH_SOURCE_DIR) + "/services/tests/share");
        lua::AddBinder("share tests", [this](lua::State& s) {
            lua::GlobalFunction(s, "Test.Record",
                                [this](std::string text) { records.push_back(std::move(text)); });
            lua::GlobalFunction(s, "Test.MakeDialog",
                                [this](std::string templateName) { return MakeDialog(templateName); });
            lua::GlobalFunction(s, "Test.CloseDialog", [this] {
                if (dialog) engine::Destroy(dialog.get());
            });
        });
        host = engine::GameObject::Create("LuaHost")->AddComponent<LuaClient>();
        ASSERT_TRUE(host->Init()) << host->StartError();
    }
    void TearDown() override {
        KVPublic::Share::ShareMgr::shareDlg = nullptr;
        player.reset();
        lua::RemoveBinder("share tests");
        ShareTest::TearDown();
    }

    engine::GameObject* MakeDialog(const std::string& templateName) {
        templates.push_back(templateName);
        if (templateName == "none") return nullptr;  // Lua hands out no dialog
        using engine::GameObject;
        GameObject* root = GameObject::Create("Dialog(Clone)", engine::scene::Find("Canvas"));
        root->AddComponent<engine::ui::RectTransform>();
        auto* dlg = root->AddComponent<KVPublic::Share::ShareDlg>();
        auto child = [](const char* name, GameObject* parent) {
            GameObject* o = GameObject::Create(name, parent);
            o->AddComponent<engine::ui::RectTransform>();
            return o;
        };
        GameObject* scroll = child("ScrollView", root);
        engine::ui::RectTransform::Of(*scroll)->SizeDelta(engine::Vec2{300, 200});
        scroll->AddComponent<KVPublic::UI::ScrollViewPage>()->content = child("Content", scroll);
        dlg->scrollView = scroll;
        dlg->localTexture = localTexture;
        auto text = [&](const char* name, const char* shown) {
            auto* t = child(name, root)->AddComponent<engine::ui::Text>();
            t->SetText(shown);
            return t;
        };
        dlg->textShare = text("TextShare", "一起来玩");
        dlg->shareTitle = text("Title", "");
        dlg->shareInfomation = text("Info", "");
        dlg->oVideoPanel = child("VideoPanel", root);
        dlg->oVideoPanel->SetActive(false);
        auto button = [&](const char* name, GameObject* parent) {
            child(name, parent)->AddComponent<engine::ui::Button>();
        };
        for (const char* name : {"ButtonWechat", "ButtonQQ", "ButtonWeibo", "ButtonOL", "ButtonClose"})
            button(name, root);
        dlg->ShareSystem = child("ShareSystem", root);
        button("ButtonSystem", dlg->ShareSystem.get());
        dlg->ShareFacebook = child("ShareFacebook", root);
        button("ButtonFacebook", dlg->ShareFacebook.get());
        dlg->ShareVideo = child("ShareVideo", root);
        button("ButtonShareVideo", dlg->ShareVideo.get());
        dlg->ShareVideo->SetActive(false);
        dialog = root;
        return root;
    }
    KVPublic::Share::ShareDlg* Dialog() const {
        return dialog ? dialog->GetComponent<KVPublic::Share::ShareDlg>() : nullptr;
    }
    // Clicks the button at the path below the dialog.
    void Press(const std::string& path) {
        engine::GameObject* o = dialog ? dialog->Find(path) : nullptr;
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<engine::ui::Button>()->Press();
    }

    lua::ScriptReader reader;
    LuaClient* host = nullptr;
    std::vector<std::string> records;    // what the Lua functions were called with
    std::vector<std::string> templates;  // the templates the dialogs were made from
    engine::Ref<engine::GameObject> dialog;
    engine::Texture2D* localTexture = nullptr;
};

}  // namespace sharetest
