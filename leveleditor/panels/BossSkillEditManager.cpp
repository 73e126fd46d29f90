/*
 * Keeps the rows of the skill panel in step with the current level's skill library. Adding and
 * removing both change the library first and then rebuild the whole list, so the rows never need
 * patching one by one. Show must have stored a level with boss data before either has an effect.
 */
#include "leveleditor/panels/BossSkillEditManager.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/BossSkillObjectItem.h"
#include "leveleditor/panels/RowList.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

engine::Ref<BossSkillEditManager> BossSkillEditManager::instance;

void BossSkillEditManager::OnCreate() {
    instance = this;
    if (bttnAddSkill)
        m_addListener = bttnAddSkill->onClick.AddListener([self = engine::Ref<BossSkillEditManager>(this)] {
            if (self) self->OnAddSkillClick();
        });
}

void BossSkillEditManager::OnDestroyed() {
    if (bttnAddSkill && m_addListener) bttnAddSkill->onClick.RemoveListener(m_addListener);
    m_addListener = 0;
    // Cleared only if it still points here, so a newer panel that has registered itself stays
    // reachable.
    if (instance.get() == this) instance = nullptr;
}

void BossSkillEditManager::Show() {
    Owner().SetAsLastSibling();
    m_LevelConfig = LevelEditorManager::Data().currentLevel;
    RefreshSkillList();
}

// Sibling indexes start at 0: among four panels the front one has index 3, and 3 + 1 equals the
// child count.
bool BossSkillEditManager::IsFront() const {
    const engine::GameObject* area = Owner().Parent();
    return area && static_cast<size_t>(Owner().SiblingIndex()) + 1 == area->ChildCount();
}

void BossSkillEditManager::RefreshSkillList() {
    RowList::DropAll(m_SkillObjectList);
    if (!m_LevelConfig || !m_LevelConfig->bossInfoConfig) return;
    // A copy, so the loop does not depend on the library staying unchanged while rows are created.
    const std::vector<std::shared_ptr<BossSkillConfig>> skills = m_LevelConfig->bossInfoConfig->skillLib;
    // Three skills give a height of 240 * 3 + 240 = 960, with rows at -120, -360 and -600.
    RowList::ResetSize(skillsContainer.get(), {0, kRowStep * static_cast<float>(skills.size()) + kRowStep});
    engine::Ref<BossSkillEditManager> self(this);
    for (size_t i = 0; i < skills.size(); ++i) {
        auto* row =
            RowList::CloneRow<BossSkillObjectItem>(bossSkillObjectItemObject.get(), skillsContainer.get(), i,
                                                   {0, -kRowStep * static_cast<float>(i) - kFirstRow});
        // Cloning runs the new row's own creation code, so the panel is checked again before its
        // members are used.
        if (!self) return;
        if (!row) continue;
        if (auto* rect = engine::ui::RectTransform::Of(row->Owner())) {
            rect->AnchorMin({0, 1});
            rect->AnchorMax({1, 1});
        }
        row->Init(skills[i]);
        m_SkillObjectList.emplace_back(row);
    }
}

void BossSkillEditManager::OnAddSkillClick() {
    if (!m_LevelConfig || !m_LevelConfig->bossInfoConfig) return;
    auto skill = std::make_shared<BossSkillConfig>();  // the record's defaults are a new skill's
    skill->id = m_LevelConfig->NewId(LevelIdKind::BossSkill);
    m_LevelConfig->bossInfoConfig->skillLib.push_back(skill);
    RefreshSkillList();
}

void BossSkillEditManager::OnRemoveBossSkillObject(BossSkillObjectItem* item) {
    if (!item || !m_LevelConfig || !m_LevelConfig->bossInfoConfig) return;
    // The row is read before the rebuild drops it, and must not be used afterwards. The skill is
    // matched by pointer.
    std::erase(m_LevelConfig->bossInfoConfig->skillLib, item->skillConfig());
    RefreshSkillList();
}

void BossSkillEditManager::Reflect(engine::FieldVisitor& v) {
    v.Field("bttnAddSkill", bttnAddSkill);
    v.Field("skillsContainer", skillsContainer);
    v.Field("bossSkillObjectItemObject", bossSkillObjectItemObject);
}

}  // namespace LevelEditor
