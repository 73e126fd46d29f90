// The SDK's panel manager, driven as a user would through the UI test driver.
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleBuilder.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/sdk/PubABManager.h"
#include "framework/sdk/ui/PanelController.h"
#include "framework/sdk/ui/PanelManger.h"
#include "testkit/UiDriver.h"
#include "testkit/framework/FrameworkFixture.h"

using KVPublic::UI::PanelController;
using KVPublic::UI::PanelManger;

namespace sdkpanel {

// A panel that counts its hooks; its close button asks the manager to close it.
class QueuePanel : public PanelController {
public:
    // Public so that the cases can read them: inits goes up once per clone, the other two whenever
    // the panel really opens or closes.
    int opened = 0, closed = 0, inits = 0;

protected:
    void OnOpen() override { ++opened; }
    void OnClose() override { ++closed; }
    void OnInitComponent() override {
        ++inits;
        // The name must match the method in the button's onClick in PanelJson, since that string
        // is the sole link between click and handler.
        OnMessage("OnCloseClicked",
                  [](const std::string&) { PanelManger::GetInstance().ClosePanel<QueuePanel>(); });
    }
};

// The manager finds a panel by its C++ type, so these need no members; being distinct types is
// enough.
class NoticePanel : public PanelController {};
class NeverRegistered : public PanelController {};

// A panel template: a framed area with a close button whose click sends "OnCloseClicked" to the panel; a
// template made in code names its root, a bundle's takes the asset's name.
std::string PanelJson(const std::string& label, const std::string& name = "") {
    std::string named = name.empty() ? "" : R"("name": ")" + name + R"(", )";
    // Position and scale are set to odd values on purpose, so a case can see the manager reset
    // them. The label does not take raycasts, so a click on it reaches the button below. Name and
    // label go into the JSON unescaped and must not contain quotes or backslashes.
    return "{" + named + R"("layer": "UI", "position": [7, 8, 9], "scale": [2, 2, 2], "components": [
        {"type": "engine.ui.RectTransform", "fields": {"sizeDelta": [400, 300]}},
        {"type": "engine.ui.Image"}],
      "children": [{"name": "Close", "components": [
          {"type": "engine.ui.RectTransform", "fields": {"anchoredPosition": [0, -100], "sizeDelta": [160, 50]}},
          {"type": "engine.ui.Image"},
          {"type": "engine.ui.Button", "fields": {"onClick": [{"target": {"ref": "."}, "method": "OnCloseClicked"}]}}],
        "children": [{"name": "Label", "components": [
          {"type": "engine.ui.RectTransform"},
          {"type": "engine.ui.Text", "fields": {"text": ")" +
           label + R"(", "raycastTarget": false}}]}]}]})";
}

// SetUp writes a package with two panel templates and describes the scene; Boot builds that scene
// and initializes the manager; a case then registers its panels and opens them by type. The order
// matters, since Initialize forgets registrations, so RegisterQueue has to come after Boot.
class SdkPanels : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        engine::bundles::BundleWriter w("com.kovalt.queue");
        // Stored under the plain name, while RegisterQueue asks for "prefab/QueuePanel"; the last
        // part of the path is what finds it.
        w.Add("QueuePanel", engine::AssetKind::Template, engine::ToBytes(PanelJson("Leave")),
              "QueuePanel.prefab");
        w.Add("Other", engine::AssetKind::Template, engine::ToBytes(PanelJson("Other")), "Other.prefab");
        std::string file = engine::Device().persistentDataPath + "/PubUI/com.kovalt.queue";
        engine::files::CreateFolder(engine::files::FolderName(file));
        w.Write(file);

        player.Scenes().Register("Main", [this](engine::Scene&) {
            // Read when the scene is built, not when it is registered, so a case can still change
            // the flag before it calls Boot.
            if (!withCanvas) return;
            auto* canvas = engine::GameObject::Create("Canvas");
            canvas->AddComponent<engine::ui::RectTransform>();
            canvas->AddComponent<engine::ui::Canvas>();
            // The raycaster and the event system are what carry a driven click to the button.
            canvas->AddComponent<engine::ui::GraphicRaycaster>();
            engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        });
    }
    void Boot() {
        player.Boot();
        manager = &PanelManger::GetInstance();
        // No root is given, so panels go under the scene's canvas.
        manager->Initialize(nullptr);
    }
    void TearDown() override {
        // The manager is a single static instance and would keep its registrations and panels for
        // the next case. It goes first, while the bundles behind its panels are still open.
        PanelManger::DestroyInstance();
        engine::resources::Reset();
        engine::AssetBundle::UnloadAll(true);
        FrameworkTest::TearDown();
    }
    void RegisterQueue() {
        manager->AddPanelPrefab(typeid(sdkpanel::QueuePanel), "prefab/QueuePanel", "com.kovalt.queue");
    }

    bool withCanvas = true;
    engine::log::Capture log;
    engine::Player player;
    // Valid from Boot until DestroyInstance; after that a case must go through GetInstance.
    PanelManger* manager = nullptr;
    testkit::UiDriver ui;
};

TEST_F(SdkPanels, APanelIsClonedOnceUnderTheCanvasAndClosedByItsButton) {
    Boot();
    RegisterQueue();
    auto* panel = manager->OpenPanel<QueuePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner().Path(), "Canvas/QueuePanel");
    // The template says position 7, 8, 9 and scale 2, so these values come from the manager
    // placing the clone.
    EXPECT_EQ(panel->GetTransform().LocalPosition(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(panel->GetTransform().LocalScale(), engine::Vec3::One());
    EXPECT_EQ(panel->inits, 1);
    EXPECT_EQ(panel->opened, 1);
    EXPECT_TRUE(panel->IsOpened());
    player.Step(1.0 / 64);
    EXPECT_EQ(ui.Text("Canvas/QueuePanel/Close"), "Leave");

    // The whole way round: the click sends OnCloseClicked to the panel, whose handler asks the
    // manager to close it by type.
    ASSERT_TRUE(ui.Click("Canvas/QueuePanel/Close")) << ui.Why();
    EXPECT_EQ(panel->closed, 1);
    EXPECT_FALSE(panel->IsOpened());
    EXPECT_FALSE(ui.Visible("Canvas/QueuePanel"));

    EXPECT_EQ(manager->OpenPanel<QueuePanel>(), panel) << "the clone is reused";
    EXPECT_EQ(panel->opened, 2);
    // Closing hides the clone and keeps it, so opening again runs OnOpen but not the component
    // setup.
    EXPECT_EQ(panel->inits, 1);
    EXPECT_TRUE(ui.Visible("Canvas/QueuePanel"));
    EXPECT_EQ(engine::scene::Find("Canvas")->ChildCount(), 1u);
    EXPECT_EQ(manager->GetPanel<QueuePanel>(), panel);
}

TEST_F(SdkPanels, OpeningOrClosingTwiceRunsTheHookOnce) {
    Boot();
    RegisterQueue();
    auto* panel = manager->OpenPanel<QueuePanel>();
    ASSERT_NE(panel, nullptr);
    manager->OpenPanel<QueuePanel>();
    // The second open finds the panel both open and visible, so the hook does not run again.
    EXPECT_EQ(panel->opened, 1);
    manager->ClosePanel<QueuePanel>();
    manager->ClosePanel<QueuePanel>();
    EXPECT_EQ(panel->closed, 1);
}

TEST_F(SdkPanels, APanelHiddenByOtherCodeOpensAgain) {
    Boot();
    RegisterQueue();
    auto* panel = manager->OpenPanel<QueuePanel>();
    ASSERT_NE(panel, nullptr);
    // Deactivates the object without the controller knowing, so its open flag and what is on
    // screen disagree.
    panel->Owner().SetActive(false);
    EXPECT_TRUE(panel->IsOpened()) << "it still counts as open";
    manager->OpenPanel<QueuePanel>();
    // Being open is not enough to skip the hook; the object must be active too, so the count goes
    // from 1 to 2.
    EXPECT_EQ(panel->opened, 2);
    EXPECT_TRUE(panel->Owner().ActiveSelf());

    panel->Owner().SetActive(false);
    panel->Open();  // a direct open of a hidden panel runs the hook too
    EXPECT_EQ(panel->opened, 3);
}

TEST_F(SdkPanels, TheFirstRegistrationOfATypeIsKept) {
    Boot();
    RegisterQueue();
    // Ignored, as the type is already registered. Replacing it would make the template depend on
    // which caller came last.
    manager->AddPanelPrefab(typeid(QueuePanel), "Other", "com.kovalt.queue");
    EXPECT_EQ(manager->type2PanelInfo.at(typeid(QueuePanel)).AssetName, "prefab/QueuePanel");
    // Names passed to OpenPanel do not override the registration either: the clone is still
    // QueuePanel.
    auto* panel = manager->OpenPanel<QueuePanel>("Other", "com.kovalt.queue");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner().Name(), "QueuePanel");
}

TEST_F(SdkPanels, UnregisteredOrNeverCreatedPanelsDoNothing) {
    Boot();
    EXPECT_EQ(manager->OpenPanel<NeverRegistered>(), nullptr);
    EXPECT_EQ(manager->CreatePanel<NeverRegistered>(), nullptr);
    RegisterQueue();
    // Registered but not yet created: closing must not clone the panel just to close it, as the
    // child count below confirms.
    manager->ClosePanel<QueuePanel>();
    manager->ClosePanel<NeverRegistered>();
    EXPECT_EQ(manager->GetPanel<QueuePanel>(), nullptr);
    EXPECT_EQ(engine::scene::Find("Canvas")->ChildCount(), 0u);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(SdkPanels, AMissingTemplateWarnsAtEveryAttemptUntilItExists) {
    Boot();
    manager->AddPanelPrefab(typeid(NoticePanel), "Notice/Board", "com.kovalt.notice");
    EXPECT_EQ(manager->OpenPanel<NoticePanel>(), nullptr);
    EXPECT_EQ(manager->OpenPanel<NoticePanel>(), nullptr);
    // One warning per attempt, since a failure is not remembered; that is also why the open below
    // succeeds once the template exists.
    EXPECT_EQ(log.Messages(engine::log::Type::Warning),
              (std::vector<std::string>{"NotFind Panel AssetName : Notice/Board",
                                        "NotFind Panel AssetName : Notice/Board"}));
    // The package is missing, so the built-in resources are asked next.
    engine::resources::Register("Notice/Board",
                                [] { return engine::Template::FromJsonText(PanelJson("Board", "Board")); });
    auto* panel = manager->OpenPanel<NoticePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner().Path(), "Canvas/Board");
}

TEST_F(SdkPanels, AnEmptyPackageNameMeansTheBuiltInResources) {
    Boot();
    engine::resources::Register("prefab/QueuePanel", [] {
        return engine::Template::FromJsonText(PanelJson("Builtin", "QueuePanel"));
    });
    // The package com.kovalt.queue holds a template of the same name labelled "Leave", so reading
    // "Builtin" below tells which source was used.
    manager->AddPanelPrefab(typeid(QueuePanel), "prefab/QueuePanel", "");
    ASSERT_NE(manager->OpenPanel<QueuePanel>(), nullptr);
    player.Step(1.0 / 64);
    EXPECT_EQ(ui.Text("Canvas/QueuePanel/Close"), "Builtin");
}

TEST_F(SdkPanels, APanelDestroyedFromOutsideIsClonedAgain) {
    Boot();
    RegisterQueue();
    auto* first = manager->OpenPanel<QueuePanel>();
    ASSERT_NE(first, nullptr);
    engine::DestroyImmediate(&first->Owner());
    // The manager notices that its panel is gone and answers null instead of handing out a dead
    // pointer.
    EXPECT_EQ(manager->GetPanel<QueuePanel>(), nullptr);
    auto* second = manager->OpenPanel<QueuePanel>();
    ASSERT_NE(second, nullptr);
    // A new clone starts with its own counters, so 1 means a full setup and not a reuse of the
    // first.
    EXPECT_EQ(second->inits, 1);
    EXPECT_EQ(second->opened, 1);
    EXPECT_EQ(engine::scene::Find("Canvas")->ChildCount(), 1u);
}

TEST_F(SdkPanels, WithoutACanvasThePanelIsMadeAtTheSceneRootWithOneError) {
    // Must come before Boot, which builds the scene.
    withCanvas = false;
    Boot();
    RegisterQueue();
    auto* panel = manager->OpenPanel<QueuePanel>();
    ASSERT_NE(panel, nullptr);
    // A missing canvas is reported but does not stop the panel from being made.
    EXPECT_EQ(panel->Owner().Parent(), nullptr);
    EXPECT_EQ(log.Messages(engine::log::Type::Error),
              (std::vector<std::string>{"Not find ui root canvas, please check!"}));
}

TEST_F(SdkPanels, AGivenRootTakesThePanelsAndInitializeForgetsRegistrations) {
    Boot();
    RegisterQueue();
    // Placed under the canvas, so the path checked at the end shows whether the given root was
    // used or the canvas itself.
    auto* root = engine::GameObject::Create("SdkRoot", engine::scene::Find("Canvas"));
    root->AddComponent<engine::ui::RectTransform>();
    // A second Initialize changes the root and also empties the registrations, so panels have to
    // be registered again after it.
    manager->Initialize(root);
    EXPECT_EQ(manager->OpenPanel<QueuePanel>(), nullptr) << "the registration was forgotten";
    RegisterQueue();
    auto* panel = manager->OpenPanel<QueuePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner().Path(), "Canvas/SdkRoot/QueuePanel");
}

TEST_F(SdkPanels, TearingTheManagerDownUnloadsTheSdkPackages) {
    Boot();
    RegisterQueue();
    ASSERT_NE(manager->OpenPanel<QueuePanel>(), nullptr);
    // Opening the panel put its package into the SDK's cache, so the empty cache below is the
    // manager's doing.
    EXPECT_EQ(KVPublic::PubABManager::package2ABDict.size(), 1u);
    PanelManger::DestroyInstance();
    EXPECT_TRUE(KVPublic::PubABManager::package2ABDict.empty());
    EXPECT_TRUE(engine::AssetBundle::AllOpen().empty());
    // This call creates a new manager, which TearDown then destroys.
    EXPECT_TRUE(PanelManger::GetInstance().type2PanelInfo.empty()) << "a new manager starts empty";
}

}  // namespace sdkpanel
