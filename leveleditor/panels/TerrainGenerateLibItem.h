#pragma once
// TerrainGenerateLibItem: the row of one generate library in the terrain settings panel's list of the
// libraries assigned to the selected cells. It shows the library's name and has an up, a down and a delete
// button, each of which calls the panel with the library's id (moving it one place in every selected cell,
// or taking it out of them). Global namespace, as the editor names it. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

class TerrainGenerateLibItem : public engine::Component {
public:
    // ---- set in the scene
    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::Button> upButton, downButton, deleteButton;

    // Keeps the library and shows its name.
    void Init(std::shared_ptr<GenerateLibConfig> lib);
    const std::shared_ptr<GenerateLibConfig>& config() const { return m_Config; }

    void OnUpClick();
    void OnDownClick();
    void OnDeleteClick();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    std::shared_ptr<GenerateLibConfig> m_Config;
    std::vector<uint64_t> m_listeners;  // on upButton, downButton, deleteButton, in this order
};
