/*
 * Shows one placed boss by joining two records: the placement supplies the cells, the current
 * level's boss library the type that picks the sprite. The library entry is looked up first, so a
 * placement lacking both entry and cells reports only the missing entry.
 */
#include "leveleditor/board/BossChessBoardItem.h"

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "leveleditor/board/CellRect.h"
#include "leveleditor/data/LevelEditorDataManager.h"
#include "leveleditor/panels/LevelEditorContentManager.h"
#include "leveleditor/scene/LevelEditorManager.h"

void BossChessBoardItem::Init(const BossObjectConfig& config, size_t index) {
    engine::ui::Image* img = image.get();
    if (!img) return;
    const LevelConfig* level = LevelEditor::LevelEditorManager::Data().currentLevel.get();
    const BossLibObjectConfig* entry = nullptr;
    // The loop runs on after a match, so with duplicate ids the later entry wins. With no level or
    // no boss info, entry stays null and takes the error path below.
    if (level && level->bossInfoConfig)
        for (const auto& lib : level->bossInfoConfig->bossLib)
            if (lib && lib->id == config.libId) entry = lib.get();
    if (!entry) {
        img->sprite = nullptr;
        img->Owner().SetActive(false);
        engine::log::Error("No find Id in bosslib:" + std::to_string(config.libId));
        return;
    }
    CellRect cells;
    if (!CellRect::Of(config.coords, cells)) {
        img->Owner().SetActive(false);
        engine::log::Warning("boss " + std::to_string(index) + ": no cells");
        return;
    }
    // An entry without a type asks for the bare name "tex_boss_".
    img->sprite = LevelEditor::LevelEditorContentManager::GetSprite("tex_boss_" + entry->type.value_or(""));
    const float a = CellRect::CellSize();
    if (auto* rect = engine::ui::RectTransform::Of(img->Owner())) rect->SizeDelta(cells.Size(a));
    if (auto* rect = engine::ui::RectTransform::Of(Owner())) rect->AnchoredPosition(cells.Centre(a));
}

void BossChessBoardItem::Reflect(engine::FieldVisitor& v) {
    v.Field("image", image);
}
