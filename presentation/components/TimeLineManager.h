#pragma once
// TimeLineManager: the owner of the one timeline player (director) through which the scripts play cut-scenes
// and staged sequences. The director sits on the scene object "TimeLineManager" (made when missing, not kept
// across scene loads); the scripts load a timeline asset of a bundle into it, bind characters' animators to
// its tracks by name, play and pause it.
//
// The asset the resource manager hands out counts a reference to its bundle: the manager gives it back
// (ResourceMgr::FreeObj) when another asset replaces it, when it is cleared and when the director goes, so
// changing cut-scenes leaks no bundle. Without a director, changing, clearing or binding writes the warning
// kNoDirector and does nothing (binding also warns when no asset is loaded); reading a binding gives none and
// playing or pausing does nothing. Main thread only; the one manager lives for the run.
#include <string_view>

#include "engine/Object.h"
#include "framework/sdk/Singleton.h"

namespace engine {
class GameObject;
namespace timeline {
class PlayableDirector;
class TimelineAsset;
}  // namespace timeline
}  // namespace engine

class TimeLineManager : public KVPublic::Singleton<TimeLineManager> {
public:
    static constexpr const char* kObjectName = "TimeLineManager";
    // "The director component has not been initialised".
    static constexpr const char* kNoDirector = "时间轴导演组件未初始化";

    // Finds or makes the object and gives it a director when the manager holds none: the one already on the
    // object (a scene may carry it), else a new one; play-on-awake off.
    void Init() override;
    // The object "TimeLineManager"; one already being destroyed is not taken again.
    engine::GameObject* CreateTimeLineManager();
    // Destroys the director's object; the manager stays.
    void Destroy();

    // Binds obj's animator (added when it has none) to the first track named sName.
    void CreateObject(std::string_view sName, engine::GameObject& obj);
    void Bind(std::string_view trackName, engine::Object* animator);
    // The binding of the first track of that name; none without a director or such a track.
    engine::Object* GetBind(std::string_view trackName) const;
    // The asset sName of the bundle sPath into the director (none when it does not load), from time 0.
    void ChangeTimelineAsset(std::string_view sPath, std::string_view sName);
    void CleanTimelineAsset();
    void OnPlay();
    void OnPause();

    engine::timeline::PlayableDirector* Director() const;

private:
    // Replaces the asset held from the resource manager, giving the previous one back.
    void HoldAsset(engine::timeline::TimelineAsset* asset);

    engine::Ref<engine::timeline::PlayableDirector> oDirector;
    engine::Ref<engine::timeline::TimelineAsset> m_held;
};
