#pragma once
// TerrainItem: the view of one board cell. The board makes one per cell of the level's grid from the cell
// template ("Terrain_<x>x<y>") and sets its coord. A cell is active while it holds a record: switching it on
// creates a ground record in the current level, switching it off or changing its terrain type drops the
// record from the level. It draws what stands on the cell from the record and the editor catalogues: the chip
// with its buffs and containers, the 1x1 blocks, the surfaces, the gravity arrow, five flags, the generator
// and teleport marks, the step count and the cover tint. The record is shared with the level: edits through
// the view change the level in memory at once.
//
// Records dropped from the level take their pairings along: the partner cell of a teleport or a rail jump
// loses its reference back to the dropped cell (and is redrawn), so the level never keeps one-sided pairs.
// Layer lists are sorted by display priority with a stable sort, so entries of equal priority keep their
// order and a level saves the same way every time. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "leveleditor/data/Coord.h"
#include "leveleditor/data/LevelConfig.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Image;
class Text;
class RectTransform;
}  // namespace engine::ui

class RailwayTransportSetting;

class TerrainItem : public engine::Component {
public:
    // ---- parts of the cell template, in declaration order
    engine::Ref<engine::GameObject> selectedIcon;
    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::ui::Image> coverColorTip;
    engine::Ref<engine::ui::Image> terrainIcon;
    engine::Ref<engine::ui::Image> platformIcon;
    engine::Ref<RailwayTransportSetting> transport;
    engine::Ref<engine::ui::Image> GravityIcon;
    engine::Ref<engine::ui::Image> GeneratorIcon;
    engine::Ref<engine::ui::Image> TeleportIcon;
    engine::Ref<engine::ui::Image> PuddingIcon;
    engine::Ref<engine::ui::Image> LadybirdIcom;
    engine::Ref<engine::ui::Image> BanSkillIcon;
    engine::Ref<engine::ui::Image> GlassWindowIcon;
    engine::Ref<engine::ui::Image> BanPropGeneOnLeveStartIcon;
    engine::Ref<engine::ui::Image> ChipIcon;
    engine::Ref<engine::ui::Image> SkillTargetIcon;
    engine::Ref<engine::ui::Text> StepNumberText;
    engine::Ref<engine::ui::RectTransform> surfaceContainer;
    engine::Ref<engine::ui::RectTransform> chipChildContainer;
    engine::Ref<engine::ui::RectTransform> blockContainer;
    engine::Ref<engine::ui::RectTransform> containerContainer;

    Coord coord;

    // ---- the record
    const std::shared_ptr<TerrainConfig>& config() const { return m_Config; }
    // Only stores the reference; the board then switches the cell on.
    void config(std::shared_ptr<TerrainConfig> record) { m_Config = std::move(record); }
    // The record as a railway cell's, or null.
    RailwayTerrainConfig* railway() const;

    bool isActive() const { return m_IsActive; }
    void isActive(bool on);
    // A fresh record of the terrain type "ground" or "railway" (any other name: a warning, nothing changes).
    void ResetConfig(const std::string& name);

    void ShowContent();
    void HideContent();

    // ---- teleport ends, (-1,-1) when unset
    Coord teleportEnd() const { return m_TeleportEnd; }
    void teleportEnd(Coord c);
    Coord teleportStart() const { return m_TeleportStart; }
    void teleportStart(Coord c);

    std::string gravityDirection() const;
    void gravityDirection(const std::string& text);

    // ---- the five flags, keys of the record's properties
    bool isPuddingReceivingPoint() const { return Flag(kPudding); }
    void isPuddingReceivingPoint(bool on) { Flag(kPudding, on); }
    bool isLadybirdReceivingPoint() const { return Flag(kLadybird); }
    void isLadybirdReceivingPoint(bool on) { Flag(kLadybird, on); }
    bool isBanSkillSpawn() const { return Flag(kBanSkillSpawn); }
    void isBanSkillSpawn(bool on) { Flag(kBanSkillSpawn, on); }
    bool isSetGlassWindow() const { return Flag(kGlassWindow); }
    void isSetGlassWindow(bool on) { Flag(kGlassWindow, on); }
    bool isBanPropGeneOnLeveStart() const { return Flag(kBanPropGene); }
    void isBanPropGeneOnLeveStart(bool on) { Flag(kBanPropGene, on); }

    // ---- chip
    int chipId() const;
    void SetChip(int id);
    // The type of the cached chip definition; "" before the first chip refresh and after the cell lost its
    // platform or was switched off.
    std::string GetChipType() const;

    int stepCount();
    void stepCount(int value);

    // A property by its name, as text, for the panels' test whether all selected cells agree: "isActive",
    // "gravityDirection", "chipId", the five flags ("true"/"false"), "coord", "stepCount", "teleportEnd",
    // "teleportStart"; none for any other name.
    std::optional<std::string> ReadByName(std::string_view name);

    // ---- redraws of one layer each
    void OnChipUpdate();
    void OnGenerateLibUpdate();
    void OnBlockUpdate();
    void OnSurfaceUpdate();
    void OnChipChildUpdate();
    void OnChipContainerUpdate();
    void OnCoverTipUpdate();

    void Selected();
    void CancelSelected();
    void ShowSkillTargetIcon();
    void HideSkillTargetIcon();

    void Reflect(engine::FieldVisitor& v) override;

    static constexpr const char* kPudding = "pudding";
    static constexpr const char* kLadybird = "ladybird";
    static constexpr const char* kBanSkillSpawn = "banSkillSpawn";
    static constexpr const char* kGlassWindow = "setGlassWindow";
    static constexpr const char* kBanPropGene = "banPropGeneOnLevelStart";

protected:
    void OnFirstFrame() override;

private:
    bool Flag(const char* key) const;
    void Flag(const char* key, bool on);
    void ShowFlagIcons();
    engine::ui::Image* FlagIcon(const char* key) const;
    void ShowTeleportIcon();
    void DropRecord();
    bool CutPairings();
    void DropBossPlacements();
    void RedrawLayer(engine::ui::RectTransform* container,
                     std::vector<std::shared_ptr<CustomDataConfig>>* list, const char* priorityKey,
                     const char* catalogueKey, const char* prefix, bool childPart);

    bool m_IsActive = false;
    std::shared_ptr<TerrainConfig> m_Config;
    Coord m_TeleportEnd{-1, -1};
    Coord m_TeleportStart{-1, -1};
    std::shared_ptr<ChipConfig> m_ChipConfig;
};
