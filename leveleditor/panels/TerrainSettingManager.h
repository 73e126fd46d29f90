#pragma once
// LevelEditor::TerrainSettingManager: the side panel that shows and edits the selected board cells. It shows
// a value when every selected cell has it and a mixed form ("--", an off toggle, an empty field) when they
// disagree; each control writes its value into every selected cell's record at once and asks the board for
// the redraw the change needs. Its controls: activity, terrain type, gravity, the five cell flags, the chip,
// the step count, teleport pairs and covers; and two lists of what lies on and under the cells.
//
// Blocks and surfaces (TerrainSettingManagerBlocks.cpp): a 1x1 block is a record in a cell platform's
// `uppers`, a larger one a BigBlockConfig of the level covering a rectangle of cells, a surface a record in
// `lowers`. The block list shows the one big block touching the selection (when exactly one does) above the
// small blocks of the selected cell that has the fewest; the surface list the surfaces of the cell with the
// fewest. A row's edit button opens the record's property rows; a property edit writes the first record of
// that type in every selected cell. Each cell gets its own copy of a block or surface added in one step, so
// later edits of some cells never reach the others. After a row's type change the list is rebuilt (the
// cells re-sort their blocks by display priority) and the row now showing the retyped record is opened.
// Cells without a platform are skipped by every operation on `uppers` and `lowers`.
//
// Generate libraries (TerrainSettingManagerGenerateLibs.cpp): each cell lists the ids of the level's
// libraries that apply to it, in order. The rows show the list of the selected cell with the fewest ids
// (an id whose library is gone gets no row); assigning appends to the cells that lack the id, moving swaps
// the id with its neighbour within each cell's own list, removing takes every copy of the id out.
//
// A refresh only sets what the controls show (every control silently), so showing a level or a selection
// never changes the level. The panel keeps no copy of cell data: it reads the controller's selection list
// itself at every refresh. The editing group (ContentSetting) is visible only while at least one cell is
// selected and all selected cells are active; the activity toggle stays outside it, so inactive cells can be
// switched on.
//
// Lifecycle: at creation it builds its gravity choices; on its first frame it wires its controls, fills the
// terrain types from "terrain_info_config" and refreshes. The panel is found on first use (instance()); a
// scene without exactly one active panel logs an error. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/LevelConfig.h"
#include "leveleditor/data/UIInfoConfig.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Dropdown;
class InputField;
class RectTransform;
class Text;
class Toggle;
}  // namespace engine::ui

class TerrainItem;
class TypeItem;
class PropertyItem;
class TerrainGenerateLibItem;

namespace LevelEditor {

class TerrainSettingManager : public engine::Component {
public:
    using Selection = std::vector<engine::Ref<TerrainItem>>;

    // The panel of the scene, found on first use; none (with an error) when the scene has no active panel.
    static TerrainSettingManager* instance();

    // ---- set in the scene
    engine::Ref<engine::GameObject> ContentSetting;  // the editing group
    engine::Ref<engine::ui::Text> terrainCoord;
    engine::Ref<engine::ui::Toggle> ActiveToggle;
    engine::Ref<engine::ui::Dropdown> terrainType;
    engine::Ref<engine::ui::Button> gravitySelect;  // buttons show their caption in a child text
    engine::Ref<engine::ui::Toggle> puddingToggle, ladybirdToggle, SkillSpawnToggle, GlassWindowToggle,
        PropGeneOnLevelStartToggle;
    engine::Ref<engine::ui::Button> chipSelect;
    engine::Ref<engine::GameObject> stepCount;  // the row of the step count field
    engine::Ref<engine::ui::InputField> stepCountInputField;
    engine::Ref<engine::ui::Button> transportSelect;
    engine::Ref<engine::ui::Text> transportText;
    engine::Ref<engine::ui::Button> coverSelect;
    engine::Ref<engine::GameObject> railwaySetting, bossSetting;  // the sub-panels
    // The block and surface lists: their containers (rows hang from the top) and the row templates.
    engine::Ref<engine::ui::RectTransform> blockContainer, surfaceContainer, blockPropertyContainer,
        surfacePropertyContainer;
    engine::Ref<engine::GameObject> typeItem_Object, propertyItem_EnumObject, propertyItem_FloatObject,
        propertyItem_IntObject;
    // The generate library rows: their container and template.
    engine::Ref<engine::ui::RectTransform> terrainGenerateLibContainer;
    engine::Ref<engine::GameObject> terrainGenerateLibItemObject;

    // ---- state
    Selection& SelectedTerrainItems();
    // Gravity choices: "1" Top, "2" Bottom, "4" Left, "3" Right.
    const PropMap& Directions() const { return m_Directions; }
    const std::vector<std::string>& TerrainTypeNames() const { return m_TerrainTypeNames; }
    const std::shared_ptr<ChipObjectConfig>& ChipObject() const { return m_ChipObjectConfig; }

    // ---- refreshes
    // Brings the panel in front of its sibling panels and refreshes it.
    void Show();
    // Refreshes only while the panel is the front one.
    void Check2Refresh();
    void Refresh();
    void RefreshChip();
    void RefreshBossSetting();
    void RefreshStepCount();
    void RefreshTransport();
    void RefreshCover();

    // ---- edits of the controls
    void OnActiveValueChanged(bool on);
    void OnTerrainTypeValueChanged(int option);
    void OnGravitySelectClick();
    void OnPuddingValueChanged(bool on);
    void OnLadybirdValueChanged(bool on);
    void OnSkillSpawnValueChanged(bool on);
    void OnGlassWindowValueChange(bool on);
    void OnPropGeneOnLevelStartValueChanged(bool on);
    void OnChipSelectClick();
    // At the end of an edit of the field.
    void OnStepCountChanged(const std::string& text);
    void OnTransportClick();
    void OnCoverSelectClick();

    // ---- commands of the panel's buttons
    void OnEditChipClick();
    void ClearTransport();
    void ClearCover();

    // ---- picker callbacks (the chosen key)
    void OnGravitySelectFinish(const std::string& key);
    void OnSelectedChipHandle(const std::string& key);
    void OnSelectedCoverHandle(const std::string& key);

    // The common-value test over a cell member by its name (TerrainItem::ReadByName): true when there are
    // cells and every cell's value equals the first one's; `value` is the first cell's value.
    static bool IsHasSameProperty(const Selection& items, std::string_view name, std::string& value);
    static bool IsHasSameField(const Selection& items, std::string_view name, std::string& value);
    // The first cell's chip type when every cell has that type; false for a first cell without chip type.
    static bool IsSameChipType(const Selection& items, std::string& chipType);
    // The cover templates that fit somewhere inside the marked cells of a w x h board (each id once, in the
    // order found: x, then y, then catalogue order): id as text -> display name.
    static PropMap CoverOffers(const std::vector<std::shared_ptr<CoverObjectConfig>>& templates, int w, int h,
                               const std::vector<Coord>& marked);

    // ---- blocks and surfaces
    // Takes a row out of its list for good: hidden and renamed at once, destroyed at the end of the frame
    // (the click of one of its own buttons may be what removes it, and that click is still running).
    static void DropRow(engine::GameObject& row);
    using Rows = std::vector<engine::Ref<TypeItem>>;
    using PropertyRows = std::vector<engine::Ref<PropertyItem>>;
    const Rows& BlockItems() const { return m_BlockItems; }
    const Rows& SurfaceItems() const { return m_SurfaceItems; }
    const PropertyRows& BlockPropertyItems() const { return m_BlockPropertyItems; }
    const PropertyRows& SurfacePropertyItems() const { return m_SurfacePropertyItems; }
    TypeItem* SelectedBlockItem() const { return m_SelectedBlockItem.get(); }
    TypeItem* SelectedSurfaceItem() const { return m_SelectedSurfaceItem.get(); }

    // Commands of the panel's buttons. AddBlock sorts the selection itself by y, then x, and offers every
    // 1x1 entry, plus the entries of exactly the selection's size when it is a rectangle of several cells.
    void AddBlock();
    void ClearBlock();
    void AddSurface();
    void ClearSurface();
    // Picker callbacks (the chosen catalogue name).
    void OnAddBlockSelectedHandle(const std::string& name);
    void OnAddSurfaceSelectedHandle(const std::string& name);
    // Row callbacks.
    void OnEditBlock(TypeItem* row);
    void OnRemoveBlock(TypeItem* row);
    void OnEditSurface(TypeItem* row);
    void OnRemoveSurface(TypeItem* row);
    void OnBlockPropertyUpdate(PropertyItem* row);
    void OnSurfacePropertyUpdate(PropertyItem* row);

    void RefreshBlockList();
    void RefreshSurfaceList();
    // The big blocks holding a selected cell, each once, in the order found.
    std::vector<std::shared_ptr<BigBlockConfig>> GetSelectedBigBlocks();
    void AdditionShowSmallBlockList(int startCount);
    void ClearBlockPropertyList();
    void ClearSurfacePropertyList();
    // The property rows of a catalogue entry (none: no rows), showing `values` or each property's default,
    // 40 pixels apart in the container; each reports its edits to `onChanged`.
    void RefreshPropertyList(PropertyRows& items, const std::shared_ptr<UIInfoConfig>& entry,
                             const PropMap& values, engine::ui::RectTransform* container,
                             const std::function<void(PropertyItem*)>& onChanged);

    // ---- generate libraries
    const std::vector<engine::Ref<TerrainGenerateLibItem>>& TerrainGenerateLibItems() const {
        return m_TerrainGenerateLibItems;
    }
    // Commands of the panel's buttons: the picker over the level's libraries; emptying every selected
    // cell's list.
    void AddGenerateLib();
    void ClearGenerateLib();
    // Picker callback: the chosen library id as text.
    void OnGenerateLibSelectedHandle(const std::string& key);
    // Called by the rows' buttons with their library's id.
    void RemoveGenerateLib(int id);
    void UpMoveGenerateLib(int id);
    void DownMoveGenerateLib(int id);
    void RefreshGenerateLib();
    std::shared_ptr<GenerateLibConfig> GetGenerateLibConfig(int id) const;

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    // Opens the picker; the choice reaches the panel found then.
    static void OpenPicker(const PropMap& choices,
                           std::function<void(TerrainSettingManager&, const std::string&)> then);
    void ShowContent();
    void Wire();
    // The covers of the level that hold a selected cell, each once, in level order.
    std::vector<std::shared_ptr<CoverConfig>> SelectedCovers();
    void ForEachSelected(const std::function<void(TerrainItem&)>& edit);

    TypeItem* AddRow(Rows& rows, engine::ui::RectTransform* container, int position, const char* key,
                     std::shared_ptr<CustomDataConfig> record, bool blocks);
    void OnTypeChanged(TypeItem* row, bool blocks);
    void EditRow(TypeItem* row, bool blocks);
    void RedrawSelected(bool blocks);
    using RecordList = std::vector<std::shared_ptr<CustomDataConfig>>;
    // Applies `edit` to `uppers` (blocks) or `lowers` of every selected cell with a platform and redraws the
    // cells for which it answers true.
    void EditPlatformLists(bool blocks, const std::function<bool(RecordList&)>& edit);
    void SetFirstOfType(const std::string& type, const std::string& key, const std::string& value,
                        bool blocks);
    void RemoveFirstOfType(const std::string& type, bool blocks);

    // Applies `edit` to the `gls` of every selected cell with a record, redraws its generator mark and
    // rebuilds the rows.
    void EditGenerateLibs(const std::function<void(std::vector<int32_t>&)>& edit);

    std::vector<engine::Ref<TerrainGenerateLibItem>> m_TerrainGenerateLibItems;
    Rows m_BlockItems, m_SurfaceItems;
    PropertyRows m_BlockPropertyItems, m_SurfacePropertyItems;
    engine::Ref<TypeItem> m_SelectedBlockItem, m_SelectedSurfaceItem;
    PropMap m_Directions;
    std::vector<std::string> m_TerrainTypeNames, m_TerrainTypeDisplayNames;
    std::shared_ptr<ChipObjectConfig> m_ChipObjectConfig;
    Selection m_Empty;                            // the selection while there is no controller
    std::vector<std::function<void()>> m_unwire;  // removes the handlers wired on the first frame
};

}  // namespace LevelEditor
