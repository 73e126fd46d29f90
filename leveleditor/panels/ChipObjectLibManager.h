#pragma once
// LevelEditor::ChipObjectLibManager: the chip object library dialog. A level defines its chips once, as chip
// objects (an id, a name, a chip type of "chip_info_config" with that type's properties, buffs of
// "chip_child_info_config" and containers of "chip_container_info_config", each with properties), and its
// cells and generate library entries name them by id. The dialog lists the level's chip objects in two
// columns, adds them (named after their type, every property at its default, "color_id" first for a coloured
// type), retypes, renames and removes them, and edits the properties, buffs and containers of the one whose
// edit button was pressed (its settings pane). Chip object 0 ("Empty") can be neither edited nor removed.
// Removing a chip object leaves the cells and entries naming its id as they are: they resolve to chip
// object 0.
//
// It opens in one of two modes: as a picker (Show with a callback: a row's select button hands its id back,
// then closes the dialog), and for editing (Show with an id: that chip object opens in the pane; the select
// button only closes). The dialog is modal: it holds one of the controller's input blocks while open, and its
// full-screen background takes every click meant for the board or the panels behind it. Closing it redraws
// the chip of every board cell and the terrain settings' chip caption.
//
// The dialog registers itself as `instance` and hides itself when it is created (the scene builds it
// active). New chip objects take an id unique among the level's (LevelConfig::NewId). The name input writes
// at every change. Retyping a chip object to "Empty" removes its buffs and locks the add-buff button;
// retyping a buff or container row gives its own record the new type's defaults and rebuilds that list.
// Main thread only.
#include <cstdint>
#include <functional>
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

class PropertyItem;
class TypeItem;

namespace LevelEditor {

class ChipObjectItem;

class ChipObjectLibManager : public engine::Component {
public:
    static engine::Ref<ChipObjectLibManager> instance;

    // Layout: chip object rows in two columns, a line every 50 pixels (the container as high as its lines);
    // buff and container rows every 40 pixels from 5 down and 5 in (the container 10 taller).
    static constexpr float kChipObjectStep = 50;
    static constexpr float kRowStep = 40;
    static constexpr float kRowInset = 5;
    static constexpr float kListExtra = 10;

    // ---- set in the scene
    engine::Ref<engine::GameObject> settingPanel;
    engine::Ref<engine::ui::RectTransform> chipObjectContainer, chipPropertyContainer, buffContainer,
        buffPropertyContainer, containerContainer, containerPropertyContainer;
    engine::Ref<engine::ui::Button> addContainerButton, addBuffButton, addChipObjectButton, closeButton,
        chipTypeSelectButton;  // buttons show their caption in a child text
    engine::Ref<engine::ui::InputField> chipDisplayNameInput;
    engine::Ref<engine::GameObject> chipObjectItemObject, typeItemObject, enumPropertyItemObject,
        floatPropertyItemObject, intPropertyItemObject;

    using SelectedCallback = std::function<void(int)>;
    // As a picker: a row's select button hands its chip object's id to the callback.
    void Show(SelectedCallback callback);
    // For editing, with every row of that chip object id chosen.
    void Show(int id);
    void Hide();
    bool IsShown() const;

    // The rows' buttons.
    void OnChipObjectSelectedHandle(ChipObjectItem* item);
    void OnEditChipObject(ChipObjectItem* item);
    void RemoveChipObjectItem(ChipObjectItem* item);

    void RefreshChipObjectList();
    // The settings pane of the chip object being edited (hidden when none is).
    void RefreshSetting();
    void RefreshBuffList();
    void RefreshContainerList();

    // The dialog's own controls, and the type picker's answers (the chosen catalogue name).
    void OnAddChipObjectClick();
    void OnAddChipObjectSelectedHandle(const std::string& name);
    void OnChipTypeSelectClick();
    void OnChipTypeSelectedHandle(const std::string& name);
    void OnChipDisplayNameValueChanged(const std::string& text);
    void OnAddBuffClick();
    void OnAddBuffSelectedHandle(const std::string& name);
    void OnAddContainerClick();
    void OnAddContainerSelectedHandle(const std::string& name);

    // The buff and container rows' callbacks.
    void OnEditBuff(TypeItem* row);
    void OnRemoveBuff(TypeItem* row);
    void OnEditContainer(TypeItem* row);
    void OnRemoveContainer(TypeItem* row);
    // The property rows' reports.
    void OnChipPropertyUpdate(PropertyItem* row);
    void OnBuffPropertyUpdate(PropertyItem* row);
    void OnContainerPropertyUpdate(PropertyItem* row);

    const std::vector<engine::Ref<ChipObjectItem>>& ChipObjectItems() const { return m_ChipObjectItems; }
    const std::vector<engine::Ref<TypeItem>>& BuffItems() const { return m_BuffItems; }
    const std::vector<engine::Ref<TypeItem>>& ContainerItems() const { return m_ContainerItems; }
    const std::vector<engine::Ref<PropertyItem>>& ChipPropertyItems() const { return m_ChipPropertyItems; }
    const std::vector<engine::Ref<PropertyItem>>& BuffPropertyItems() const { return m_BuffPropertyItems; }
    const std::vector<engine::Ref<PropertyItem>>& ContainerPropertyItems() const {
        return m_ContainerPropertyItems;
    }
    ChipObjectItem* SelectedChipObjectItem() const { return m_SelectedChipObjectItem.get(); }
    TypeItem* SelectedBuffItem() const { return m_SelectedBuffItem.get(); }
    TypeItem* SelectedContainerItem() const { return m_SelectedContainerItem.get(); }
    bool IsPicker() const { return static_cast<bool>(m_SelectedCallback); }

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    // What tells buffs and containers apart; the two lists work alike.
    struct ChildList;
    ChildList Buffs();
    ChildList Containers();
    void OpenShown();
    void ReleaseBlock();
    void ChooseChipObject(ChipObjectItem* item);
    ChipObjectConfig* EditedChipObject() const;
    void RefreshChipPropertyList();
    void RefreshChildList(const ChildList& list);
    void AddChild(const ChildList& list, const std::string& name);
    void RemoveChild(const ChildList& list, TypeItem* row);
    void EditChild(const ChildList& list, TypeItem* row);
    void SetChildProperty(const ChildList& list, PropertyItem* row);
    // Opens the type picker; the choice reaches this dialog's handler while the dialog lives.
    void OpenPicker(const PropMap& choices, void (ChipObjectLibManager::*handler)(const std::string&));

    SelectedCallback m_SelectedCallback;
    std::shared_ptr<LevelConfig> m_LevelConfig;  // taken when the dialog opens
    std::vector<engine::Ref<ChipObjectItem>> m_ChipObjectItems;
    std::vector<engine::Ref<PropertyItem>> m_ChipPropertyItems, m_BuffPropertyItems, m_ContainerPropertyItems;
    std::vector<engine::Ref<TypeItem>> m_BuffItems, m_ContainerItems;
    engine::Ref<ChipObjectItem> m_SelectedChipObjectItem;
    engine::Ref<TypeItem> m_SelectedBuffItem, m_SelectedContainerItem;
    bool m_Blocking = false;
    std::vector<std::function<void()>> m_unwire;  // removes the handlers wired at creation
};

}  // namespace LevelEditor
