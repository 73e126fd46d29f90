#pragma once
// LevelEditor::BossLibManager: the boss library dialog. It adds entries to the level's boss library (one per
// boss type chosen in the type picker, named after the type, life 0), edits the name, the life and the
// trigger events of the entry whose edit button was pressed (its settings pane), and removes entries along
// with every placement of them on the board. The dialog is modal: it holds one of the controller's input
// blocks while open, and its full-screen background takes every click meant for the board or the panels
// behind it. Closing it redraws the boss overlay and the boss placement control.
//
// The dialog registers itself as `instance` and hides itself when it is created (the scene builds it
// active). New entries take an id unique among the library's (LevelConfig::NewId). The name and life inputs
// write at every change; a life text that is no integer keeps the life and logs a warning. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class InputField;
class RectTransform;
}  // namespace engine::ui

namespace LevelEditor {

class BossLibObjectItem;
class BossSkillEventObjectItem;

class BossLibManager : public engine::Component {
public:
    static engine::Ref<BossLibManager> instance;

    // Layout of the two lists: entry rows every 75 pixels down from the top edge (the container 75 taller
    // than its rows); event rows every 60 pixels, the first 35 down, 5 in (the container 35 taller).
    static constexpr float kEntryStep = 75;
    static constexpr float kEventStep = 60;
    static constexpr float kEventTop = 35;
    static constexpr float kEventLeft = 5;

    // ---- set in the scene
    engine::Ref<engine::GameObject> settingPanel;
    engine::Ref<engine::ui::RectTransform> bossListContainer, triggerEventListContainer;
    engine::Ref<engine::ui::Button> bttnAddBoss, bttnClose, bttnAddTriggerEvent;
    engine::Ref<engine::ui::InputField> inputFieldDisplayName, inputFieldLife;
    engine::Ref<engine::GameObject> bossObjectItemObject, bossSkillTriggerObjectItemObject;

    void Show();
    void Hide();
    bool IsShown() const;
    void RefreshBossObjectList();
    void RefreshSkillTriggerEventList();

    // The entry rows' buttons.
    void OnEidtBossObject(BossLibObjectItem* item);
    void OnRemoveBossObjectItem(BossLibObjectItem* item);
    void OnBossObjectSelectedHandle(BossLibObjectItem* item);

    // The dialog's own controls.
    void OnAddBossClick();
    void OnSelectedBossTypeHandle(const std::string& key);
    void OnAddTriggerEventClick();
    void OnDisplayNameValueChanged(const std::string& text);
    void OnLifeValueChanged(const std::string& text);

    const std::vector<engine::Ref<BossLibObjectItem>>& BossObjectList() const { return m_bossObjectList; }
    const std::vector<engine::Ref<BossSkillEventObjectItem>>& SkillTriggerObjectList() const {
        return m_bossSkillTriggerObjectList;
    }
    BossLibObjectItem* SelectedBossObjectItem() const { return m_SelectedBossObjectItem.get(); }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    void SelectBossObject(BossLibObjectItem* item);
    void RefreshSettingPanel();
    void ReleaseBlock();
    BossLibObjectConfig* EditedEntry() const;

    std::vector<engine::Ref<BossLibObjectItem>> m_bossObjectList;
    std::vector<engine::Ref<BossSkillEventObjectItem>> m_bossSkillTriggerObjectList;
    std::shared_ptr<LevelConfig> m_LevelConfig;  // taken when the dialog opens
    engine::Ref<BossLibObjectItem> m_SelectedBossObjectItem;
    bool m_Blocking = false;
    uint64_t m_addBossListener = 0, m_closeListener = 0, m_addEventListener = 0, m_nameListener = 0,
             m_lifeListener = 0;
};

}  // namespace LevelEditor
