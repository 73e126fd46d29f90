#pragma once
// LevelEditor::GenerateLibSettingManager: the side panel of the level's chip generation settings: one
// toggle per chip colour of "chip_color_config" (InitGenerateLibItem), on for the colours the level enables
// at its start, and one row per generate library of the level (GenerateLibItem) with its entries. Its add
// button makes a library with a new id (LevelConfig::NewId), named with that id in decimal, of type 1 and
// without entries; a row's delete button removes its library from the level, and the controller takes the
// library's id out of every cell (all its copies) and redraws them.
//
// The controller rebuilds both lists whenever it shows a level (colours first); the chip object library
// rebuilds the library rows when it closes, since entry rows show chip object names. `Show` brings the
// panel in front of its siblings without rebuilding. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class RectTransform;
}  // namespace engine::ui

class GenerateLibItem;
class InitGenerateLibItem;

namespace LevelEditor {

class GenerateLibSettingManager : public engine::Component {
public:
    static engine::Ref<GenerateLibSettingManager> instance;

    // Colour rows every 90 pixels, centred 45 in; library rows every 320 pixels, centred 165 down, the
    // container 10 taller than its rows.
    static constexpr float kColorStep = 90;
    static constexpr float kLibStep = 320;
    static constexpr float kLibTop = 165;
    static constexpr float kLibExtra = 10;

    // ---- set in the scene
    engine::Ref<engine::ui::Button> addLibButton;
    engine::Ref<engine::ui::RectTransform> initGenerateLibContainer, libContainer;
    engine::Ref<engine::GameObject> initGenerateLibItemObject, libObject;

    void Show();
    void Refresh();
    void RefreshInitGenerateLib();
    void RefreshGenerateLib();
    void OnAddLibClick();
    void RemoveLibItem(GenerateLibItem* row);

    const std::vector<engine::Ref<InitGenerateLibItem>>& InitGenerateLibItems() const {
        return m_InitGenerateLibItems;
    }
    const std::vector<engine::Ref<GenerateLibItem>>& LibItems() const { return m_LibItems; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    std::vector<engine::Ref<InitGenerateLibItem>> m_InitGenerateLibItems;
    std::vector<engine::Ref<GenerateLibItem>> m_LibItems;
    uint64_t m_addListener = 0;
};

}  // namespace LevelEditor
