/*
 * Builds the root object that outlives scenes and pushes its settings into the engine. Init clones
 * the template, and OnCreate then installs the log helper, applies the settings and adds the
 * low-memory handler. Each setter stores its value in a field and forwards it to the player or
 * device, so the two stay in step. Pausing is just a game speed of 0 with the earlier speed
 * remembered.
 */
#include "boot/GameManager.h"

#include <exception>
#include <string>
#include <utility>

#include "boot/BootStatus.h"
#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/device/Device.h"
#include "framework/Utility.h"
#include "framework/log/DefaultLogHelper.h"

namespace VAvivozozo {

namespace {

// The function-local static is built on first use, so a factory can be set before any game manager
// exists.
GameManager::LogHelperFactory& Factory() {
    static GameManager::LogHelperFactory factory;
    return factory;
}

// Clones a built-in template as a root object under the given name. A template that is missing or does not
// load stops the start (the resources have already written why a file did not load).
engine::GameObject* CloneBuiltIn(const char* path, const char* name) {
    auto* original = engine::resources::Load<engine::Template>(path);
    if (!original) {
        BootStatus::Fail(std::string("The built-in template \"") + path +
                         "\" is missing or does not load; the start stops");
        return nullptr;
    }
    engine::GameObject* clone = original->Instantiate(nullptr);
    if (clone) clone->Name(name);
    return clone;
}

}  // namespace

void GameManager::Init() {
    CloneBuiltIn(kTemplate, kTemplate);
}

void GameManager::SetLogHelperFactory(LogHelperFactory factory) {
    Factory() = std::move(factory);
}

void GameManager::OnCreate() {
    // A duplicate made while the player is not running yet is destroyed at once inside the singleton's step.
    engine::Ref<GameManager> self(this);
    MonoSingleton<GameManager>::OnCreate();
    // The reference turns empty once the object is destroyed, and from then on no member may be
    // touched.
    if (!self) return;

    engine::KeepAcrossSceneLoads(&Owner());
    InstallLogHelper();

    // Passing each field to its own setter looks redundant, but it is what carries the stored
    // values to the engine.
    FrameRate(m_FrameRate);
    GameSpeed(m_GameSpeed);
    RunInBackground(m_RunInBackground);
    NeverSleep(m_NeverSleep);

    float dpi = engine::Device().dpi;
    Utility::Converter::ScreenDpi = dpi > 0 ? dpi : m_DefaultDPI;  // also when the device reports NaN

    CloneBuiltIn(kCommandToolTemplate, kCommandToolName);
    // Cloning can run other components' code, so check again before the token is written into this
    // object.
    if (!self) return;

    m_lowMemoryToken = engine::Player::Get().lowMemory.Add([] { Log::Info("Low memory reported..."); });
}

void GameManager::OnDestroyed() {
    // A zero token means the handler was never added, as when OnCreate returned early.
    if (m_lowMemoryToken) {
        if (engine::Player* player = engine::Player::Current()) player->lowMemory.Remove(m_lowMemoryToken);
        m_lowMemoryToken = 0;
    }
    MonoSingleton<GameManager>::OnDestroyed();
}

void GameManager::InstallLogHelper() {
    std::shared_ptr<Log::ILogHelper> helper;
    try {
        // The first call fetches the stored function and the second runs it; an empty function
        // selects the default helper.
        helper = Factory() ? Factory()() : std::make_shared<DefaultLogHelper>();
    } catch (const std::exception&) {
        helper = nullptr;
    }
    if (!helper) engine::log::Warning("Can not create log helper instance.");
    // A null helper is passed on too, so a failed creation does not stop the start.
    Log::SetLogHelper(std::move(helper));
}

void GameManager::FrameRate(int frameRate) {
    m_FrameRate = frameRate;
    engine::Player::Get().GetTime().targetFrameRate = frameRate;
}

void GameManager::GameSpeed(float gameSpeed) {
    m_GameSpeed = gameSpeed > 0 ? gameSpeed : 0;  // negative (and NaN) is 0
    engine::Player::Get().TimeScale(m_GameSpeed);
}

void GameManager::RunInBackground(bool runInBackground) {
    m_RunInBackground = runInBackground;
    engine::Device().runInBackground = runInBackground;
}

void GameManager::NeverSleep(bool neverSleep) {
    m_NeverSleep = neverSleep;
    engine::Device().sleepTimeout = neverSleep ? engine::kSleepNever : engine::kSleepSystemSetting;
}

void GameManager::PauseGame() {
    // A second pause must not overwrite the remembered speed: at speed 2, the first call saves 2
    // and sets 0, while another would save 0 and leave ResumeGame nothing to restore.
    if (IsGamePaused()) return;
    m_GameSpeedBeforePause = m_GameSpeed;
    GameSpeed(0);
}

void GameManager::ResumeGame() {
    if (!IsGamePaused()) return;
    GameSpeed(m_GameSpeedBeforePause);
}

// Also ends a pause, since 0 is not the normal speed; the remembered speed stays as it was.
void GameManager::ResetNormalGameSpeed() {
    if (IsNormalGameSpeed()) return;
    GameSpeed(1);
}

void GameManager::Shutdown() {
    engine::Destroy(&Owner());
}

// Only the four settings are listed; the speed kept by a pause and the handler token are run-time
// state.
void GameManager::Reflect(engine::FieldVisitor& v) {
    v.Field("m_FrameRate", m_FrameRate);
    v.Field("m_GameSpeed", m_GameSpeed);
    v.Field("m_RunInBackground", m_RunInBackground);
    v.Field("m_NeverSleep", m_NeverSleep);
}

}  // namespace VAvivozozo
