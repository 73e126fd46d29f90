#pragma once
// VAvivozozo::GameManager: the persistent root of the host.
//
// GameManager::Init runs once before the first scene is loaded (InstallBoot registers it): it clones the
// built-in template "GameManager" as a root object named "GameManager". The tree is kept alive across scene
// loads and carries every long-lived part of the boot: this component on its root, the start-up routine, the
// resource updater on the child "Updater" and the Lua host on the child "LuaManager".
//
// Creation step, in this order: (1) the singleton's creation step (a later game manager asks for its own
// object to be destroyed and, as the singleton rule says, goes on with the steps below); (2) the tree is kept
// alive across scene loads; (3) a default log helper is installed, which also starts the file logger ("Can
// not create log helper instance." as an engine warning and no helper when it cannot be made); (4) the
// target frame rate, time scale, run-in-background flag and sleep timeout are applied from the four settings
// fields (which a template may set); (5) the screen density goes to Utility::Converter::ScreenDpi, 96 when
// the device reports none; (6) the built-in template "Command/CommandTool" is cloned as the root object
// "CommandTool" (the developer command console); (7) a low-memory handler writes "Low memory reported..."
// through Log::Info. Destroy step: the handler is removed, then the singleton's destroy step runs.
//
// A built-in template that is missing or does not load is an engine error naming it, and the start stops
// (BootStatus::Fail): the player quits at its next frame and the program exits with a failure status.
//
// Not exposed to Lua. Main thread only.
#include <functional>
#include <memory>

#include "engine/Event.h"
#include "framework/MonoSingleton.h"
#include "framework/log/Log.h"

namespace engine {
class FieldVisitor;
}

namespace VAvivozozo {

class GameManager : public MonoSingleton<GameManager> {
public:
    // The before-first-scene initialiser; nothing else calls it.
    static void Init();

    // Target frames per second; the setter also sets the engine's target frame rate.
    int FrameRate() const { return m_FrameRate; }
    void FrameRate(int frameRate);
    // Time scale of the game clock; a negative value is stored as 0.
    float GameSpeed() const { return m_GameSpeed; }
    void GameSpeed(float gameSpeed);
    bool IsGamePaused() const { return m_GameSpeed <= 0; }
    bool IsNormalGameSpeed() const { return m_GameSpeed == 1; }
    bool RunInBackground() const { return m_RunInBackground; }
    void RunInBackground(bool runInBackground);
    // True: the screen never sleeps (sleep timeout -1); false: the system setting (-2).
    bool NeverSleep() const { return m_NeverSleep; }
    void NeverSleep(bool neverSleep);

    // Remembers the speed and stops the game clock; nothing when it is stopped already.
    void PauseGame();
    // Restores the remembered speed; only while the game clock is stopped.
    void ResumeGame();
    void ResetNormalGameSpeed();
    // Destroys the game manager's object and with it the whole "GameManager" tree.
    void Shutdown();

    void Reflect(engine::FieldVisitor& v) override;

    // How step 3 makes the log helper: a default log helper unless replaced. A factory that returns null or
    // throws counts as a helper that cannot be created. An empty function restores the default (tests).
    using LogHelperFactory = std::function<std::shared_ptr<Log::ILogHelper>()>;
    static void SetLogHelperFactory(LogHelperFactory factory);

    static constexpr const char* kTemplate = "GameManager";
    static constexpr const char* kCommandToolTemplate = "Command/CommandTool";
    static constexpr const char* kCommandToolName = "CommandTool";

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    void InstallLogHelper();

    static constexpr float m_DefaultDPI = 96;
    float m_GameSpeedBeforePause = 1;
    int m_FrameRate = 60;
    float m_GameSpeed = 1;
    bool m_RunInBackground = true;
    bool m_NeverSleep = true;

    engine::Event<>::Token m_lowMemoryToken = 0;
};

}  // namespace VAvivozozo
