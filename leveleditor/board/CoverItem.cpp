/*
 * Finds where a cover of the configured size fits completely on its listed cells, and draws it
 * over the first such place. GetAllScheme collects the candidate blocks; Init uses only the front
 * one, so the order of the coords decides which is shown.
 */
#include "leveleditor/board/CoverItem.h"

#include <set>
#include <string>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "leveleditor/board/CellRect.h"
#include "leveleditor/panels/LevelEditorContentManager.h"

std::vector<std::vector<Coord>> CoverItem::GetAllScheme(const CoverConfig& config) {
    std::set<std::string> cells;
    for (const Coord& c : config.coords)
        cells.insert(c.ToString());
    std::vector<std::vector<Coord>> schemes;
    // Each cell is tried as the block's lowest x and y corner, so results may overlap: a 2x1 cover
    // on (0,0), (1,0), (2,0) fits from the first two, but not from (2,0), as (3,0) is absent.
    for (const Coord& origin : config.coords) {
        std::vector<Coord> block;
        // A zero or negative size must start as not full, or the skipped loops would leave an
        // empty block counted as a fit.
        bool full = config.sizeX > 0 && config.sizeY > 0;
        for (int i = 0; full && i < config.sizeX; ++i)
            for (int j = 0; full && j < config.sizeY; ++j) {
                Coord c{origin.x + i, origin.y + j};
                if (!cells.contains(c.ToString())) full = false;
                block.push_back(c);
            }
        if (full) schemes.push_back(std::move(block));
    }
    return schemes;
}

void CoverItem::Init(const CoverConfig& config, size_t index) {
    engine::ui::Image* img = image.get();
    if (!img) return;
    const auto schemes = GetAllScheme(config);
    CellRect cells;
    if (schemes.empty() || !CellRect::Of(schemes.front(), cells)) {
        img->Owner().SetActive(false);
        engine::log::Warning("cover " + std::to_string(index) + ": no full " + std::to_string(config.sizeX) +
                             "x" + std::to_string(config.sizeY) + " block");
        return;
    }
    img->sprite = LevelEditor::LevelEditorContentManager::GetSprite("tex_cover_" + config.type.value_or(""));
    const float a = CellRect::CellSize();
    engine::Vec2 size = cells.Size(a);
    // The view is turned below, so an odd quarter turn needs width and height swapped beforehand:
    // a 192x96 area gets a 96x192 image, which covers it again after 90 degrees.
    if (config.rotation % 180 != 0) size = {size.y, size.x};
    if (auto* rect = engine::ui::RectTransform::Of(img->Owner())) rect->SizeDelta(size);
    if (auto* rect = engine::ui::RectTransform::Of(Owner())) rect->AnchoredPosition(cells.Centre(a));
    GetTransform().LocalEulerAngles({0, 0, static_cast<float>(config.rotation)});
}

void CoverItem::Reflect(engine::FieldVisitor& v) {
    v.Field("image", image);
}
