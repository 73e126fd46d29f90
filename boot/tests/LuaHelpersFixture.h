#pragma once
// Shared set-up of the Lua helpers' tests: a fresh device root with the shipped secrets, the default log
// helper, a player with a small world (an orthographic main camera, a "UICamera" with a camera canvas holding
// "UIRoot", an animated character with a navigation agent), a navigation mesh, and the log service on a
// loopback test server with a stand-in SDK host interface.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "boot/luahost/LuaUtility.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/anim/Animator.h"
#include "engine/device/Device.h"
#include "engine/gfx/Camera.h"
#include "engine/io/Files.h"
#include "engine/nav/NavMesh.h"
#include "engine/text/Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/Secrets.h"
#include "framework/log/DefaultLogHelper.h"
#include "framework/log/Log.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "framework/sdk/olpush/Logic.h"
#include "framework/sdk/olpush/OLUpload.h"
#include "testkit/HttpServer.h"
#include "testkit/StepUntil.h"
#include "testkit/framework/FrameworkFixture.h"
#include "testkit/framework/PubInterfaceFixture.h"

namespace luahelperstest {

constexpr const char* kUploadPath = "/api/game/gameuploadfile";
// The shipped access tokens of the log upload, read from the settings file (never copied here).
inline std::string OuterPassport() {
    return VAvivozozo::Secrets::Get(VAvivozozo::LuaUtility::kPassportSetting);
}
inline std::string InnerPassport() {
    return VAvivozozo::Secrets::Get(VAvivozozo::LuaUtility::kInnerPassportSetting);
}

// PBKDF2-HMAC-SHA1 straight from OpenSSL (1000 rounds, `size` bytes), as an independent check of the save
// files' key derivation.
inline std::vector<uint8_t> OpenSslPbkdf2(const std::string& password, const std::vector<uint8_t>& salt,
                                          int size) {
    std::vector<uint8_t> out(static_cast<size_t>(size));
    PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), 1000, size, out.data());
    return out;
}

// The save file of a text as an independent writer makes it (docs/formats.md, "Lua save files"): AES-256-CBC
// with PKCS#7 padding straight from OpenSSL, key and IV derived from the password and the shipped salt.
inline std::vector<uint8_t> OpenSslSaveFile(const std::string& text, const std::string& password) {
    const std::vector<uint8_t> salt =
        *engine::text::Base64Decode(VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kAesDefaultSalt));
    const std::vector<uint8_t> key = OpenSslPbkdf2(password, salt, 32),
                               iv = OpenSslPbkdf2(password, salt, 16);
    std::vector<uint8_t> out(text.size() + 16);
    int n1 = 0, n2 = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
    EVP_EncryptUpdate(ctx, out.data(), &n1, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int>(text.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + n1, &n2);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

// Pixels per world unit of the main camera: orthographic, half height 5 units over half the 768-pixel screen.
constexpr float kPixelsPerUnit = 384.0f / 5.0f;

class LuaHelpersTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        VAvivozozo::LuaUtility::ResetForTest();
        VAvivozozo::Log::SetLogHelperForTest(std::make_shared<VAvivozozo::DefaultLogHelper>());
        engine::files::CreateFolder(engine::Device().persistentDataPath);
        player.Boot();
        BuildWorld();

        server.Start();
        server.Answer(kUploadPath, {.body = "{\"error\":\"0\"}", .contentType = "application/json"});
        auto& upload = KVPublic::OLPush::OLUpload::GetInstance();
        upload.OL_URL = server.BaseUrl();
        upload.INNTER_OL_URL = server.BaseUrl() + "/inner";
        server.Answer(std::string("/inner") + kUploadPath, {.body = "{}", .contentType = "application/json"});
        KVPublic::OLPush::Logic::GetInstance().LoadSettings();
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&pub);
        logs = engine::Device().persistentDataPath + "/logfile";
    }
    void TearDown() override {
        KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
        VAvivozozo::LuaUtility::ResetForTest();
        VAvivozozo::Log::SetLogHelperForTest();
        FrameworkTest::TearDown();
    }

    // The world: "Main Camera" at (0, 0, -10) facing +z, orthographic with half height 5; "UICamera" far away
    // with a camera canvas "UICanvas" (plane 5 in front of it) whose child "UIRoot" fills it; "Hero" with an
    // animator (states "Idle" 1 s looping, the default, and "Run" 0.5 s; parameters "Speed" and "Jump") and a
    // navigation agent. The navigation mesh: a 10 x 10 floor at height 0 from (0, 0) to (10, 10), and a
    // separate platform at height 3 from (20, 0) to (24, 4).
    void BuildWorld() {
        engine::GameObject* main = engine::GameObject::Create("Main Camera");
        main->Tag("MainCamera");
        main->GetTransform().Position({0, 0, -10});
        mainCamera = main->AddComponent<engine::Camera>();
        mainCamera->orthographic = true;
        mainCamera->orthographicSize = 5;

        engine::GameObject* uiCamObj = engine::GameObject::Create("UICamera");
        uiCamObj->GetTransform().Position({1000, 0, -10});
        uiCamera = uiCamObj->AddComponent<engine::Camera>();
        uiCamera->orthographic = true;
        uiCamera->orthographicSize = 3.84f;
        engine::GameObject* canvasObj = engine::GameObject::Create("UICanvas");
        canvasObj->AddComponent<engine::ui::RectTransform>();
        auto* canvas = canvasObj->AddComponent<engine::ui::Canvas>();
        canvas->renderMode = engine::ui::RenderMode::ScreenSpaceCamera;
        canvas->worldCamera = uiCamera;
        canvas->planeDistance = 5;
        engine::GameObject* uiRootObj = engine::GameObject::Create("UIRoot", canvasObj);
        uiRoot = uiRootObj->AddComponent<engine::ui::RectTransform>();
        uiRoot->AnchorMin({0, 0});
        uiRoot->AnchorMax({1, 1});
        uiRoot->SizeDelta({0, 0});
        uiRoot->AnchoredPosition({0, 0});
        engine::ui::UpdateCanvases();

        idle = std::make_unique<engine::AnimationClip>("Idle");
        idle->length = 1;
        idle->loop = true;
        run = std::make_unique<engine::AnimationClip>("Run");
        run->length = 0.5f;
        run->loop = true;
        controller.clips = {idle.get(), run.get()};
        controller.parameters = {{"Speed", engine::AnimatorController::ParameterKind::Float, 0},
                                 {"Jump", engine::AnimatorController::ParameterKind::Trigger, 0}};
        engine::AnimatorController::Layer layer;
        layer.states = {{"Idle", "Idle", 1}, {"Run", "Run", 1}};
        layer.defaultState = "Idle";
        controller.layers = {layer};
        hero = engine::GameObject::Create("Hero");
        animator = hero->AddComponent<engine::Animator>();
        animator->Controller(&controller);
        agent = hero->AddComponent<engine::NavMeshAgent>();

        engine::NavMesh::AddPolygon({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}});
        engine::NavMesh::AddPolygon({{20, 3, 0}, {20, 3, 4}, {24, 3, 4}, {24, 3, 0}});
    }

    // A log file in "<persistent>/logfile"; files are made a little apart so that their creation times
    // differ.
    std::string WriteLog(const std::string& name, const std::string& content = "log bytes") {
        engine::files::CreateFolder(logs);
        std::string path = logs + "/" + name;
        engine::files::WriteAllText(path, content);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        return path;
    }

    // Steps frames (sleeping a little between them) until the predicate holds; false after 5 s.
    bool StepUntil(const std::function<bool()>& done, double seconds = 5) {
        return testkit::StepUntil(player, done, std::chrono::duration<double>(seconds));
    }
    // Requests on their way (components on the HTTP helper's object).
    static size_t PendingRequests() {
        auto* root = KVPublic::WebUtil::HttpClient::HttpRoot.get();
        return root ? root->GetComponents<KVPublic::WebUtil::HttpClient>().size() : 0;
    }
    // Lets every upload asked for finish, then gives the names of the files the server received (both
    // networks), sorted (requests arrive in any order).
    std::vector<std::string> Uploaded() {
        EXPECT_TRUE(StepUntil([] { return PendingRequests() == 0; }));
        std::vector<std::string> names;
        for (const auto& r : server.Requests())
            for (const auto& p : r.parts)
                if (p.name == "files") names.push_back(engine::files::FileName(p.fileName));
        std::sort(names.begin(), names.end());
        return names;
    }

    engine::log::Capture log;
    engine::Player player;
    engine::Camera* mainCamera = nullptr;
    engine::Camera* uiCamera = nullptr;
    engine::ui::RectTransform* uiRoot = nullptr;
    std::unique_ptr<engine::AnimationClip> idle, run;
    engine::AnimatorController controller;
    engine::GameObject* hero = nullptr;
    engine::Animator* animator = nullptr;
    engine::NavMeshAgent* agent = nullptr;

    testkit::HttpServer server;
    nettest::StandInPub pub;
    std::string logs;
};

}  // namespace luahelperstest
