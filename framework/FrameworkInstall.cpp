#include "framework/FrameworkInstall.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/java/DesktopClasses.h"
#include "framework/SettingManager.h"
#include "framework/audio/AnimationSoundEvent.h"
#include "framework/audio/AudioMgr.h"
#include "framework/audio/GameObject3DSound.h"
#include "framework/audio/GameObjectSound.h"
#include "framework/audio/PlacedSoundAgent.h"
#include "framework/audio/SoundAgent.h"
#include "framework/java/FrameworkClasses.h"
#include "framework/language/LanguageImageItem.h"
#include "framework/language/LanguageInputItem.h"
#include "framework/language/LanguageLaunchImageItem.h"
#include "framework/language/LanguageMgr.h"
#include "framework/language/LanguageResourceItem.h"
#include "framework/language/LanguageSpriteItem.h"
#include "framework/language/LanguageTextItem.h"
#include "framework/lua/AudioLua.h"
#include "framework/lua/BuglyMgrLua.h"
#include "framework/lua/FrameworkLua.h"
#include "framework/lua/LanguageLua.h"
#include "framework/lua/ResourceMgrLua.h"
#include "lua/Binders.h"

namespace VAvivozozo {

void InstallFramework() {
    // The localised items.
    engine::RegisterComponent<LanguageTextItem>();
    engine::RegisterComponent<LanguageInputItem>();
    engine::RegisterComponent<LanguageImageItem>();
    engine::RegisterComponent<LanguageSpriteItem>();
    engine::RegisterComponent<LanguageLaunchImageItem>();
    engine::RegisterComponent<LanguageResourceItem>();
    // Audio: the manager, its agents and the sound components.
    engine::RegisterComponent<AudioMgr>();
    engine::RegisterComponent<SoundAgent>();
    engine::RegisterComponent<PlacedSoundAgent>();
    engine::RegisterComponent<GameObjectSound>();
    engine::RegisterComponent<GameObject3DSound>();
    engine::RegisterComponent<AnimationSoundEvent>();

    // What the Lua host binds on its new state, after the engine's types.
    lua::AddBinder("resources", [](lua::State& s) { BindResources(s); });
    lua::AddBinder("framework", [](lua::State& s) { BindFramework(s); });
    lua::AddBinder("language", [](lua::State& s) { BindLanguage(s); });
    lua::AddBinder("bugly", [](lua::State& s) { BindBuglyMgr(s); });
    lua::AddBinder("audio", [](lua::State& s) { BindAudio(s); });

    // The settings manager's language toggle switches the language tables.
    SettingManager::SetLanguageAccess([] { return LanguageMgr::CurrentLanguage(); },
                                      [](const std::string& code) { LanguageMgr::CurrentLanguage(code); });

    // Once per process: adding the set again would put fresh classes over those a test has scripted.
    static const bool classesAdded =
        (engine::java::AddDesktopClasses("framework", &desktop::AddFrameworkClasses), true);
    (void)classesAdded;
}

}  // namespace VAvivozozo
