/*
 * Keeps one board cell and its record in the level in step. Switching on or ResetConfig creates a
 * record, adds it to the level's ground or railway list and draws it through ShowContent;
 * switching off or replacing it goes through DropRecord, which first cuts the links other cells
 * hold to this one. Property setters write to the record and update the matching icon. Layers of
 * blocks, surfaces and chip parts are rebuilt from their lists by RedrawLayer. The level and the
 * view share the record, while m_ChipConfig and the two teleport coordinates are copies of state
 * that must be reset with it.
 */
#include "leveleditor/board/TerrainItem.h"

#include <algorithm>
#include <charconv>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/board/RailwayTransportSetting.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/LevelEditorContentManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

using LevelEditor::LevelEditorDataManager;
using LevelEditor::LevelEditorManager;

namespace {

// The first key belongs to a platform and holds its current count; the second belongs to a chip
// config and supplies the starting value.
constexpr const char* kStepCount = "step_count";
constexpr const char* kConstStepCount = "const_step_count";
constexpr Coord kUnset{-1, -1};

void Show(engine::ui::Image* image, bool shown) {
    if (image) image->Owner().SetActive(shown);
}

void SetSprite(engine::ui::Image* image, const std::string& name) {
    if (image) image->sprite = LevelEditor::LevelEditorContentManager::GetSprite(name);
}

// Accepts a whole decimal integer and nothing else: "-3" gives -3, while "", "3x", "+3" and a
// number too large for int give no value.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// A missing key and an empty value look the same here; use Contains where the difference matters.
std::string ValueOf(const PropMap& ps, const std::string& key) {
    const std::string* v = ps.Find(key);
    return v ? *v : std::string();
}

// The record of a cell in the current level (ground first), or null.
TerrainConfig* RecordAt(Coord c) {
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!level) return nullptr;
    for (const auto& r : level->gts)
        if (r && r->c == c) return r.get();
    for (const auto& r : level->rts)
        if (r && r->c == c) return r.get();
    return nullptr;
}

// The cell view that shows `record`, or null.
TerrainItem* ViewOf(const TerrainConfig* record) {
    LevelEditorManager* manager = LevelEditorManager::instance.get();
    if (!manager || !record) return nullptr;
    TerrainItem* view = manager->GetTerrainItemByCoord(record->c);
    // The view found at the coordinate must hold this very record, or another record's view would
    // be changed.
    return view && view->config().get() == record ? view : nullptr;
}

// Matches by address, not by coordinate, so another record on the same cell stays in the list. A
// record not in the list is no error.
template <class List>
void RemoveRecord(List& list, const TerrainConfig* record) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.get() == record; });
    if (it != list.end()) list.erase(it);
}

}  // namespace

// Null both for a cell without a record and for ground, so callers can use it as the test for a
// railway.
RailwayTerrainConfig* TerrainItem::railway() const {
    return dynamic_cast<RailwayTerrainConfig*>(m_Config.get());
}

// ---------------------------------------------------------------- switching on and off

void TerrainItem::isActive(bool on) {
    // Repeating the present state does nothing, so no second record is made and no record is
    // dropped twice.
    if (on == m_IsActive) return;
    m_IsActive = on;
    if (on) {
        // A record already attached is kept and only drawn; a ground record is made just for a
        // cell that has none.
        if (!m_Config) {
            auto record = std::make_shared<GroundTerrainConfig>();
            record->type = "ground";
            record->c = coord;
            if (LevelConfig* level = LevelEditorManager::Data().currentLevel.get())
                level->gts.push_back(record);
            // Must precede ShowContent, which draws nothing beyond the content object without a
            // record.
            m_Config = record;
        }
        ShowContent();
        return;
    }
    HideContent();
    // The record goes before the cached coordinates are cleared. CutPairings reads the links from
    // the record, so clearing them through the teleport setters first would leave the partners
    // pointing here.
    DropRecord();
    m_TeleportEnd = m_TeleportStart = kUnset;
    m_ChipConfig = nullptr;
    DropBossPlacements();
}

// A boss stands on live cells only: a placement holding a cell that is switched off goes whole, as the boss
// placement's clear button removes it, so no placement keeps pointing at a cell without a record.
void TerrainItem::DropBossPlacements() {
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!level || !level->bossInfoConfig) return;
    // Removes every placement that lists this cell, even if its other cells are still on. Null
    // entries are kept.
    const size_t removed = std::erase_if(level->bossInfoConfig->bossList, [this](const auto& placement) {
        return placement && std::ranges::find(placement->coords, coord) != placement->coords.end();
    });
    if (removed)
        if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshBoss();
}

void TerrainItem::ResetConfig(const std::string& name) {
    if (name.empty()) return;
    // The name is checked before anything is dropped, so an unknown type leaves the cell with its
    // old record.
    if (name != "ground" && name != "railway") {
        engine::log::Warning("cell " + coord.ToString() + ": no terrain type " + name);
        return;
    }
    // The old record leaves first: RecordAt searches by coordinate and would otherwise meet two
    // records for this cell.
    DropRecord();
    std::shared_ptr<TerrainConfig> record;
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (name == "ground") {
        auto ground = std::make_shared<GroundTerrainConfig>();
        // Added while the pointer still has its concrete type, since the two lists are kept by
        // type; m_Config then shares the same object.
        if (level) level->gts.push_back(ground);
        record = ground;
    } else {
        auto rail = std::make_shared<RailwayTerrainConfig>();
        if (level) level->rts.push_back(rail);
        record = rail;
    }
    record->type = name;
    record->c = coord;
    m_Config = record;
    // Set before ShowContent because OnChipUpdate returns at once for an inactive cell, and a chip
    // from the old record would stay visible.
    m_IsActive = true;
    // The setters skip equal values, so the old record's coordinates must not linger here when the
    // new record is shown.
    m_TeleportEnd = m_TeleportStart = kUnset;
    m_ChipConfig = nullptr;
    ShowContent();
}

// Takes the record out of the level and out of this view. The links go first, as they are found
// through m_Config, and the railway redraw comes last, when this record can no longer be seen.
void TerrainItem::DropRecord() {
    if (!m_Config) return;
    const bool railCut = CutPairings();
    if (LevelConfig* level = LevelEditorManager::Data().currentLevel.get()) {
        // The type text chooses the list to search, so it must agree with the list the record was
        // added to.
        const std::string type = m_Config->type.value_or("");
        if (type == "ground") RemoveRecord(level->gts, m_Config.get());
        if (type == "railway") RemoveRecord(level->rts, m_Config.get());
    }
    m_Config = nullptr;
    // Ground cells and railways without a mutual jump skip this redraw.
    if (railCut)
        if (LevelEditorManager* manager = LevelEditorManager::instance.get())
            manager->RefreshRailwayTerrain();
}

// The partners of a teleport or a rail jump lose their references back to this cell before its record goes;
// true when a rail jump was cut (the railway drawing then runs again).
bool TerrainItem::CutPairings() {
    TerrainConfig* self = m_Config.get();
    // The exit is cut only if it names this cell in return. If A leads to B but B already names C
    // as its entrance, B keeps C.
    if (self->t.GreaterEqualsThanZero())
        if (TerrainConfig* exit = RecordAt(self->t); exit && exit != self && exit->ts == coord) {
            // The record is changed directly as well as through the view, because the exit may
            // have no view and the view's setter ignores a value it already holds.
            exit->ts = kUnset;
            if (TerrainItem* view = ViewOf(exit)) view->teleportStart(kUnset);
        }
    if (self->ts.GreaterEqualsThanZero())
        if (TerrainConfig* entrance = RecordAt(self->ts);
            entrance && entrance != self && entrance->t == coord) {
            entrance->t = kUnset;
            if (TerrainItem* view = ViewOf(entrance)) view->teleportEnd(kUnset);
        }
    // Teleports exist on both kinds of terrain; the rail jumps below exist on railway records
    // only.
    auto* rail = dynamic_cast<RailwayTerrainConfig*>(self);
    if (!rail) return false;
    bool cut = false;
    if (rail->rt.GreaterEqualsThanZero())
        if (auto* landing = dynamic_cast<RailwayTerrainConfig*>(RecordAt(rail->rt));
            landing && landing != rail && landing->rts == coord) {
            // The jump's colour is kept at both ends, so it is cleared along with the reference.
            landing->rts = kUnset;
            landing->tsc = "";
            cut = true;
        }
    if (rail->rts.GreaterEqualsThanZero())
        if (auto* source = dynamic_cast<RailwayTerrainConfig*>(RecordAt(rail->rts));
            source && source != rail && source->rt == coord) {
            source->rt = kUnset;
            source->tc = "";
            cut = true;
        }
    // This cell's own ends are cleared even when no partner pointed back; that alone does not
    // count as a cut.
    rail->rt = rail->rts = kUnset;
    return cut;
}

// ---------------------------------------------------------------- drawing

void TerrainItem::ShowContent() {
    if (content) content->SetActive(true);
    if (!m_Config) return;
    // The setters serve as drawing steps here: they receive the record's own values, so writing
    // them back changes nothing in the record.
    teleportEnd(m_Config->t);
    teleportStart(m_Config->ts);
    ShowTeleportIcon();
    gravityDirection(std::to_string(m_Config->g));
    ShowFlagIcons();
    // Also redraws the chip's attached parts and containers, which is why those two are not called
    // here.
    OnChipUpdate();
    OnGenerateLibUpdate();
    OnBlockUpdate();
    OnSurfaceUpdate();
    OnCoverTipUpdate();
}

void TerrainItem::HideContent() {
    if (content) content->SetActive(false);
}

// Updates three things together: the cached coordinate, the record and the icon. An equal value
// returns early, so a record changed directly must be brought in through ShowContent or a
// different value.
void TerrainItem::teleportEnd(Coord c) {
    if (c == m_TeleportEnd) return;
    m_TeleportEnd = c;
    if (m_Config) m_Config->t = c;
    ShowTeleportIcon();
}

void TerrainItem::teleportStart(Coord c) {
    if (c == m_TeleportStart) return;
    m_TeleportStart = c;
    if (m_Config) m_Config->ts = c;
    ShowTeleportIcon();
}

// One icon serves both ends, so it stays visible until the cell is neither entrance nor exit.
void TerrainItem::ShowTeleportIcon() {
    Show(TeleportIcon.get(),
         m_TeleportEnd.GreaterEqualsThanZero() || m_TeleportStart.GreaterEqualsThanZero());
}

std::string TerrainItem::gravityDirection() const {
    return m_Config ? std::to_string(m_Config->g) : "0";
}

void TerrainItem::gravityDirection(const std::string& text) {
    std::optional<int> g = ParseInt(text);
    // Text that is no integer leaves both the record and the icon unchanged.
    if (!g) return;
    if (m_Config) m_Config->g = *g;
    static constexpr const char* kSprites[] = {"GravityTop", "GravityBottom", "GravityRight", "GravityLeft"};
    // Codes run from 1 to 4, so 3 picks index 2, GravityRight. Other numbers are stored but keep
    // the sprite shown before.
    if (*g >= 1 && *g <= 4) SetSprite(GravityIcon.get(), kSprites[*g - 1]);
}

// The presence of the key is the flag; its value is not looked at.
bool TerrainItem::Flag(const char* key) const {
    return m_Config && m_Config->ps.Contains(std::string(key));
}

void TerrainItem::Flag(const char* key, bool on) {
    if (!m_Config) return;
    // A key already present keeps its value; a new one gets an empty value.
    if (on && !m_Config->ps.Contains(std::string(key))) m_Config->ps.Set(std::string(key), std::string());
    if (!on) m_Config->ps.Erase(std::string(key));
    Show(FlagIcon(key), on);
}

engine::ui::Image* TerrainItem::FlagIcon(const char* key) const {
    // As a string_view the key is compared by its characters, so it need not be the same pointer
    // as the constant.
    std::string_view k = key;
    if (k == kPudding) return PuddingIcon.get();
    if (k == kLadybird) return LadybirdIcom.get();
    if (k == kBanSkillSpawn) return BanSkillIcon.get();
    if (k == kGlassWindow) return GlassWindowIcon.get();
    if (k == kBanPropGene) return BanPropGeneOnLeveStartIcon.get();
    return nullptr;
}

void TerrainItem::ShowFlagIcons() {
    for (const char* key : {kPudding, kLadybird, kBanSkillSpawn, kGlassWindow, kBanPropGene})
        Show(FlagIcon(key), Flag(key));
}

// ---------------------------------------------------------------- chip

int TerrainItem::chipId() const {
    return m_Config && m_Config->p ? m_Config->p->chip : 0;
}

void TerrainItem::SetChip(int id) {
    // A chip needs a platform; without one the id is dropped silently and chipId keeps reading 0.
    if (!m_Config || !m_Config->p) return;
    m_Config->p->chip = id;
    OnChipUpdate();
}

std::string TerrainItem::GetChipType() const {
    return m_ChipConfig ? m_ChipConfig->type.value_or("") : "";
}

namespace {

// The chip's "const_step_count", or "1" with a warning when the chip has none or it is no integer.
std::string ConstStepCount(const ChipConfig& chip) {
    const std::string* value = chip.ps.Find(kConstStepCount);
    // The text is returned as found once it parses, so the caller can store it without converting
    // it.
    if (value && ParseInt(*value)) return *value;
    engine::log::Warning("chip " + chip.type.value_or("") + ": no integer " + kConstStepCount + ", 1 used");
    return "1";
}

}  // namespace

void TerrainItem::OnChipUpdate() {
    // An inactive cell is left alone; isActive and ResetConfig set the flag before they draw.
    if (!m_IsActive) return;
    PlatformConfig* platform = m_Config ? m_Config->p.get() : nullptr;
    if (!platform) {
        // Cleared before the two layer updates, which then get no list and only empty their
        // containers.
        m_ChipConfig = nullptr;
        Show(ChipIcon.get(), false);
        OnChipChildUpdate();
        OnChipContainerUpdate();
        return;
    }
    LevelEditorDataManager& data = LevelEditorManager::Data();
    m_ChipConfig = data.GetChipObjectConfigById(platform->chip)->config;
    const std::string type = m_ChipConfig->type.value_or("");
    if (type == "step_number_can") {
        // A count already set on the platform wins over the chip's default, so redrawing does not
        // undo a designer's value.
        if (!platform->ps.Contains(std::string(kStepCount)))
            platform->ps.Set(std::string(kStepCount), ConstStepCount(*m_ChipConfig));
        if (engine::ui::Text* label = StepNumberText.get()) {
            label->SetText(ValueOf(platform->ps, kStepCount));
            label->Owner().SetActive(true);
        }
    } else {
        // Another chip type has no count. Erasing it means that a later return to
        // "step_number_can" starts from the chip's default again.
        platform->ps.Erase(std::string(kStepCount));
        if (StepNumberText) StepNumberText->Owner().SetActive(false);
    }
    if (type == "Empty") {
        Show(ChipIcon.get(), false);
    } else {
        std::string name = type;
        auto entry = data.GetUIInfoConfigByName(LevelEditorDataManager::CHIP_INFO_CONFIG, type);
        if (entry && !entry->mainProperty.empty()) {
            // The name grows by key and value. Type T with main property color = red and child
            // property size = 2 gives "tex_chip_T_color_red_size_2". The child part is added only
            // when there is a main property.
            name += "_" + entry->mainProperty + "_" + ValueOf(m_ChipConfig->ps, entry->mainProperty);
            if (!entry->childProperty.empty())
                name += "_" + entry->childProperty + "_" + ValueOf(m_ChipConfig->ps, entry->childProperty);
        }
        Show(ChipIcon.get(), true);
        SetSprite(ChipIcon.get(), "tex_chip_" + name);
    }
    OnChipChildUpdate();
    OnChipContainerUpdate();
}

// Reading can write: if the platform has no count yet, the chip's default is stored in it first. A
// cell without a platform reads as 1 and stores nothing.
int TerrainItem::stepCount() {
    PlatformConfig* platform = m_Config ? m_Config->p.get() : nullptr;
    if (!platform) return 1;
    if (!platform->ps.Contains(std::string(kStepCount))) {
        if (!m_ChipConfig)
            m_ChipConfig = LevelEditorManager::Data().GetChipObjectConfigById(platform->chip)->config;
        platform->ps.Set(std::string(kStepCount), ConstStepCount(*m_ChipConfig));
    }
    // The stored text may still be no integer, since it need not have come from the setter; it is
    // then reported and left as it is.
    const std::string text = ValueOf(platform->ps, kStepCount);
    if (std::optional<int> n = ParseInt(text)) return *n;
    engine::log::Warning("cell " + coord.ToString() + ": step_count \"" + text + "\" is no integer, 1 used");
    return 1;
}

void TerrainItem::stepCount(int value) {
    PlatformConfig* platform = m_Config ? m_Config->p.get() : nullptr;
    if (!platform) return;
    const std::string text = std::to_string(value);
    if (ValueOf(platform->ps, kStepCount) != text || !platform->ps.Contains(std::string(kStepCount)))
        platform->ps.Set(std::string(kStepCount), text);
    // The label follows the value at once, without a full chip redraw.
    if (engine::ui::Text* label = StepNumberText.get()) {
        label->SetText(text);
        label->Owner().SetActive(true);
    }
}

// Gives a property as text by its name, and no value for an unknown name. It is not const because
// "stepCount" may store a default on the way.
std::optional<std::string> TerrainItem::ReadByName(std::string_view name) {
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    if (name == "isActive") return flag(isActive());
    if (name == "gravityDirection") return gravityDirection();
    if (name == "chipId") return std::to_string(chipId());
    if (name == "isPuddingReceivingPoint") return flag(isPuddingReceivingPoint());
    if (name == "isLadybirdReceivingPoint") return flag(isLadybirdReceivingPoint());
    if (name == "isBanSkillSpawn") return flag(isBanSkillSpawn());
    if (name == "isSetGlassWindow") return flag(isSetGlassWindow());
    if (name == "isBanPropGeneOnLeveStart") return flag(isBanPropGeneOnLeveStart());
    if (name == "coord") return coord.ToString();
    if (name == "stepCount") return std::to_string(stepCount());
    if (name == "teleportEnd") return teleportEnd().ToString();
    if (name == "teleportStart") return teleportStart().ToString();
    return std::nullopt;
}

// ---------------------------------------------------------------- generated layers

void TerrainItem::RedrawLayer(engine::ui::RectTransform* container,
                              std::vector<std::shared_ptr<CustomDataConfig>>* list, const char* priorityKey,
                              const char* catalogueKey, const char* prefix, bool childPart) {
    if (!container) return;
    engine::GameObject& holder = container->Owner();
    // Runs from the last child down, so removing one does not shift the indices still to be
    // visited. The old children go even when there is no list, which is how a layer is emptied.
    for (size_t i = holder.ChildCount(); i-- > 0;)
        engine::DestroyImmediate(holder.Child(i));
    if (!list) return;
    LevelEditorDataManager& data = LevelEditorManager::Data();
    // Sorts the caller's own list, not a copy, so the order of the data changes too; for chip
    // parts that is the list inside m_ChipConfig. The sort is stable, so entries of equal priority
    // keep their order.
    std::stable_sort(list->begin(), list->end(), [&](const auto& a, const auto& b) {
        return data.GetDisplayPriority(priorityKey, a ? a->type.value_or("") : "") <
               data.GetDisplayPriority(priorityKey, b ? b->type.value_or("") : "");
    });
    for (const auto& entry : *list) {
        engine::GameObject* child = engine::GameObject::Create("GameObject", &holder);
        auto* rect = child->AddComponent<engine::ui::RectTransform>();
        // Anchors at opposite corners with zero offsets stretch the child over the whole
        // container.
        rect->AnchorMin({0, 0});
        rect->AnchorMax({1, 1});
        rect->OffsetMin({0, 0});
        rect->OffsetMax({0, 0});
        auto* image = child->AddComponent<engine::ui::Image>();
        // The child already exists at this point, so a null entry or one missing from the
        // catalogue leaves an image without a sprite in its place.
        if (!entry) continue;
        auto info = data.GetUIInfoConfigByName(catalogueKey, entry->type.value_or(""));
        if (!info) continue;
        // An unset property adds nothing, while a named property the entry lacks still adds its
        // name and a trailing underscore.
        auto part = [&](const std::string& property) {
            return property.empty() ? std::string() : "_" + property + "_" + ValueOf(entry->ps, property);
        };
        std::string name = info->name;
        // Here the child part precedes the main part, the reverse of the chip icon: name N with
        // size = 2 and color = red gives "N_size_2_color_red". Only blocks ask for the child part.
        if (childPart) name += part(info->childProperty);
        name += part(info->mainProperty);
        SetSprite(image, prefix + name);
        child->Name(name);
    }
}

void TerrainItem::OnBlockUpdate() {
    PlatformConfig* p = m_Config ? m_Config->p.get() : nullptr;
    // A missing platform passes a null list, so blocks left from an earlier platform are removed;
    // surfaces work the same way.
    RedrawLayer(blockContainer.get(), p ? &p->uppers : nullptr,
                LevelEditorDataManager::BLOCK_DISPLAY_PRIORITY_CONFIG,
                LevelEditorDataManager::BLOCK_INFO_CONFIG, "tex_block_", true);
}

void TerrainItem::OnSurfaceUpdate() {
    PlatformConfig* p = m_Config ? m_Config->p.get() : nullptr;
    RedrawLayer(surfaceContainer.get(), p ? &p->lowers : nullptr,
                LevelEditorDataManager::SURFACE_DISPLAY_PRIORITY_CONFIG,
                LevelEditorDataManager::SURFACE_INFO_CONFIG, "tex_surface_", false);
}

void TerrainItem::OnChipChildUpdate() {
    // These lists come from the chip's config rather than the platform, so m_ChipConfig must be up
    // to date; OnChipUpdate sets it before calling here.
    bool drawn = m_Config && m_Config->p && m_ChipConfig;
    RedrawLayer(chipChildContainer.get(), drawn ? &m_ChipConfig->attachs : nullptr,
                LevelEditorDataManager::CHIP_CHILD_DISPLAY_PRIORITY_CONFIG,
                LevelEditorDataManager::CHIP_CHILD_INFO_CONFIG, "tex_buff_", false);
}

void TerrainItem::OnChipContainerUpdate() {
    bool drawn = m_Config && m_Config->p && m_ChipConfig;
    RedrawLayer(containerContainer.get(), drawn ? &m_ChipConfig->containers : nullptr,
                LevelEditorDataManager::CHIP_CONTAINER_DISPLAY_PRIORITY_CONFIG,
                LevelEditorDataManager::CHIP_CONTAINER_INFO_CONFIG, "tex_container_", false);
}

void TerrainItem::OnGenerateLibUpdate() {
    Show(GeneratorIcon.get(), m_Config && !m_Config->gls.empty());
}

void TerrainItem::OnCoverTipUpdate() {
    // Hidden first, so a cell that has left its cover loses the tint even if no cover is found
    // below.
    Show(coverColorTip.get(), false);
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!level || !coverColorTip) return;
    for (size_t i = 0; i < level->covers.size(); ++i) {
        const auto& cover = level->covers[i];
        if (!cover || std::find(cover->coords.begin(), cover->coords.end(), coord) == cover->coords.end())
            continue;
        // The colour follows the cover's position in the list, so removing an earlier cover
        // changes the tint of later ones. Where covers overlap, the first in the list decides.
        coverColorTip->color = MatchUtils::GetColorByIndex(static_cast<int>(i));
        Show(coverColorTip.get(), true);
        return;
    }
}

// ---------------------------------------------------------------- selection and marks

void TerrainItem::Selected() {
    // This moves the cell among its siblings, so a child index must not be taken for a board
    // position.
    Owner().SetAsLastSibling();
    if (selectedIcon) selectedIcon->SetActive(true);
}

void TerrainItem::CancelSelected() {
    if (selectedIcon) selectedIcon->SetActive(false);
}

void TerrainItem::ShowSkillTargetIcon() {
    // Switches only the image component, unlike the other icons, whose whole object is switched.
    if (SkillTargetIcon) SkillTargetIcon->Enabled(true);
}

void TerrainItem::HideSkillTargetIcon() {
    if (SkillTargetIcon) SkillTargetIcon->Enabled(false);
}

void TerrainItem::OnFirstFrame() {
    if (content) content->SetAsFirstSibling();
}

// A member left out here is not seen by the visitor, so a new scene reference needs its own line.
void TerrainItem::Reflect(engine::FieldVisitor& v) {
    v.Field("selectedIcon", selectedIcon);
    v.Field("content", content);
    v.Field("coverColorTip", coverColorTip);
    v.Field("terrainIcon", terrainIcon);
    v.Field("platformIcon", platformIcon);
    v.Field("transport", transport);
    v.Field("GravityIcon", GravityIcon);
    v.Field("GeneratorIcon", GeneratorIcon);
    v.Field("TeleportIcon", TeleportIcon);
    v.Field("PuddingIcon", PuddingIcon);
    v.Field("LadybirdIcom", LadybirdIcom);
    v.Field("BanSkillIcon", BanSkillIcon);
    v.Field("GlassWindowIcon", GlassWindowIcon);
    v.Field("BanPropGeneOnLeveStartIcon", BanPropGeneOnLeveStartIcon);
    v.Field("ChipIcon", ChipIcon);
    v.Field("SkillTargetIcon", SkillTargetIcon);
    v.Field("StepNumberText", StepNumberText);
    v.Field("surfaceContainer", surfaceContainer);
    v.Field("chipChildContainer", chipChildContainer);
    v.Field("blockContainer", blockContainer);
    v.Field("containerContainer", containerContainer);
}
