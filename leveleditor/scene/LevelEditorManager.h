#pragma once
// LevelEditor::LevelEditorManager: the controller of the editor scene. When it is created it loads the
// catalogues and the level ids; it chooses the level type and the level shown, turns presses, drags and keys
// on the board into a selection of cells, rebuilds the board after every change of level, saves and deletes
// levels behind the busy overlay (TipsManager), and hands the current level to the game to be played.
//
// Navigation steps through the listed ids of the shown type in ascending order, so ids with gaps (a level
// deleted in the middle) are all reached: a typed number shows that id when listed, else the nearest listed
// id above it, else the largest; a type without levels gets a new one. A level that cannot be loaded keeps
// the one shown and says why in the overlay. New levels take the largest listed id + 1, so they never replace
// a level. Writing errors while saving end in the overlay with a close button, never in a busy editor.
//
// The board half (the cell views, the rail drawing, the overlay layers) is in LevelEditorManagerBoard.cpp.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "leveleditor/data/Coord.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine
namespace engine::ui {
class Dropdown;
class InputField;
class RectTransform;
class Text;
}  // namespace engine::ui

class TerrainItem;

namespace LevelEditor {

class LevelEditorDataManager;
class LuaCalls;

class LevelEditorManager : public engine::Component {
public:
    static engine::Ref<LevelEditorManager> instance;

    // The store the editor works on: LevelEditorDataManager::Instance() unless UseData gave another (tests).
    static LevelEditorDataManager& Data();
    static void UseData(LevelEditorDataManager* store);
    // What RunLevel asks of Lua: the Lua host unless UseLuaCalls gave another (tests); null restores it.
    static void UseLuaCalls(std::shared_ptr<LuaCalls> calls);

    // ---- set in the scene
    engine::Ref<engine::Camera> MainCamera;
    engine::Ref<engine::ui::RectTransform> terrainItemContainer, coverItemContainer, bigBlockContainer,
        separatorItemContainer, bossItemContainer;
    engine::Ref<engine::ui::InputField> LevelIndexInput;
    engine::Ref<engine::ui::Text> TotalLevelCount;
    engine::Ref<engine::ui::Dropdown> drop_levelType;
    engine::Ref<engine::GameObject> ItemObject, coverObject, bigBlockObject, separatorObject,
        bossChessBoardObject;
    float ItemSize = 96;
    // True while a modal dialog (the type picker, the boss library, the chip object library) is open: board
    // input is ignored. The dialogs count their opens (AddInputBlock when one opens, RemoveInputBlock when it
    // closes), so closing one leaves the board blocked while another is still open.
    bool isBlockInput = false;
    void AddInputBlock();
    void RemoveInputBlock();

    // ---- state
    const std::unordered_map<Coord, engine::Ref<TerrainItem>>& TerrainItems() const { return m_TerrainItems; }
    std::vector<engine::Ref<TerrainItem>>& GetSelectedTerrainItems() { return m_SelectedTerrains; }
    bool IsMultiChoice() const { return m_IsMultiChoice; }
    void IsMultiChoice(bool on) { m_IsMultiChoice = on; }
    bool isBusy() const { return m_IsBusy; }
    void isBusy(bool busy) { m_IsBusy = busy; }
    int levelType() const { return m_LevelType; }
    void levelType(int type);
    int levelIndex() const { return m_LevelIndex; }
    void levelIndex(int value);
    float ItemOffset() const { return m_ItemOffset; }
    const std::vector<engine::Ref<engine::GameObject>>& CoverItems() const { return m_CoverItems; }
    const std::vector<engine::Ref<engine::GameObject>>& BigBlockItems() const { return m_BigBlockItems; }
    const std::vector<engine::Ref<engine::GameObject>>& SeparatorItems() const { return m_SeparatorItems; }
    const std::vector<engine::Ref<engine::GameObject>>& BossItems() const { return m_BossItems; }

    // ---- operations (the scene's buttons call those of the top bar)
    void NewLevel();
    void SaveLevel();
    void DeleteLevel();
    void RunLevel();
    void FirstLevel();
    void LastLevel();
    void PrevLevel();
    void NextLevel();
    void SelectLevelType(int option);
    void OnLevelIndexInputValueChanged(const std::string& text);
    // Rebuilds the board, then the side panels (generate libraries, terrain settings, base settings), and
    // brings the base settings to the front.
    void Refresh();
    // Bring one side panel to the front.
    void ShowTerrainSettingPanel();
    void ShowBaseSettingPanel();
    void ShowGenerateLibPanel();
    void CheckAndRefreshTerrainSettingPanel();
    // Brings the boss skill panel to the front of the side panels (its Show).
    void ShowBossSkillEditPanel();
    void RefreshAllChip();
    void OnGenerateLibDeleted(int id);

    // ---- the board (LevelEditorManagerBoard.cpp)
    void RefreshTerrain();
    TerrainItem* CreateTerrainItem(Coord c);
    TerrainItem* GetTerrainItemByCoord(Coord c) const;
    void RefreshRailway();
    void RefreshPlatform();
    void RefreshTeleport();
    void RefreshRailwayTerrain();
    void RefreshBigBlock();
    void RefreshCover();
    void RefreshSeparator();
    void RefreshBoss();

    // The rail sprite of a railway cell with direction d (not 0): `landingSource` is the direction of the
    // source of a jump landing here (none when the cell is no landing); the neighbours' directions count only
    // for neighbours that hold a railway record without a jump of their own (none otherwise).
    struct RailNeighbours {
        std::optional<int> above, below, right, left;
    };
    static std::string RailSpriteName(int d, std::optional<int> landingSource,
                                      const RailNeighbours& neighbours);

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    std::vector<int> ListedIds() const;
    // Shows the level with that id (one of the listed ids, or a debug-free new one): false when it could not
    // be loaded (the shown level stays, the overlay says why).
    bool ShowLevel(int id);
    void CancelSelection();
    void ToggleSelected(TerrainItem* view);
    TerrainItem* CellUnderPointer() const;
    void BoardInput();
    engine::Routine SaveRoutine();
    engine::Routine DeleteRoutine();
    void ShowTips(const std::string& text, bool showCloseBtn);
    void HideTips();
    void RebuildLayer(engine::ui::RectTransform* container, engine::GameObject* original,
                      std::vector<engine::Ref<engine::GameObject>>& views, size_t count,
                      const std::function<void(engine::GameObject&, size_t)>& init);
    void SizeContainer(engine::ui::RectTransform* container) const;

    float m_ItemOffset = 48;
    std::unordered_map<Coord, engine::Ref<TerrainItem>> m_TerrainItems;
    std::vector<engine::Ref<TerrainItem>> m_TerrainOrder;  // the cell views in creation order
    std::vector<engine::Ref<TerrainItem>> m_SelectedTerrains;
    std::vector<engine::Ref<engine::GameObject>> m_CoverItems, m_BigBlockItems, m_SeparatorItems, m_BossItems;
    int m_LevelType = 1;
    int m_LevelIndex = 0;
    bool m_IsBusy = false;
    bool m_New = false;
    bool m_IsMultiChoice = false;
    engine::Ref<TerrainItem> m_CurrentSeletedTarget;
    int m_InputBlocks = 0;         // modal dialogs open
    std::string m_catalogueError;  // shown in the overlay on the first frame
    std::vector<uint64_t> m_listeners;
};

}  // namespace LevelEditor
