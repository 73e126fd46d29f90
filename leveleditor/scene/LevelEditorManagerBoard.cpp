// The board half of LevelEditor::LevelEditorManager: the grid of cell views and the records attached to them,
// the rail drawing of railway cells, and the four overlay layers.
#include <algorithm>
#include <set>
#include <unordered_set>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "leveleditor/MatchUtils.h"
#include "leveleditor/board/BigBlockItem.h"
#include "leveleditor/board/BossChessBoardItem.h"
#include "leveleditor/board/CoverItem.h"
#include "leveleditor/board/EditorSprites.h"
#include "leveleditor/board/RailwayTransportSetting.h"
#include "leveleditor/board/SeparatorItem.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {
namespace {

// Every name built by RailSpriteName starts with this prefix. The result is both loaded as a
// sprite and stored in the record's tex, so a change here also changes level data.
constexpr const char* kRailPrefix = "tex_terrain_railway_";

// Returning std::string lets callers join the name to kRailPrefix, a plain char pointer, with +.
std::string SideText(int side) {
    return SideName(static_cast<Side>(side));
}

// Switches the whole object that holds the image, not just the graphic, and accepts null so
// callers need not check for an icon that was not assigned.
void Show(engine::ui::Image* image, bool shown) {
    if (image) image->Owner().SetActive(shown);
}

}  // namespace

// The size is in board units: with ItemSize 96 a level of 9 by 8 cells gives 864 by 768. Without a
// level or container the old size stays.
void LevelEditorManager::SizeContainer(engine::ui::RectTransform* container) const {
    const LevelConfig* level = Data().currentLevel.get();
    if (container && level) container->SizeDelta({level->w * ItemSize, level->h * ItemSize});
}

// ---------------------------------------------------------------- the grid

TerrainItem* LevelEditorManager::CreateTerrainItem(Coord c) {
    // Returns null when the template or container is not set, or when no usable clone can be made.
    // RefreshTerrain then leaves that cell without a view.
    if (!ItemObject || !terrainItemContainer) return nullptr;
    engine::GameObject* clone = engine::Instantiate(*ItemObject, &terrainItemContainer->Owner());
    if (!clone) return nullptr;
    clone->Name("Terrain_" + std::to_string(c.x) + "x" + std::to_string(c.y));
    TerrainItem* view = clone->GetComponent<TerrainItem>();
    if (!view) {
        // A clone without a TerrainItem could not be tracked in m_TerrainOrder and so would never
        // be cleared by RefreshTerrain; it is removed at once.
        engine::DestroyImmediate(clone);
        return nullptr;
    }
    // The offset moves the position from the cell's corner to its middle: with size 96 and offset
    // 48, cell (2, 1) is placed at (240, 144).
    if (engine::ui::RectTransform* rect = engine::ui::RectTransform::Of(*clone))
        rect->AnchoredPosition3D({c.x * ItemSize + m_ItemOffset, c.y * ItemSize + m_ItemOffset, 0});
    view->coord = c;
    clone->SetActive(true);
    return view;
}

// Null means there is no view at c, which is how RefreshTerrain recognises records outside the
// grid and RailwayAt handles neighbours past the edge.
TerrainItem* LevelEditorManager::GetTerrainItemByCoord(Coord c) const {
    auto it = m_TerrainItems.find(c);
    return it == m_TerrainItems.end() ? nullptr : it->second.get();
}

// Rebuilds the grid from the current level and cleans the level's record lists on the way. The
// selection is emptied first because it refers to views that are about to be destroyed. Without a
// level the board ends up empty.
void LevelEditorManager::RefreshTerrain() {
    m_SelectedTerrains.clear();
    m_CurrentSeletedTarget = nullptr;
    SizeContainer(terrainItemContainer.get());
    for (const auto& view : m_TerrainOrder)
        if (view) engine::DestroyImmediate(&view->Owner());
    m_TerrainItems.clear();
    m_TerrainOrder.clear();
    LevelConfig* level = Data().currentLevel.get();
    if (!level) return;

    // The record of each cell, ground records first: a second record for a cell that already has one is
    // dropped with a warning (the first wins), so the level never holds two records for one cell.
    std::unordered_map<Coord, std::shared_ptr<TerrainConfig>> records;
    // Holds the addresses of records to erase. Null entries put a null pointer in the set, which
    // prune relies on to remove them.
    std::unordered_set<const void*> dropped;
    auto collect = [&](const auto& list) {
        for (const auto& record : list) {
            if (!record) {
                dropped.insert(record.get());
            } else if (!records.emplace(record->c, record).second) {
                engine::log::Warning("cell " + record->c.ToString() + ": duplicate record dropped");
                dropped.insert(record.get());
            }
        }
    };
    // This order decides who wins: if cell (3, 2) has both a ground and a railway record, the
    // ground one is already in the map when the railway one arrives, so the railway one is
    // dropped.
    collect(level->gts);
    collect(level->rts);

    // Each view gets its record as soon as it is made: drawing a cell right after its creation keeps the
    // engine's hook lists in creation order, where drawing every cell after all were made would insert each
    // cell's shown parts behind the later cells' (a cost that grows with the square of the cell count).
    for (int x = 0; x < level->w; ++x)
        for (int y = 0; y < level->h; ++y)
            if (TerrainItem* view = CreateTerrainItem({x, y})) {
                // The map serves lookups by coordinate; m_TerrainOrder gives the other passes a
                // fixed order, x outermost and y innermost. Both must hold the same views.
                m_TerrainItems[{x, y}] = view;
                m_TerrainOrder.emplace_back(view);
                if (auto it = records.find({x, y}); it != records.end()) {
                    view->config(it->second);
                    view->isActive(true);
                }
            }
    // Records outside the grid are dropped.
    auto prune = [&](auto& list) {
        // The set is tested before r->c is read, so a null entry is erased without being
        // dereferenced. The erasing works on the level's own list, not on a copy.
        std::erase_if(
            list, [&](const auto& r) { return dropped.contains(r.get()) || !GetTerrainItemByCoord(r->c); });
    };
    prune(level->gts);
    if (level->rts.empty()) return;
    prune(level->rts);
    // These passes look at neighbouring cells and jump sources, so they can only run once every
    // view exists and has its record.
    RefreshRailway();
    RefreshPlatform();
    RefreshTeleport();
}

// ---------------------------------------------------------------- railway cells

std::string LevelEditorManager::RailSpriteName(int d, std::optional<int> landingSource,
                                               const RailNeighbours& n) {
    // With a landing source the neighbours are ignored and the name comes from the two directions
    // alone. Otherwise the neighbours decide, and a cell that nothing feeds gets the plain name of
    // its own direction.
    const int mirror = MatchUtils::Mirrior(d);
    if (landingSource) {
        const int s = *landingSource;
        if (s == mirror || s == d) return kRailPrefix + SideText(d);
        // The source's side goes before the underscore when s is 1 or 2 and after it otherwise, so
        // the order of the two parts depends on s and not on d.
        if (s == 1 || s == 2) return kRailPrefix + SideText(s) + "_" + SideText(mirror);
        return kRailPrefix + SideText(mirror) + "_" + SideText(s);
    }
    std::string tex;
    // A later match overwrites an earlier one, so the order of the calls is a priority. Each
    // direction tests the neighbour running the same way as d last, so a straight feed beats a
    // bend.
    auto test = [&tex](const std::optional<int>& neighbour, int dir, const char* name) {
        if (neighbour && *neighbour == dir) tex = name;
    };
    // Each test asks whether that neighbour runs into this cell: 1 goes up, 2 down, 3 right and 4
    // left. For d = 1 with right = 4 and below = 1, tex first becomes Bottom_Left and then Top,
    // which is the result.
    switch (d) {
        case 1:
            test(n.right, 4, "Bottom_Left");
            test(n.left, 3, "Bottom_Right");
            test(n.below, 1, "Top");
            break;
        case 2:
            test(n.right, 4, "Top_Left");
            test(n.left, 3, "Top_Right");
            test(n.above, 2, "Bottom");
            break;
        case 3:
            test(n.above, 2, "Bottom_Left");
            test(n.below, 1, "Top_Left");
            test(n.left, 3, "Right");
            break;
        case 4:
            test(n.above, 2, "Bottom_Right");
            test(n.below, 1, "Top_Right");
            test(n.right, 4, "Left");
            break;
        default:
            break;
    }
    return kRailPrefix + (tex.empty() ? SideText(d) : tex);
}

namespace {

// The railway record of the active cell view at c, or null (outside the board, inactive, ground).
RailwayTerrainConfig* RailwayAt(const LevelEditorManager& manager, Coord c) {
    TerrainItem* view = manager.GetTerrainItemByCoord(c);
    return view && view->isActive() ? view->railway() : nullptr;
}

}  // namespace

// Works out the sprite of each railway cell from its own direction, its jump source and its four
// neighbours. One changed cell can alter the drawing of others, so the pass covers the whole
// board.
void LevelEditorManager::RefreshRailway() {
    for (const auto& ref : m_TerrainOrder) {
        TerrainItem* view = ref.get();
        if (!view) continue;
        RailwayTerrainConfig* rail = view->railway();
        if (!rail) {
            Show(view->terrainIcon.get(), false);
            continue;
        }
        const int d = rail->dir;
        // RailSpriteName needs a real direction; a cell with direction 0 keeps the tex and icon it
        // has.
        if (d == 0) continue;
        rail->tex = "";
        std::optional<int> landing;
        // A jump source counts only when its coordinate is not negative. If it names a cell
        // without an active railway record, landing stays empty and the cell is drawn from its
        // neighbours.
        if (rail->rts.GreaterEqualsThanZero()) {
            if (RailwayTerrainConfig* source = RailwayAt(*this, rail->rts))
                landing = source->dir;
            else
                engine::log::Warning("cell " + rail->c.ToString() + ": rail jump source " +
                                     rail->rts.ToString() + " is not a railway cell");
        }
        auto counting = [this](Coord c) -> std::optional<int> {
            RailwayTerrainConfig* r = RailwayAt(*this, c);
            // A neighbour that jumps continues at its target rt instead of in the cell beside it,
            // so it must not bend this cell's rail.
            if (!r || r->rt.GreaterEqualsThanZero()) return std::nullopt;
            return r->dir;
        };
        const Coord c = view->coord;
        // The values are given by position and must follow the member order of RailNeighbours:
        // above, below, right, left. Y grows upwards, so above is y + 1.
        RailNeighbours n{counting(c + Coord{0, 1}), counting(c + Coord{0, -1}), counting(c + Coord{1, 0}),
                         counting(c + Coord{-1, 0})};
        rail->tex = RailSpriteName(d, landing, n);
        if (engine::ui::Image* icon = view->terrainIcon.get()) {
            icon->Owner().SetActive(true);
            icon->sprite = EditorSprites::Load(*rail->tex);
        }
    }
}

void LevelEditorManager::RefreshPlatform() {
    for (const auto& view : m_TerrainOrder) {
        if (!view) continue;
        RailwayTerrainConfig* rail = view->railway();
        // Cells without a railway record are visited too, so their platform icon is switched off.
        Show(view->platformIcon.get(), rail && rail->p);
    }
}

void LevelEditorManager::RefreshTeleport() {
    const auto& colours = Data().colorDic;
    std::set<std::string> warned;
    // Unknown names fall back to white. The set makes each missing name warn once per refresh
    // however many cells use it, and a missing or empty name gives no warning.
    auto colour = [&](const std::optional<std::string>& name) {
        const std::string key = name.value_or("");
        if (const engine::Color* c = colours.Find(key)) return *c;
        if (!key.empty() && warned.insert(key).second)
            engine::log::Warning("rail jump colour " + key + " not found");
        return engine::Color::White();
    };
    for (const auto& ref : m_TerrainOrder) {
        TerrainItem* view = ref.get();
        if (!view) continue;
        RailwayTerrainConfig* rail = view->railway();
        RailwayTransportSetting* arrows = view->transport.get();
        if (!arrows) continue;
        if (!rail) {
            arrows->Owner().SetActive(false);
            continue;
        }
        arrows->Owner().SetActive(true);
        // A cell can start a jump, be the landing of one, or both, so the arrows are cleared
        // before either of the two independent settings below is made.
        arrows->Reset();
        if (rail->rt.GreaterEqualsThanZero()) arrows->SetTransport(rail->dir, colour(rail->tc));
        if (rail->rts.GreaterEqualsThanZero())
            if (RailwayTerrainConfig* source = RailwayAt(*this, rail->rts)) {
                const int s = source->dir;
                // The landing arrow takes the reverse of the source's direction unless that is
                // this cell's own direction; then it takes the source's. It therefore stays apart
                // from the start arrow, which uses rail->dir.
                arrows->SetTransport(rail->dir == MatchUtils::Mirrior(s) ? s : MatchUtils::Mirrior(s),
                                     colour(rail->tsc));
            }
    }
}

// Redraws the railway parts on the existing views, so unlike RefreshTerrain it keeps the selection
// and the records.
void LevelEditorManager::RefreshRailwayTerrain() {
    RefreshRailway();
    RefreshPlatform();
    RefreshTeleport();
}

// ---------------------------------------------------------------- overlay layers

void LevelEditorManager::RebuildLayer(engine::ui::RectTransform* container, engine::GameObject* original,
                                      std::vector<engine::Ref<engine::GameObject>>& views, size_t count,
                                      const std::function<void(engine::GameObject&, size_t)>& init) {
    // The old views go before the container and template are checked, so a layer with either one
    // unset ends up empty, not stale.
    SizeContainer(container);
    for (const auto& view : views)
        if (view) engine::DestroyImmediate(view.get());
    views.clear();
    if (!container || !original) return;
    for (size_t i = 0; i < count; ++i) {
        engine::GameObject* clone = engine::Instantiate(*original, &container->Owner());
        if (!clone) continue;
        clone->SetActive(true);
        // init gets the record's index i. A failed clone is skipped without an entry, so a view's
        // position in views equals i only while all clones succeed.
        init(*clone, i);
        views.emplace_back(clone);
    }
}

void LevelEditorManager::RefreshBigBlock() {
    LevelConfig* level = Data().currentLevel.get();
    if (!level) return;
    RebuildLayer(bigBlockContainer.get(), bigBlockObject.get(), m_BigBlockItems, level->bigBlocks.size(),
                 [level](engine::GameObject& view, size_t i) {
                     // A null record still gets a view but no Init, which keeps later views lined
                     // up with their records. The captured level pointer is used only during this
                     // call.
                     if (auto* item = view.GetComponent<BigBlockItem>(); item && level->bigBlocks[i])
                         item->Init(*level->bigBlocks[i], i);
                 });
}

void LevelEditorManager::RefreshCover() {
    LevelConfig* level = Data().currentLevel.get();
    if (!level) return;
    RebuildLayer(coverItemContainer.get(), coverObject.get(), m_CoverItems, level->covers.size(),
                 [level](engine::GameObject& view, size_t i) {
                     if (auto* item = view.GetComponent<CoverItem>(); item && level->covers[i])
                         item->Init(*level->covers[i], i);
                 });
    // Runs after the cover views are rebuilt, and also when the level has no covers, so that the
    // cells hear of the last one being removed.
    for (const auto& view : m_TerrainOrder)
        if (view) view->OnCoverTipUpdate();
}

void LevelEditorManager::RefreshSeparator() {
    LevelConfig* level = Data().currentLevel.get();
    if (!level) return;
    RebuildLayer(separatorItemContainer.get(), separatorObject.get(), m_SeparatorItems,
                 level->separators.size(), [level](engine::GameObject& view, size_t i) {
                     if (auto* item = view.GetComponent<SeparatorItem>(); item && level->separators[i])
                         item->Init(*level->separators[i], i);
                 });
}

void LevelEditorManager::RefreshBoss() {
    LevelConfig* level = Data().currentLevel.get();
    if (!level || !level->bossInfoConfig) return;
    const auto& bosses = level->bossInfoConfig->bossList;
    RebuildLayer(bossItemContainer.get(), bossChessBoardObject.get(), m_BossItems, bosses.size(),
                 [&bosses](engine::GameObject& view, size_t i) {
                     // The index passed to Init is the position in bossList.
                     if (auto* item = view.GetComponent<BossChessBoardItem>(); item && bosses[i])
                         item->Init(*bosses[i], i);
                 });
}

}  // namespace LevelEditor
