// The block and surface lists of the terrain settings panel (see TerrainSettingManager.h).
#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/PropertyItem.h"
#include "leveleditor/panels/PropertyList.h"
#include "leveleditor/panels/TerrainSettingManager.h"
#include "leveleditor/panels/TypeItem.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

namespace {

constexpr float kRowStep = 40;
constexpr float kRowInset = 5;
constexpr float kListExtra = 10;
constexpr float kBigBlockRowHeight = kRowStep + kListExtra;

PlatformConfig* PlatformOf(const engine::Ref<TerrainItem>& cell) {
    TerrainConfig* record = cell ? cell->config().get() : nullptr;
    return record ? record->p.get() : nullptr;
}

// A record of the entry's type with its properties' defaults, in the entry's order.
std::shared_ptr<CustomDataConfig> NewRecord(const UIInfoConfig& entry) {
    auto record = std::make_shared<CustomDataConfig>();
    record->type = entry.name;
    for (const auto& [name, property] : entry.properties)
        if (property) record->ps.Set(property->name, property->defaultValue);
    return record;
}

// Scrolls the container back to its origin and gives it that height (its width kept).
void ResetContainer(engine::ui::RectTransform* container, float height) {
    if (!container) return;
    container->AnchoredPosition({0, 0});
    container->SizeDelta({container->SizeDelta().x, height});
}

template <class Row>
void DestroyRows(std::vector<engine::Ref<Row>>& rows) {
    for (const auto& row : rows)
        if (row) TerrainSettingManager::DropRow(row->Owner());
    rows.clear();
}

// A clone of the template in the container at (5, -5 - 40 x position), named after the template and the
// position.
engine::GameObject* PlaceClone(engine::GameObject* original, engine::ui::RectTransform* container,
                               int position) {
    if (!original || !container) return nullptr;
    engine::GameObject* clone = engine::Instantiate(*original, &container->Owner());
    clone->Name(original->Name() + "_" + std::to_string(position));
    clone->SetActive(true);
    if (auto* rect = engine::ui::RectTransform::Of(*clone))
        rect->AnchoredPosition({kRowInset, -kRowInset - kRowStep * static_cast<float>(position)});
    return clone;
}

bool Holds(const std::vector<Coord>& coords, Coord c) {
    return std::find(coords.begin(), coords.end(), c) != coords.end();
}

// The first record of that type in the list, or none.
std::shared_ptr<CustomDataConfig>* FirstOfType(std::vector<std::shared_ptr<CustomDataConfig>>& list,
                                               const std::string& type) {
    for (auto& record : list)
        if (record && record->type.value_or("") == type) return &record;
    return nullptr;
}

const char* KeyOf(bool blocks) {
    return blocks ? LevelEditorDataManager::BLOCK_INFO_CONFIG : LevelEditorDataManager::SURFACE_INFO_CONFIG;
}

}  // namespace

// ---------------------------------------------------------------- offers and additions

void TerrainSettingManager::AddBlock() {
    // This sorts the selection itself, not a copy: by y, then by x within a row. The rectangle
    // test below compares cell n with the n-th place of a grid, so it only works in this order.
    Selection& cells = SelectedTerrainItems();
    std::stable_sort(cells.begin(), cells.end(),
                     [](const engine::Ref<TerrainItem>& a, const engine::Ref<TerrainItem>& b) {
                         const Coord ca = a ? a->coord : Coord{};
                         const Coord cb = b ? b->coord : Coord{};
                         return ca.y != cb.y ? ca.y < cb.y : ca.x < cb.x;
                     });
    int columns = 1, rows = 1;
    bool rectangle = false;
    if (!cells.empty() && cells[0]) {
        int minX = cells[0]->coord.x, maxX = minX, minY = cells[0]->coord.y, maxY = minY;
        for (const auto& cell : cells) {
            if (!cell) return;
            minX = std::min(minX, cell->coord.x);
            maxX = std::max(maxX, cell->coord.x);
            minY = std::min(minY, cell->coord.y);
            maxY = std::max(maxY, cell->coord.y);
        }
        columns = maxX - minX + 1;
        rows = maxY - minY + 1;
        // The count must fill the bounding box: cells (4,7), (5,7), (4,8) and (5,8) give columns =
        // 2, rows = 2 and 4 = 2 x 2. The product is taken in 64 bits, as wide spans could overflow
        // an int.
        rectangle = static_cast<int64_t>(cells.size()) == static_cast<int64_t>(columns) * rows;
        // A repeated coordinate could make up the count and hide a gap, so each cell is checked in
        // turn. For n = 3 in that example the expected place is (4 + 3 % 2, 7 + 3 / 2) = (5,8).
        for (size_t n = 0; rectangle && n < cells.size(); ++n) {
            const int i = static_cast<int>(n);
            rectangle = cells[n]->coord == Coord{minX + i % columns, minY + i / columns};
        }
    }
    const bool big = rectangle && cells.size() > 1;
    PropMap offers;
    for (const auto& entry : LevelEditorManager::Data().blockInfos) {
        if (!entry) continue;
        const SizeConfig& size = entry->sizeConfig;
        // Single-cell entries fit any selection. A larger one has to match the box in both
        // directions, so a 2 x 3 entry is not offered for a selection 3 wide and 2 high.
        if ((size.x == 1 && size.y == 1) || (big && size.x == columns && size.y == rows))
            offers.TryAdd(entry->name, entry->displayName);
    }
    OpenPicker(offers, [](TerrainSettingManager& panel, const std::string& name) {
        panel.OnAddBlockSelectedHandle(name);
    });
}

// Stores the picked entry in one of two places. A 1 x 1 block goes into the upper list of each
// selected cell that has a platform, while a larger one becomes a single record in the level that
// lists the coordinates it covers. An unknown name changes nothing.
void TerrainSettingManager::OnAddBlockSelectedHandle(const std::string& name) {
    std::shared_ptr<UIInfoConfig> entry =
        LevelEditorManager::Data().GetUIInfoConfigByName(LevelEditorDataManager::BLOCK_INFO_CONFIG, name);
    if (!entry) return;
    if (entry->sizeConfig.x == 1 && entry->sizeConfig.y == 1) {
        std::shared_ptr<CustomDataConfig> record = NewRecord(*entry);
        EditPlatformLists(true, [&](RecordList& list) {
            // Each cell gets its own copy, as a shared record would let an edit in one cell show
            // up in the others.
            list.push_back(std::make_shared<CustomDataConfig>(*record));
            return true;
        });
    } else if (LevelConfig* level = LevelEditorManager::Data().currentLevel.get()) {
        std::shared_ptr<CustomDataConfig> record = NewRecord(*entry);
        auto block = std::make_shared<BigBlockConfig>();
        block->type = record->type;
        block->ps = record->ps;
        for (const auto& cell : SelectedTerrainItems())
            if (cell) block->coords.push_back(cell->coord);
        level->bigBlocks.push_back(std::move(block));
        if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshBigBlock();
    }
    RefreshBlockList();
}

void TerrainSettingManager::AddSurface() {
    OpenPicker(LevelEditorManager::Data().surfaceTypeDic,
               [](TerrainSettingManager& panel, const std::string& name) {
                   panel.OnAddSurfaceSelectedHandle(name);
               });
}

void TerrainSettingManager::OnAddSurfaceSelectedHandle(const std::string& name) {
    std::shared_ptr<UIInfoConfig> entry =
        LevelEditorManager::Data().GetUIInfoConfigByName(LevelEditorDataManager::SURFACE_INFO_CONFIG, name);
    if (!entry) return;
    std::shared_ptr<CustomDataConfig> record = NewRecord(*entry);
    EditPlatformLists(false, [&](RecordList& list) {
        list.push_back(std::make_shared<CustomDataConfig>(*record));
        return true;
    });
    RefreshSurfaceList();
}

// ---------------------------------------------------------------- lists

std::vector<std::shared_ptr<BigBlockConfig>> TerrainSettingManager::GetSelectedBigBlocks() {
    std::vector<std::shared_ptr<BigBlockConfig>> out;
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!level) return out;
    for (const auto& cell : SelectedTerrainItems()) {
        if (!cell) continue;
        // A block is taken if it covers at least one selected cell, and only once, however many it
        // covers. The result holds shared pointers of its own, so callers may erase from the
        // level's list while walking it.
        for (const auto& block : level->bigBlocks)
            if (block && Holds(block->coords, cell->coord) &&
                std::find(out.begin(), out.end(), block) == out.end())
                out.push_back(block);
    }
    return out;
}

// The position is the row's place in the container, counting a big block's row. It is not the
// row's index, which callers set afterwards to the place in the cell's list.
TypeItem* TerrainSettingManager::AddRow(Rows& rows, engine::ui::RectTransform* container, int position,
                                        const char* key, std::shared_ptr<CustomDataConfig> record,
                                        bool blocks) {
    engine::GameObject* clone = PlaceClone(typeItem_Object.get(), container, position);
    TypeItem* row = clone ? clone->GetComponent<TypeItem>() : nullptr;
    if (!row) {
        if (clone) engine::log::Error("item is null");
        return nullptr;
    }
    engine::Ref<TerrainSettingManager> self(this);
    row->Init(
        key,
        [self, blocks](TypeItem* r) {
            if (self) self->OnTypeChanged(r, blocks);
        },
        [self, blocks](TypeItem* r) {
            if (!self) return;
            blocks ? self->OnEditBlock(r) : self->OnEditSurface(r);
        },
        [self, blocks](TypeItem* r) {
            if (!self) return;
            blocks ? self->OnRemoveBlock(r) : self->OnRemoveSurface(r);
        });
    // Has to follow Init, which loads the type names that config searches to set the dropdown.
    row->config(std::move(record));
    rows.push_back(engine::Ref<TypeItem>(row));
    return row;
}

// Rebuilds the block rows for the selection. With two or more big blocks touched, no rows are
// shown at all; with one, its row comes first and the small blocks start at position 1; with none,
// they start at 0.
void TerrainSettingManager::RefreshBlockList() {
    DestroyRows(m_BlockItems);
    std::vector<std::shared_ptr<BigBlockConfig>> big = GetSelectedBigBlocks();
    if (big.size() >= 2) {
        ClearBlockPropertyList();
        return;
    }
    int start = 0;
    if (big.size() == 1) {
        ResetContainer(blockContainer.get(), kBigBlockRowHeight);
        if (TypeItem* row = AddRow(m_BlockItems, blockContainer.get(), 0,
                                   LevelEditorDataManager::BLOCK_INFO_CONFIG, big[0], true)) {
            // A row's index counts within the cells' upper lists, where a big block has no place.
            // The dropdown is locked because a type change would act on the small block at index 0
            // instead.
            row->index = 0;
            row->SetDropdownInteractable(false);
        }
        start = 1;
    }
    AdditionShowSmallBlockList(start);
    ClearBlockPropertyList();
}

// Shows the selected cell with the fewest blocks, the first one on a tie. Each row's index is then
// in range for every other selected cell that has a platform, which matters because a type change
// is applied at that index in all of them.
void TerrainSettingManager::AdditionShowSmallBlockList(int startCount) {
    PlatformConfig* shown = nullptr;
    for (const auto& cell : SelectedTerrainItems())
        if (PlatformConfig* platform = PlatformOf(cell);
            platform && (!shown || platform->uppers.size() < shown->uppers.size()))
            shown = platform;
    if (!shown) return;
    // The records are held while rows are made: a row's binding never edits, but the list is the cell's own.
    const std::vector<std::shared_ptr<CustomDataConfig>> blocks = shown->uppers;
    // Replaces the height set for the big block alone: three small blocks take 40 x 3 = 120, or
    // 170 with the big block's 50 added.
    ResetContainer(blockContainer.get(),
                   kRowStep * static_cast<float>(blocks.size()) + (startCount > 0 ? kBigBlockRowHeight : 0));
    for (size_t k = 0; k < blocks.size(); ++k)
        if (TypeItem* row = AddRow(m_BlockItems, blockContainer.get(), startCount + static_cast<int>(k),
                                   LevelEditorDataManager::BLOCK_INFO_CONFIG, blocks[k], true))
            row->index = static_cast<int>(k);
}

// Works like the block list, with the shortest lower list as the one shown, but has no big rows,
// so position and index are the same. Two surfaces give a height of 40 x 2 + 10 = 90.
void TerrainSettingManager::RefreshSurfaceList() {
    DestroyRows(m_SurfaceItems);
    PlatformConfig* shown = nullptr;
    for (const auto& cell : SelectedTerrainItems())
        if (PlatformConfig* platform = PlatformOf(cell);
            platform && (!shown || platform->lowers.size() < shown->lowers.size()))
            shown = platform;
    if (shown) {
        const std::vector<std::shared_ptr<CustomDataConfig>> surfaces = shown->lowers;
        ResetContainer(surfaceContainer.get(), kRowStep * static_cast<float>(surfaces.size()) + kListExtra);
        for (size_t t = 0; t < surfaces.size(); ++t)
            if (TypeItem* row = AddRow(m_SurfaceItems, surfaceContainer.get(), static_cast<int>(t),
                                       LevelEditorDataManager::SURFACE_INFO_CONFIG, surfaces[t], false))
                row->index = static_cast<int>(t);
    }
    ClearSurfacePropertyList();
}

// Has to run whenever the block rows are rebuilt, as the selected item would otherwise refer to a
// dropped row. With nothing selected, OnBlockPropertyUpdate returns at once.
void TerrainSettingManager::ClearBlockPropertyList() {
    DestroyRows(m_BlockPropertyItems);
    m_SelectedBlockItem = nullptr;
}

void TerrainSettingManager::ClearSurfacePropertyList() {
    DestroyRows(m_SurfacePropertyItems);
    m_SelectedSurfaceItem = nullptr;
}

void TerrainSettingManager::RefreshPropertyList(PropertyRows& items,
                                                const std::shared_ptr<UIInfoConfig>& entry,
                                                const PropMap& values, engine::ui::RectTransform* container,
                                                const std::function<void(PropertyItem*)>& onChanged) {
    PropertyList::Refresh(
        items, entry, values, container,
        {propertyItem_EnumObject.get(), propertyItem_FloatObject.get(), propertyItem_IntObject.get()},
        onChanged);
}

// ---------------------------------------------------------------- row callbacks

void TerrainSettingManager::RedrawSelected(bool blocks) {
    ForEachSelected([blocks](TerrainItem& cell) { blocks ? cell.OnBlockUpdate() : cell.OnSurfaceUpdate(); });
}

// Marks the row as the selected one and fills the property list from its record. The property
// callbacks find their target through that selection and not through this row, so it must be set
// before they can fire.
void TerrainSettingManager::EditRow(TypeItem* row, bool blocks) {
    if (!row) return;
    engine::Ref<TypeItem>& selected = blocks ? m_SelectedBlockItem : m_SelectedSurfaceItem;
    // The old highlight goes first, so clicking the row that is already selected leaves it
    // highlighted.
    if (selected) selected->CancelHighLight();
    selected = row;
    row->HighLight();
    RedrawSelected(blocks);
    const std::shared_ptr<CustomDataConfig>& record = row->config();
    std::shared_ptr<UIInfoConfig> entry =
        record ? LevelEditorManager::Data().GetUIInfoConfigByName(KeyOf(blocks), record->type.value_or(""))
               : nullptr;
    engine::Ref<TerrainSettingManager> self(this);
    RefreshPropertyList(blocks ? m_BlockPropertyItems : m_SurfacePropertyItems, entry,
                        record ? record->ps : PropMap{},
                        blocks ? blockPropertyContainer.get() : surfacePropertyContainer.get(),
                        [self, blocks](PropertyItem* r) {
                            if (!self) return;
                            blocks ? self->OnBlockPropertyUpdate(r) : self->OnSurfacePropertyUpdate(r);
                        });
}

void TerrainSettingManager::OnEditBlock(TypeItem* row) {
    EditRow(row, true);
}

void TerrainSettingManager::OnEditSurface(TypeItem* row) {
    EditRow(row, false);
}

// TypeItem calls this after it has retyped the records in the selected cells, so what is left is
// to redraw them, rebuild the rows and reopen the one for this record.
void TerrainSettingManager::OnTypeChanged(TypeItem* row, bool blocks) {
    if (!row) return;
    // The retyped record may move when the cells re-sort their lists, so the rows are made again and the
    // one now showing it is opened.
    std::shared_ptr<CustomDataConfig> record = row->config();
    RedrawSelected(blocks);
    blocks ? RefreshBlockList() : RefreshSurfaceList();
    // The record is matched by identity, as its index may have changed and another may have the
    // same type. If the shown list does not hold it, no row is opened.
    for (const auto& r : blocks ? m_BlockItems : m_SurfaceItems)
        if (r && r->config() == record) return EditRow(r.get(), blocks);
}

// The common path for edits to small blocks and surfaces: the function gets each selected cell's
// list in turn and returns whether that cell has to be redrawn. Cells without a platform are
// skipped. The rows are not rebuilt here; callers that add or remove records do that themselves.
void TerrainSettingManager::EditPlatformLists(bool blocks, const std::function<bool(RecordList&)>& edit) {
    ForEachSelected([&](TerrainItem& cell) {
        PlatformConfig* platform = cell.config() ? cell.config()->p.get() : nullptr;
        if (!platform || !edit(blocks ? platform->uppers : platform->lowers)) return;
        blocks ? cell.OnBlockUpdate() : cell.OnSurfaceUpdate();
    });
}

// Goes by type and not by index, since the same type may stand at different places in the selected
// cells. If a cell holds two of that type, only the first takes the value; a cell with none is not
// redrawn.
void TerrainSettingManager::SetFirstOfType(const std::string& type, const std::string& key,
                                           const std::string& value, bool blocks) {
    EditPlatformLists(blocks, [&](RecordList& list) {
        std::shared_ptr<CustomDataConfig>* record = FirstOfType(list, type);
        if (record) (*record)->SetProperty(key, value);
        return record != nullptr;
    });
}

void TerrainSettingManager::RemoveFirstOfType(const std::string& type, bool blocks) {
    EditPlatformLists(blocks, [&](RecordList& list) {
        std::shared_ptr<CustomDataConfig>* record = FirstOfType(list, type);
        // The pointer leads into the vector's own storage, so its distance from the start is the
        // index: a record found at data() + 2 is erased at begin() + 2.
        if (record) list.erase(list.begin() + (record - list.data()));
        return record != nullptr;
    });
}

// Writes the value to the big blocks of the selected type that touch the selection and to the
// first small block of that type in each cell. It does not rebuild the rows, so the property rows
// stay open while values are changed.
void TerrainSettingManager::OnBlockPropertyUpdate(PropertyItem* row) {
    if (!row || !m_SelectedBlockItem || !m_SelectedBlockItem->config()) return;
    const std::string type = m_SelectedBlockItem->config()->type.value_or("");
    const std::string key = row->GetKey();
    const std::string value = row->GetValue();
    LevelEditorManager* manager = LevelEditorManager::instance.get();
    for (const auto& block : GetSelectedBigBlocks()) {
        if (block->type.value_or("") != type) continue;
        block->SetProperty(key, value);
        if (manager) manager->RefreshBigBlock();
    }
    SetFirstOfType(type, key, value, true);
}

void TerrainSettingManager::OnSurfacePropertyUpdate(PropertyItem* row) {
    if (!row || !m_SelectedSurfaceItem || !m_SelectedSurfaceItem->config()) return;
    SetFirstOfType(m_SelectedSurfaceItem->config()->type.value_or(""), row->GetKey(), row->GetValue(), false);
}

void TerrainSettingManager::OnRemoveBlock(TypeItem* row) {
    if (!row || !row->config()) return;
    const std::string type = row->config()->type.value_or("");
    if (LevelConfig* level = LevelEditorManager::Data().currentLevel.get()) {
        bool removed = false;
        // All touched big blocks of the type go, but only the first small one in each cell. The
        // big blocks are refreshed once, after the loop.
        for (const auto& block : GetSelectedBigBlocks()) {
            if (block->type.value_or("") != type) continue;
            auto at = std::find(level->bigBlocks.begin(), level->bigBlocks.end(), block);
            if (at == level->bigBlocks.end()) continue;
            level->bigBlocks.erase(at);
            removed = true;
        }
        if (removed)
            if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshBigBlock();
    }
    RemoveFirstOfType(type, true);
    RefreshBlockList();
}

void TerrainSettingManager::OnRemoveSurface(TypeItem* row) {
    if (!row || !row->config()) return;
    RemoveFirstOfType(row->config()->type.value_or(""), false);
    RefreshSurfaceList();
}

void TerrainSettingManager::ClearBlock() {
    if (LevelConfig* level = LevelEditorManager::Data().currentLevel.get()) {
        // Collected up front, because GetSelectedBigBlocks reads the level's list and must not run
        // while erase_if is moving its elements.
        std::vector<std::shared_ptr<BigBlockConfig>> touched = GetSelectedBigBlocks();
        std::erase_if(level->bigBlocks, [&](const std::shared_ptr<BigBlockConfig>& block) {
            return std::find(touched.begin(), touched.end(), block) != touched.end();
        });
        if (LevelEditorManager* manager = LevelEditorManager::instance.get()) manager->RefreshBigBlock();
    }
    // The comma expression clears the list and then returns true, so each cell with a platform is
    // redrawn, even one whose list was already empty.
    EditPlatformLists(true, [](RecordList& list) { return list.clear(), true; });
    RefreshBlockList();
}

void TerrainSettingManager::ClearSurface() {
    EditPlatformLists(false, [](RecordList& list) { return list.clear(), true; });
    RefreshSurfaceList();
}

}  // namespace LevelEditor
