// The generate library list of the terrain settings panel (see TerrainSettingManager.h).
#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/text/Format.h"
#include "engine/ui/RectTransform.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/TerrainGenerateLibItem.h"
#include "leveleditor/panels/TerrainSettingManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

namespace LevelEditor {

namespace {

// Row n is placed at y = -25 - 40 x n, so row 2 sits at -105, and three ids give a list height of
// 40 x 3 + 10 = 130.
constexpr float kRowStep = 40;
constexpr float kFirstRow = 25;
constexpr float kListExtra = 10;

}  // namespace

std::shared_ptr<GenerateLibConfig> TerrainSettingManager::GetGenerateLibConfig(int id) const {
    LevelConfig* level = LevelEditorManager::Data().currentLevel.get();
    if (!level) return nullptr;
    for (const auto& lib : level->gls)
        if (lib && lib->id == id) return lib;
    return nullptr;
}

// Offers are keyed by the id as text, because the picker hands back a string;
// OnGenerateLibSelectedHandle turns it into a number again.
void TerrainSettingManager::AddGenerateLib() {
    PropMap offers;
    if (LevelConfig* level = LevelEditorManager::Data().currentLevel.get())
        for (const auto& lib : level->gls)
            if (lib) offers.TryAdd(std::to_string(lib->id), lib->name.value_or(""));
    OpenPicker(offers, [](TerrainSettingManager& panel, const std::string& key) {
        panel.OnGenerateLibSelectedHandle(key);
    });
}

// Shared by all edits of the list: the function runs on each selected cell that has a record, the
// cell is updated whether or not its list changed, and the rows are rebuilt once at the end.
void TerrainSettingManager::EditGenerateLibs(const std::function<void(std::vector<int32_t>&)>& edit) {
    ForEachSelected([&](TerrainItem& cell) {
        if (!cell.config()) return;
        edit(cell.config()->gls);
        cell.OnGenerateLibUpdate();
    });
    RefreshGenerateLib();
}

void TerrainSettingManager::OnGenerateLibSelectedHandle(const std::string& key) {
    std::optional<int32_t> id = engine::text::TryParseInt32(key);
    if (!id) return;
    // The id is appended only where it is absent, so a mixed selection ends with it in every cell
    // that has a record, though perhaps at different places.
    EditGenerateLibs([id = *id](std::vector<int32_t>& gls) {
        if (std::find(gls.begin(), gls.end(), id) == gls.end()) gls.push_back(id);
    });
}

void TerrainSettingManager::ClearGenerateLib() {
    EditGenerateLibs([](std::vector<int32_t>& gls) { gls.clear(); });
}

void TerrainSettingManager::RemoveGenerateLib(int id) {
    // Every copy goes: a list read from a file may hold an id twice.
    EditGenerateLibs([id](std::vector<int32_t>& gls) { std::erase(gls, id); });
}

// Each cell moves the id within its own order: for id 7, [3, 7, 9] becomes [7, 3, 9]. An id that
// is absent or already first stays as it is, with no wrap to the end.
void TerrainSettingManager::UpMoveGenerateLib(int id) {
    EditGenerateLibs([id](std::vector<int32_t>& gls) {
        auto at = std::find(gls.begin(), gls.end(), id);
        if (at != gls.end() && at != gls.begin()) std::iter_swap(at, at - 1);
    });
}

void TerrainSettingManager::DownMoveGenerateLib(int id) {
    EditGenerateLibs([id](std::vector<int32_t>& gls) {
        auto at = std::find(gls.begin(), gls.end(), id);
        // The test for an absent id comes first, as at + 1 must not be formed from the end
        // iterator.
        if (at != gls.end() && at + 1 != gls.end()) std::iter_swap(at, at + 1);
    });
}

void TerrainSettingManager::RefreshGenerateLib() {
    for (const auto& row : m_TerrainGenerateLibItems)
        if (row) DropRow(row->Owner());
    m_TerrainGenerateLibItems.clear();
    const TerrainConfig* shown = nullptr;
    for (const auto& cell : SelectedTerrainItems()) {
        const TerrainConfig* record = cell ? cell->config().get() : nullptr;
        // The shortest list is shown, the first one on a tie.
        if (record && (!shown || record->gls.size() < shown->gls.size())) shown = record;
    }
    if (!shown) return;
    const std::vector<int32_t> ids = shown->gls;
    engine::ui::RectTransform* container = terrainGenerateLibContainer.get();
    if (container) {
        container->AnchoredPosition({0, 0});
        container->SizeDelta(
            {container->SizeDelta().x, kRowStep * static_cast<float>(ids.size()) + kListExtra});
    }
    engine::GameObject* original = terrainGenerateLibItemObject.get();
    if (!container || !original) return;
    for (int32_t id : ids) {
        std::shared_ptr<GenerateLibConfig> lib = GetGenerateLibConfig(id);
        if (!lib) continue;
        // Counted from the rows made, not from the ids: if the second of three ids is unknown in
        // the level, the third becomes row 1 at y = -65 and leaves no gap.
        const int n = static_cast<int>(m_TerrainGenerateLibItems.size());
        engine::GameObject* clone = engine::Instantiate(*original, &container->Owner());
        clone->Name(original->Name() + "_" + std::to_string(n));
        clone->SetActive(true);
        if (auto* rect = engine::ui::RectTransform::Of(*clone))
            rect->AnchoredPosition({0, -kFirstRow - kRowStep * static_cast<float>(n)});
        auto* row = clone->GetComponent<TerrainGenerateLibItem>();
        if (!row) {
            engine::log::Error("item is null");
            // Destroyed at once, as it is not in the item list and the next refresh would not find
            // it there to drop it.
            engine::DestroyImmediate(clone);
            continue;
        }
        row->Init(lib);
        m_TerrainGenerateLibItems.push_back(engine::Ref<TerrainGenerateLibItem>(row));
    }
}

}  // namespace LevelEditor
