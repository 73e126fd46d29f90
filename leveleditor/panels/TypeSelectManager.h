#pragma once
// LevelEditor::TypeSelectManager: the editor's one modal picker. A panel offers a set of choices (key ->
// shown name, in the map's order: chip types, blocks, covers, bosses, libraries, ...); the picker shows one
// button per choice under its container, blocks board input while it is open, hands the chosen key to the
// panel's callback and closes. Its close button closes it without a choice. Keys are texts (catalogue names,
// or ids in decimal that the callers parse back). The picker registers itself as `instance` when it is
// created, wires its close button and hides itself.
//
// The picker holds one input block of the controller for as long as it is open (LevelEditorManager's
// AddInputBlock / RemoveInputBlock), so closing it never unblocks the board behind another dialog that is
// still open. Showing it while it is open replaces its buttons (the list starts again at the top). It closes
// after a choice also when the callback throws (the error then reaches the guard). Main thread only.
#include <functional>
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
class RectTransform;
}  // namespace engine::ui

namespace LevelEditor {

class TypeSelectManager : public engine::Component {
public:
    static engine::Ref<TypeSelectManager> instance;

    // Layout of the list: a button every 50 pixels, the first one's centre 35 below the container's top, 20
    // pixels added to the container's height.
    static constexpr float kButtonStep = 50;
    static constexpr float kFirstButton = 35;
    static constexpr float kExtraHeight = 20;

    // ---- set in the scene
    engine::Ref<engine::ui::RectTransform> container;  // parent of the choice buttons
    engine::Ref<engine::ui::Button> closeButton;       // closes without a choice
    engine::Ref<engine::GameObject> typeItemObject;    // template of a choice: a button with a text below

    using Callback = std::function<void(const std::string& key)>;

    // Opens the picker in front of its siblings with one button per entry ("Type_<n>", labelled with the
    // shown name); a click on one calls OnTypeSelectedHandle with its key.
    void Show(const PropMap& typeDic, Callback selectedCallback);
    // Hides the picker, gives back its input block and destroys its buttons.
    void Hide();
    // A choice: the callback with the key, then Hide.
    void OnTypeSelectedHandle(const std::string& key);
    void OnCloseButtonClickHandle();

    bool IsShown() const;
    // The buttons on show, in list order, and the key each one chooses (for drivers that pick by key).
    const std::vector<engine::Ref<engine::ui::Button>>& Types() const { return m_Types; }
    const std::vector<std::string>& Keys() const { return m_Keys; }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    void DestroyButtons();
    void ReleaseBlock();

    Callback m_SelectedCallback;
    std::vector<engine::Ref<engine::ui::Button>> m_Types;
    std::vector<std::string> m_Keys;  // parallel to m_Types
    bool m_Blocking = false;          // holds one of the controller's input blocks
};

}  // namespace LevelEditor
