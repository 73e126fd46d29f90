/*
 * Checks how built-in resources are found by path, shared, unloaded and loaded again, and how
 * built-in scenes are registered from a list file. Both fixtures point the device at a temporary
 * folder and write their files below its data path, so a test starts from known content. Loaded
 * assets stay cached: a second load returns the same object until it is unloaded, and read
 * counters show when a file was really opened. Builders registered in code go through the same
 * lookup and caching as files.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/assets/Resources.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "testkit/AssetFixtures.h"
#include "testkit/TempFolder.h"

using namespace engine;

namespace {

// An application package with built-in resources under data/Resources.
class BuiltIn : public assettest::AssetTest {
protected:
    // The device is reset to the temporary folder before Folder() is asked, because the resource
    // folder lies below the device's data path.
    void SetUp() override {
        ResetDevice(root.path());
        assettest::AssetTest::SetUp();
        res = resources::Folder();
        Put("Command/CommandTool.prefab", R"({"children": [{"name": "Panel"}]})");
        Put("MultiLanguage/zh-CN.json", "{\"ok\": \"好\"}");
        Put("Lua/Main.lua.bytes", "print('main')");
        Put("GameManager.prefab", "{}");
        // WriteAllBytes is called directly here, without the folder creation that Put does, so the
        // folder has to be made first.
        files::CreateFolder(res + "/Share");
        files::WriteAllBytes(res + "/Share/icon.png", assettest::Png(6, 4));
        Put("Share/icon.png.meta", R"({"sprite": {"pivot": [0.5, 0.5], "pixelsPerUnit": 100}})");
        // This empty file is only a way to create the Audio folder; the next line overwrites it
        // with real sound data.
        Put("Audio/ding.wav", "");
        files::WriteAllBytes(res + "/Audio/ding.wav", assettest::Wav(441, 1, 44100));
    }
    void Put(const std::string& path, const std::string& text) {
        std::string full = res + "/" + path;
        files::CreateFolder(files::FolderName(full));
        files::WriteAllText(full, text);
    }

    testkit::TempFolder root;
    std::string res;
};

TEST_F(BuiltIn, LoadsByPathWithoutExtension) {
    EXPECT_EQ(resources::Folder(), Device().dataPath + "/Resources");
    auto* tool = resources::Load<Template>("Command/CommandTool");
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Name(), "CommandTool");
    EXPECT_NE(tool->Root().Find("Panel"), nullptr);
    EXPECT_EQ(resources::Load<TextAsset>("MultiLanguage/zh-CN")->Text(), "{\"ok\": \"好\"}");
    // Only the last extension is left out of a path: "Main.lua.bytes" is loaded as "Lua/Main.lua",
    // and the asset keeps "Main.lua" as its name.
    auto* lua = resources::Load<TextAsset>("Lua/Main.lua");
    ASSERT_NE(lua, nullptr);
    EXPECT_EQ(lua->Text(), "print('main')");
    EXPECT_EQ(lua->Name(), "Main.lua");
    EXPECT_NE(resources::Load("GameManager"), nullptr);
    EXPECT_EQ(resources::Load<AudioClip>("Audio/ding")->Samples(), 441);
}

TEST_F(BuiltIn, PathsIgnoreCaseAndAreShared) {
    Asset* a = resources::Load("Command/CommandTool");
    EXPECT_EQ(resources::Load("command/commandtool"), a);
    EXPECT_EQ(resources::Load("COMMAND/CommandTool.prefab"), a);
    // Three spellings, one with the extension, led to one read. The list below holds paths that
    // must give null without throwing; "Command/../GameManager" is refused although it would lead
    // to an existing file.
    EXPECT_EQ(CountersFor(res + "/Command/CommandTool.prefab").reads, 1) << "loaded once";
    for (const char* absent :
         {"Command/Missing", "Command", "", "Missing/CommandTool", "../data/Resources/GameManager",
          "Command/../GameManager", "/GameManager", "Command\\CommandTool"})
        EXPECT_EQ(resources::Load(absent), nullptr) << absent;
}

TEST_F(BuiltIn, TypedLoadsAndSpritesFromSideFiles) {
    auto* sprite = resources::Load<Sprite>("Share/icon");
    ASSERT_NE(sprite, nullptr);
    // The same path serves two kinds, chosen by the type argument; without one the picture itself
    // is returned.
    auto* texture = resources::Load<Texture2D>("Share/icon");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(sprite->GetTexture(), texture) << "the sprite's texture is the picture beside it";
    // The native size is in pixels, 6 by 4, and is not divided by the 100 pixels per unit of the
    // side file.
    EXPECT_EQ(sprite->NativeSize(), (Vec2{6, 4}));
    EXPECT_EQ(sprite->Pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(resources::Load<TextAsset>("Share/icon"), nullptr);
    EXPECT_STREQ(resources::Load("Share/icon")->KindName(), "Texture2D");
}

TEST_F(BuiltIn, UnloadBuildsAgainOnTheNextLoad) {
    Ref<Asset> lua(resources::Load("Lua/Main.lua"));
    resources::Unload(lua.get());
    // Unload destroys the asset even though a Ref still points to it; the Ref then reads as empty.
    // The rewritten file shows up below only because the cached copy is gone.
    EXPECT_FALSE(lua);
    Put("Lua/Main.lua.bytes", "print('changed')");
    EXPECT_EQ(resources::Load<TextAsset>("Lua/Main.lua")->Text(), "print('changed')");
    // An asset made at run time has no resource path, but Unload must destroy it in the same way.
    Texture2D* runTime = NewAsset<Texture2D>(1, 1);
    Ref<Texture2D> ref(runTime);
    resources::Unload(runTime);
    EXPECT_FALSE(ref);
    resources::Unload(nullptr);
}

TEST_F(BuiltIn, UnusedResourcesGo) {
    Ref<Asset> held(resources::Load("GameManager"));
    // The result is dropped, so nothing refers to this asset and it is the one that gets unloaded;
    // GameManager survives through its Ref.
    resources::Load("Lua/Main.lua");
    EXPECT_EQ(resources::UnloadUnusedAssets(), 1u);
    EXPECT_TRUE(held);
    EXPECT_EQ(CountersFor(res + "/Lua/Main.lua.bytes").reads, 1);
    EXPECT_NE(resources::Load("Lua/Main.lua"), nullptr);
    EXPECT_EQ(CountersFor(res + "/Lua/Main.lua.bytes").reads, 2);
}

TEST_F(BuiltIn, LoadsAsynchronously) {
    auto sprite = resources::LoadAsync<Sprite>("share/ICON");
    auto missing = resources::LoadAsync("Nowhere/Nothing");
    // Even a load that could finish at once is not done before the player steps, so callers can
    // attach to it first.
    EXPECT_FALSE(sprite->IsDone());
    StepUntilDone(*sprite);
    StepUntilDone(*missing);
    ASSERT_NE(sprite->GetAsset(), nullptr);
    EXPECT_EQ(sprite->GetAsset(), resources::Load<Sprite>("Share/icon"));
    // A missing path still completes the operation, with a null asset and an error text instead of
    // an exception.
    EXPECT_EQ(missing->GetAsset(), nullptr);
    EXPECT_FALSE(missing->Error().empty());
}

TEST_F(BuiltIn, BuildersProvideResourcesWithoutFiles) {
    int built = 0;
    resources::Register("Tip/Prefab/Tip", [&] {
        // Counts the builder's runs: one for the first two loads together, and a second only after
        // Unload.
        ++built;
        auto root = GameObject::CreateDormant("Tip");
        GameObject::CreateDormant("Text");
        return std::make_unique<Template>(std::move(root));
    });
    resources::Register("GameManager", [] { return std::make_unique<TextAsset>(ToBytes("from code")); });
    auto* tip = resources::Load<Template>("tip/prefab/tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(resources::Load("Tip/Prefab/Tip"), tip);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(resources::Load<TextAsset>("GameManager")->Text(), "from code")
        << "a builder comes before a file";
    // The builder set no name, so this one comes from the path it was registered under.
    EXPECT_EQ(resources::Load<TextAsset>("GameManager")->Name(), "GameManager");
    // The builder makes a Template, so asking for another kind gives null and not a wrong cast.
    EXPECT_EQ(resources::Load<Sprite>("Tip/Prefab/Tip"), nullptr);
    auto op = resources::LoadAsync<Template>("Tip/Prefab/Tip");
    EXPECT_FALSE(op->IsDone());
    StepUntilDone(*op);
    EXPECT_EQ(op->GetAsset(), tip);
    resources::Unload(tip);
    EXPECT_NE(resources::Load("Tip/Prefab/Tip"), nullptr);
    EXPECT_EQ(built, 2);
    // The capture has to be open before the load, because the builder's exception reaches the
    // caller only as null plus a log entry.
    log::Capture capture;
    resources::Register("Broken", []() -> std::unique_ptr<Asset> { throw FormatError("no such layout"); });
    EXPECT_EQ(resources::Load("Broken"), nullptr);
    EXPECT_TRUE(capture.Contains("no such layout"));
}

// ---- built-in scenes

class BuiltInScenes : public ::testing::Test {
protected:
    void SetUp() override { ResetDevice(root.path()); }
    // Takes the device off the temporary folder, which is deleted when the fixture is destroyed.
    void TearDown() override { ResetDevice(); }
    void Put(const std::string& path, const std::string& text) {
        std::string full = Device().dataPath + "/" + path;
        files::CreateFolder(files::FolderName(full));
        files::WriteAllText(full, text);
    }
    testkit::TempFolder root;
};

TEST_F(BuiltInScenes, AreRegisteredInBuildOrderAndBuiltFromTheirFiles) {
    Put("Scenes/scenes.json", R"(["Launch", "Login"])");
    Put("Scenes/Launch.json", R"([{"name": "Root", "children": [{"name": "EventSystem"}]}, {"name": "UI"}])");
    Put("Scenes/Login.json", R"([{"name": "LoginRoot"}])");
    Player player;
    // Registration comes before Boot, since Boot opens the scene with build index 0, here
    // "Launch".
    EXPECT_EQ(resources::RegisterBuiltInScenes(player.Scenes()),
              (std::vector<std::string>{"Launch", "Login"}));
    EXPECT_EQ(player.Scenes().BuildIndexOf("Launch"), 0);
    EXPECT_EQ(player.Scenes().BuildIndexOf("Login"), 1);
    player.Boot();
    Scene* launch = player.Scenes().Active();
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(launch->Name(), "Launch");
    EXPECT_EQ(launch->Path(), "Scenes/Launch.json");
    // Only "Root" and "UI" count; "EventSystem" is a child and is reached by its path below.
    EXPECT_EQ(launch->RootCount(), 2u);
    EXPECT_NE(scene::Find("Root/EventSystem"), nullptr);
    player.Scenes().Load("Login");
    // The scene switch is complete after this one step, with the old roots gone and the new ones
    // present.
    player.Step(1.0 / 64);
    EXPECT_EQ(scene::Find("Root"), nullptr);
    EXPECT_NE(scene::Find("LoginRoot"), nullptr);
}

TEST_F(BuiltInScenes, BadListsAndFilesAreClearErrors) {
    // This has to run before the cases below write a list, as it checks the folder without one.
    SceneManager none;
    EXPECT_TRUE(resources::RegisterBuiltInScenes(none).empty()) << "no list, no built-in scenes";
    struct Case {
        const char* list;
        const char* scene;
        const char* fragment;
    };
    std::vector<Case> cases = {
        {"{\"Launch\": 1}", nullptr, "expected an array of scene names"},
        {"[\"Launch\"", nullptr, "scene list"},
        {"[\"../Launch\"]", nullptr, "is not a plain scene name"},
        {"[\"Launch\"]", "{\"name\": \"Root\"}", "expected an array of root objects"},
        {"[\"Launch\"]", "[{\"name\": ", "scene file"},
    };
    for (const Case& c : cases) {
        Put("Scenes/scenes.json", c.list);
        // A null scene marks a case in which the list itself is bad, so the error must come before
        // a scene file matters. For the other cases the scene file is already parsed at
        // registration and not only when the scene is opened.
        if (c.scene) Put("Scenes/Launch.json", c.scene);
        SceneManager scenes;
        try {
            resources::RegisterBuiltInScenes(scenes);
            // Reached only if nothing was thrown. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << c.list << ": accepted";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
                << c.list << ": " << e.what();
        }
    }
    // A listed scene whose file does not exist is an IoError, to be told apart from the
    // FormatError for bad content.
    Put("Scenes/scenes.json", "[\"Gone\"]");
    SceneManager scenes;
    EXPECT_THROW(resources::RegisterBuiltInScenes(scenes), IoError);
}

}  // namespace
