/*
 * Places and dresses one separator from its config. Init looks up the template, takes its sprite
 * and native size, and then sets position and rotation from the config. Position and rotation are
 * set even when the template is missing, but nothing happens without an image.
 */
#include "leveleditor/board/SeparatorItem.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "leveleditor/board/CellRect.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/LevelEditorContentManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

void SeparatorItem::Init(const SeparatorConfig& config, size_t index) {
    engine::ui::Image* img = image.get();
    if (!img) return;
    auto separator = LevelEditor::LevelEditorManager::Data().GetSeparatorObjectConfigById(config.id);
    if (!separator) {
        img->sprite = nullptr;
        engine::log::Warning("separator " + std::to_string(index) + ": no template " +
                             std::to_string(config.id));
    } else {
        img->sprite = LevelEditor::LevelEditorContentManager::GetSprite(separator->resource.value_or(""));
        if (img->sprite) img->SetNativeSize();
    }
    const float s = CellRect::CellSize();
    // The midpoint of the two cells, moved half a cell to their centres. For (2,3) and (3,3) with
    // cell size s, x is 5s/2 + s/2 = 3s, the shared edge, and y is 3.5s.
    const Coord a = config.adjoinCoord[0], b = config.adjoinCoord[1];
    if (auto* rect = engine::ui::RectTransform::Of(Owner()))
        rect->AnchoredPosition(
            {s * static_cast<float>(a.x + b.x) / 2 + s / 2, s * static_cast<float>(a.y + b.y) / 2 + s / 2});
    GetTransform().LocalEulerAngles({0, 0, static_cast<float>(config.rotation)});
}

void SeparatorItem::Reflect(engine::FieldVisitor& v) {
    v.Field("image", image);
}
