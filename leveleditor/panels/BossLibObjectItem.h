#pragma once
// LevelEditor::BossLibObjectItem: the row of one boss library entry in the boss library dialog
// (BossLibManager): its select button shows the entry's name, its edit button opens the entry in the
// dialog's settings pane, its remove button removes the entry. The row marks itself while its entry is
// being edited (background and select button grey, label white) and returns to the template's label colour
// after. The buttons reach the dialog through BossLibManager::instance; they are connected when the row is
// created and disconnected when it is destroyed. Main thread only.
#include <cstdint>
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace LevelEditor {

class BossLibObjectItem : public engine::Component {
public:
    // ---- set in the scene
    engine::Ref<engine::ui::Button> editButton, selectButton, removeButton;

    std::shared_ptr<BossLibObjectConfig> config;

    // Binds the row to an entry and shows its name.
    void Init(std::shared_ptr<BossLibObjectConfig> entry);
    // Shows the entry's name again.
    void Refresh();
    void HighLight();
    void CancelHighLight();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    engine::Ref<engine::ui::Text> m_DisplayNameText;  // the label inside selectButton
    engine::Ref<engine::ui::Image> m_BgImage;
    engine::Color m_TextColor = engine::Color::White();
    uint64_t m_editListener = 0, m_selectListener = 0, m_removeListener = 0;
};

}  // namespace LevelEditor
