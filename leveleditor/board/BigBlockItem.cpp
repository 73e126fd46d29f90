/*
 * Sizes and places one block's overlay from its cells: CellRect gives the rectangle, the content
 * manager the sprite. Without cells there is no rectangle, so Init stops before touching sprite or
 * layout.
 */
#include "leveleditor/board/BigBlockItem.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "leveleditor/board/CellRect.h"
#include "leveleditor/panels/LevelEditorContentManager.h"

void BigBlockItem::Init(const BigBlockConfig& config, size_t index) {
    engine::ui::Image* img = image.get();
    if (!img) return;
    CellRect cells;
    if (!CellRect::Of(config.coords, cells)) {
        img->Owner().SetActive(false);
        engine::log::Warning("big block " + std::to_string(index) + ": no cells");
        return;
    }
    const std::string type = config.type.value_or("");
    // Without a "#", find gives npos and substr keeps the whole type; "a#2" gives "a".
    img->sprite =
        LevelEditor::LevelEditorContentManager::GetSprite("tex_big_block_" + type.substr(0, type.find('#')));
    const float a = CellRect::CellSize();
    if (auto* rect = engine::ui::RectTransform::Of(img->Owner())) rect->SizeDelta(cells.Size(a));
    // The size goes to the image's object, the position to this component's own.
    if (auto* rect = engine::ui::RectTransform::Of(Owner())) rect->AnchoredPosition(cells.Centre(a));
}

void BigBlockItem::Reflect(engine::FieldVisitor& v) {
    v.Field("image", image);
}
