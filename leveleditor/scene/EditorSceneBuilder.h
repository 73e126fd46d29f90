#pragma once
// LevelEditor::EditorSceneBuilder: the editor scene made in code (its controller, top bar, board layers, cell
// and overlay templates and busy overlay), as the editor's tests and benchmarks run it: one object per scene
// setting of the controller, named after it, so paths are stable ("Editor/Board/Terrain/Terrain_1x2",
// "Editor/Top/SaveLevel", "Editor/Tips"). The board lies at the bottom-left of an overlay canvas, so a cell's
// screen point is its board point. An event system is made first, so its pointer step runs before the
// controller's frame; the editor is built under an inactive root with the controller added last, then the
// root is activated. Call Build inside a scene builder.
#include <tuple>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "leveleditor/board/BigBlockItem.h"
#include "leveleditor/board/BossChessBoardItem.h"
#include "leveleditor/board/CoverItem.h"
#include "leveleditor/board/RailwayTransportSetting.h"
#include "leveleditor/board/SeparatorItem.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/panels/LevelEditorContentManager.h"
#include "leveleditor/panels/PropertyItem.h"
#include "leveleditor/panels/TerrainGenerateLibItem.h"
#include "leveleditor/panels/TerrainSettingManager.h"
#include "leveleditor/panels/TypeItem.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"
#include "leveleditor/scene/TipsManager.h"

namespace LevelEditor {

class EditorSceneBuilder {
public:
    static constexpr float kCellSize = 96;
    static void Build();

    // The type picker ("Editor/TypeSelect" with its "container" and "closeButton"), the content manager
    // ("Editor/ContentManager") and the templates the panels clone, under "Editor/Templates": the picker's
    // choice "typeItemObject", the property rows "PropertyItem_Enum", "PropertyItem_Int" and
    // "PropertyItem_Float" (a "title" and a "dropdown" or "input"), and the type row "TypeItem" (its
    // "TypeDropdown", "EditButton" and "DeleteButton"). The dropdowns open a list the UI driver can choose
    // from.
    static void BuildPickerAndRows(engine::GameObject& editor, engine::GameObject& templates);

    // The terrain settings panel "Editor/Panels/TerrainSetting" (the side panels' area "Editor/Panels" is
    // made when missing), at the right of the board and clear of the picker: "terrainCoord" and
    // "ActiveToggle" above the editing group "ContentSetting", which holds one control a row ("terrainType",
    // "gravitySelect", the five flag toggles, "chipSelect" with "EditChip", "stepCount" with its
    // "stepCountInputField", "transportSelect" with "transportText" and "ClearTransport", "coverSelect" with
    // "ClearCover", and the sub-panels' places "railwaySetting" and "bossSetting"). Buttons show their
    // caption in a child "Text". A second column holds the block and surface lists: "AddBlock" and
    // "ClearBlock" over "blockList/blockContainer" and "blockPropertyList/blockPropertyContainer", the same
    // for surfaces; rows are clones of the templates named "<template>_<position>". Below the sub-panels,
    // "AddGenerateLib" and "ClearGenerateLib" over "generateLibList/terrainGenerateLibContainer", whose rows
    // clone the template "Editor/Templates/TerrainGenerateLibItem" (a "title", "UpButton", "DownButton" and
    // "DeleteButton").
    static void BuildTerrainSettings(engine::GameObject& editor);
};

// The scene: an event system first (so its pointer step runs before the controller's frame), then the
// editor under an inactive root; the controller is added last, then the root is activated.
inline void EditorSceneBuilder::Build() {
    using namespace engine;
    using namespace engine::ui;
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* editor = GameObject::Create("Editor", nullptr, false);
    editor->AddComponent<RectTransform>();
    editor->AddComponent<Canvas>();
    editor->AddComponent<GraphicRaycaster>();

    auto rect = [](GameObject* o, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
        auto* r = o->GetOrAddComponent<RectTransform>();
        r->AnchorMin(anchor);
        r->AnchorMax(anchor);
        r->Pivot(pivot);
        r->AnchoredPosition(pos);
        r->SizeDelta(size);
        return r;
    };
    auto child = [&](GameObject* parent, const char* name, bool active = true) {
        GameObject* o = GameObject::Create(name, parent, active);
        rect(o, {0, 0}, {0.5f, 0.5f}, {0, 0}, {kCellSize, kCellSize});
        return o;
    };
    auto image = [&](GameObject* parent, const char* name, bool active = false) {
        return child(parent, name, active)->AddComponent<Image>();
    };
    auto label = [&](GameObject* parent, const char* name) {
        GameObject* o = child(parent, name);
        return o->AddComponent<engine::ui::Text>();
    };

    // The board: five layers over one rectangle at the canvas's bottom-left.
    GameObject* board = GameObject::Create("Board", editor);
    rect(board, {0, 0}, {0, 0}, {0, 0}, {0, 0});
    auto layer = [&](const char* name) {
        GameObject* o = GameObject::Create(name, board);
        return rect(o, {0, 0}, {0, 0}, {0, 0}, {0, 0});
    };
    RectTransform* terrain = layer("Terrain");
    terrain->Owner().AddComponent<Image>()->color = Color{1, 1, 1, 0};  // the board counts as UI
    RectTransform* covers = layer("Covers");
    RectTransform* bigBlocks = layer("BigBlocks");
    RectTransform* separators = layer("Separators");
    RectTransform* bosses = layer("Bosses");

    // The top bar, clear of the board.
    GameObject* top = GameObject::Create("Top", editor);
    rect(top, {0, 1}, {0, 1}, {0, 0}, {1920, 60});
    float x = 10;
    auto place = [&](GameObject* o) { rect(o, {0, 0}, {0, 0}, {x, 10}, {90, 40}), x += 100; };
    GameObject* inputObject = GameObject::Create("LevelIndexInput", top);
    place(inputObject);
    inputObject->AddComponent<Image>();
    auto* input = inputObject->AddComponent<InputField>();
    input->textComponent = label(inputObject, "Text");
    GameObject* totalObject = GameObject::Create("TotalLevelCount", top);
    place(totalObject);
    auto* total = totalObject->AddComponent<engine::ui::Text>();
    GameObject* dropObject = GameObject::Create("drop_levelType", top);
    place(dropObject);
    dropObject->AddComponent<Image>();
    auto* dropdown = dropObject->AddComponent<Dropdown>();

    // The templates, inactive.
    GameObject* templates = GameObject::Create("Templates", editor, false);
    GameObject* cell = child(templates, "ItemObject");
    cell->AddComponent<BoxCollider2D>()->size = {kCellSize, kCellSize};
    auto* view = cell->AddComponent<TerrainItem>();
    GameObject* content = child(cell, "content", false);
    view->content = content;
    view->coverColorTip = image(content, "coverColorTip");
    view->terrainIcon = image(content, "terrainIcon");
    view->platformIcon = image(content, "platformIcon");
    GameObject* transportObject = child(content, "transport");
    auto* transport = transportObject->AddComponent<RailwayTransportSetting>();
    transport->top = image(transportObject, "top");
    transport->bottom = image(transportObject, "bottom");
    transport->left = image(transportObject, "left");
    transport->right = image(transportObject, "right");
    view->transport = transport;
    view->surfaceContainer = child(content, "surfaceContainer")->GetComponent<RectTransform>();
    view->GravityIcon = image(content, "GravityIcon", true);
    view->GeneratorIcon = image(content, "GeneratorIcon");
    view->TeleportIcon = image(content, "TeleportIcon");
    view->PuddingIcon = image(content, "PuddingIcon");
    view->LadybirdIcom = image(content, "LadybirdIcom");
    view->BanSkillIcon = image(content, "BanSkillIcon");
    view->GlassWindowIcon = image(content, "GlassWindowIcon");
    view->BanPropGeneOnLeveStartIcon = image(content, "BanPropGeneOnLeveStartIcon");
    view->blockContainer = child(content, "blockContainer")->GetComponent<RectTransform>();
    view->ChipIcon = image(content, "ChipIcon");
    view->chipChildContainer = child(content, "chipChildContainer")->GetComponent<RectTransform>();
    view->containerContainer = child(content, "containerContainer")->GetComponent<RectTransform>();
    GameObject* step = child(content, "StepNumberText", false);
    view->StepNumberText = step->AddComponent<engine::ui::Text>();
    view->SkillTargetIcon = image(cell, "SkillTargetIcon", true);
    view->SkillTargetIcon->Enabled(false);
    view->selectedIcon = child(cell, "selectedIcon", false);
    auto overlay = [&](const char* name, auto* component) {
        GameObject* o = child(templates, name);
        auto* c = o->AddComponent<std::remove_pointer_t<decltype(component)>>();
        c->image = image(o, "image", true);
        return o;
    };
    GameObject* coverObject = overlay("coverObject", static_cast<CoverItem*>(nullptr));
    GameObject* bigBlockObject = overlay("bigBlockObject", static_cast<BigBlockItem*>(nullptr));
    GameObject* separatorObject = overlay("separatorObject", static_cast<SeparatorItem*>(nullptr));
    GameObject* bossObject = overlay("bossChessBoardObject", static_cast<BossChessBoardItem*>(nullptr));

    BuildPickerAndRows(*editor, *templates);
    BuildTerrainSettings(*editor);

    // The message overlay, in front.
    GameObject* tipsObject = GameObject::Create("Tips", editor);
    rect(tipsObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200});
    auto* tips = tipsObject->AddComponent<TipsManager>();
    tips->tipsText = label(tipsObject, "tipsText");
    GameObject* close = GameObject::Create("closeBtn", tipsObject);
    rect(close, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {100, 40});
    close->AddComponent<Image>();
    tips->closeBtn = close->AddComponent<Button>();

    // The controller, last.
    auto* manager = editor->AddComponent<LevelEditorManager>();
    manager->terrainItemContainer = terrain;
    manager->coverItemContainer = covers;
    manager->bigBlockContainer = bigBlocks;
    manager->separatorItemContainer = separators;
    manager->bossItemContainer = bosses;
    manager->LevelIndexInput = input;
    manager->TotalLevelCount = total;
    manager->drop_levelType = dropdown;
    manager->ItemObject = cell;
    manager->coverObject = coverObject;
    manager->bigBlockObject = bigBlockObject;
    manager->separatorObject = separatorObject;
    manager->bossChessBoardObject = bossObject;
    using M = LevelEditorManager;
    for (auto [name, op] :
         std::vector<std::pair<const char*, void (M::*)()>>{{"NewLevel", &M::NewLevel},
                                                            {"SaveLevel", &M::SaveLevel},
                                                            {"DeleteLevel", &M::DeleteLevel},
                                                            {"RunLevel", &M::RunLevel},
                                                            {"FirstLevel", &M::FirstLevel},
                                                            {"LastLevel", &M::LastLevel},
                                                            {"PrevLevel", &M::PrevLevel},
                                                            {"NextLevel", &M::NextLevel}}) {
        GameObject* b = GameObject::Create(name, top);
        place(b);
        b->AddComponent<Image>();
        b->AddComponent<Button>()->onClick.AddListener([manager = Ref<M>(manager), op = op] {
            if (manager) (manager.get()->*op)();
        });
    }
    editor->SetActive(true);
}

inline void EditorSceneBuilder::BuildPickerAndRows(engine::GameObject& editor,
                                                   engine::GameObject& templates) {
    using namespace engine;
    using namespace engine::ui;
    auto box = [](GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos,
                  Vec2 size, bool active = true) {
        GameObject* o = GameObject::Create(name, parent, active);
        auto* r = o->AddComponent<RectTransform>();
        r->AnchorMin(anchorMin);
        r->AnchorMax(anchorMax);
        r->Pivot(pivot);
        r->AnchoredPosition(pos);
        r->SizeDelta(size);
        return o;
    };
    auto stretch = [&](GameObject* parent, const char* name) {
        return box(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    };
    auto label = [&](GameObject* parent, const char* name) {
        auto* text = stretch(parent, name)->AddComponent<engine::ui::Text>();
        text->raycastTarget = false;
        return text;
    };
    auto button = [&](GameObject* parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
        GameObject* o = box(parent, name, anchor, anchor, pivot, pos, size);
        o->AddComponent<Image>();
        label(o, "Text");
        return o->AddComponent<Button>();
    };
    // A row's part at the left of the row: `x` pixels in, `width` wide.
    auto part = [&](GameObject* row, const char* name, float x, float width) {
        return box(row, name, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {x, 0}, {width, 36});
    };
    // A dropdown whose list (its child "Template") opens below it, one 40-pixel item an option.
    auto dropdown = [&](GameObject* row, const char* name, float x, float width) {
        GameObject* o = part(row, name, x, width);
        o->AddComponent<Image>();
        auto* d = o->AddComponent<Dropdown>();
        d->captionText = label(o, "Label");
        GameObject* list = box(o, "Template", {0, 0}, {1, 0}, {0.5f, 1}, {0, 0}, {0, 200}, false);
        list->AddComponent<Image>();
        d->templateRect = RectTransform::Of(*list);
        GameObject* viewport = stretch(list, "Viewport");
        viewport->AddComponent<Image>();
        GameObject* content = box(viewport, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 40});
        GameObject* item = box(content, "Item", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40});
        item->AddComponent<Image>();
        item->AddComponent<Toggle>();
        d->itemText = label(item, "ItemLabel");
        return d;
    };
    auto input = [&](GameObject* row, const char* name, float x, float width) {
        GameObject* o = part(row, name, x, width);
        o->AddComponent<Image>();
        auto* field = o->AddComponent<InputField>();
        field->textComponent = label(o, "Text");
        return field;
    };
    auto row = [&](const char* name) {
        return box(&templates, name, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {360, 36});
    };
    auto title = [&](GameObject* o) {
        auto* text = part(o, "title", 0, 140)->AddComponent<engine::ui::Text>();
        text->raycastTarget = false;
        return text;
    };

    GameObject::Create("ContentManager", &editor)->AddComponent<LevelEditorContentManager>();

    // The picker, at the right of the screen, clear of the board; its choices stack from its list's top.
    GameObject* pickerObject =
        box(&editor, "TypeSelect", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {400, 900});
    pickerObject->AddComponent<Image>();
    auto* picker = pickerObject->AddComponent<TypeSelectManager>();
    picker->container =
        RectTransform::Of(*box(pickerObject, "container", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {0, 0}));
    picker->closeButton = button(pickerObject, "closeButton", {1, 1}, {1, 1}, {-5, -5}, {40, 40});
    picker->typeItemObject =
        &button(&templates, "typeItemObject", {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {300, 40})->Owner();

    GameObject* enumRow = row("PropertyItem_Enum");
    auto* enumItem = enumRow->AddComponent<PropertyItem_Enum>();
    enumItem->title = title(enumRow);
    enumItem->dropdown = dropdown(enumRow, "dropdown", 150, 200);
    GameObject* intRow = row("PropertyItem_Int");
    auto* intItem = intRow->AddComponent<PropertyItem_Int>();
    intItem->title = title(intRow);
    intItem->input = input(intRow, "input", 150, 200);
    GameObject* floatRow = row("PropertyItem_Float");
    auto* floatItem = floatRow->AddComponent<PropertyItem_Float>();
    floatItem->title = title(floatRow);
    floatItem->input = input(floatRow, "input", 150, 200);

    GameObject* typeRow = row("TypeItem");
    typeRow->AddComponent<Image>();
    auto* typeItem = typeRow->AddComponent<TypeItem>();
    typeItem->typeDropdown = dropdown(typeRow, "TypeDropdown", 0, 220);
    for (auto [name, method, x] : {std::tuple{"EditButton", "OnEditClicked", 230.f},
                                   std::tuple{"DeleteButton", "OnDeleteClicked", 300.f}})
        button(typeRow, name, {0, 0.5f}, {0, 0.5f}, {x, 0}, {60, 36})
            ->onClick.persistent.push_back({Ref<GameObject>(typeRow), method});
}

inline void EditorSceneBuilder::BuildTerrainSettings(engine::GameObject& editor) {
    using namespace engine;
    using namespace engine::ui;
    GameObject* area = editor.Find("Panels");
    if (!area) {
        area = GameObject::Create("Panels", &editor);
        auto* r = area->AddComponent<RectTransform>();
        r->AnchorMin({1, 0});
        r->AnchorMax({1, 1});
        r->Pivot({1, 1});
        r->AnchoredPosition({-440, -70});
        r->SizeDelta({720, -80});
    }
    auto box = [](GameObject* parent, const char* name, Vec2 pos, Vec2 size, bool active = true) {
        GameObject* o = GameObject::Create(name, parent, active);
        auto* r = o->AddComponent<RectTransform>();
        r->AnchorMin({0, 1});
        r->AnchorMax({0, 1});
        r->Pivot({0, 1});
        r->AnchoredPosition(pos);
        r->SizeDelta(size);
        return o;
    };
    auto label = [](GameObject* parent) {
        GameObject* o = GameObject::Create("Text", parent);
        auto* r = o->AddComponent<RectTransform>();
        r->AnchorMin({0, 0});
        r->AnchorMax({1, 1});
        r->SizeDelta({0, 0});
        auto* text = o->AddComponent<engine::ui::Text>();
        text->raycastTarget = false;
        return text;
    };
    // Rows of 36 pixels every 40, down from the top of their parent; `x` and `width` place a part in a row.
    float y = -5;
    auto at = [&](float x) { return Vec2{x, y}; };
    auto next = [&] { y -= 40; };
    auto button = [&](GameObject* parent, const char* name, float x, float width) {
        GameObject* o = box(parent, name, at(x), {width, 36});
        o->AddComponent<Image>();
        label(o);
        return o->AddComponent<Button>();
    };
    auto toggle = [&](GameObject* parent, const char* name) {
        GameObject* o = box(parent, name, at(10), {200, 36});
        o->AddComponent<Image>();
        label(o)->SetText(name);
        auto* t = o->AddComponent<Toggle>();
        next();
        return t;
    };

    GameObject* panelObject = GameObject::Create("TerrainSetting", area);
    auto* rect = panelObject->AddComponent<RectTransform>();
    rect->AnchorMin({0, 0});
    rect->AnchorMax({1, 1});
    rect->SizeDelta({0, 0});
    panelObject->AddComponent<Image>();
    auto* panel = panelObject->AddComponent<TerrainSettingManager>();
    Ref<TerrainSettingManager> ref(panel);
    auto command = [&](Button* b, void (TerrainSettingManager::*op)()) {
        b->onClick.AddListener([ref, op] {
            if (ref) (ref.get()->*op)();
        });
    };

    panel->terrainCoord = box(panelObject, "terrainCoord", at(10), {200, 36})->AddComponent<engine::ui::Text>();
    panel->terrainCoord->raycastTarget = false;
    next();
    panel->ActiveToggle = toggle(panelObject, "ActiveToggle");
    GameObject* content = box(panelObject, "ContentSetting", at(0), {720, 880});
    panel->ContentSetting = content;
    y = -5;

    GameObject* typeObject = box(content, "terrainType", at(10), {200, 36});
    typeObject->AddComponent<Image>();
    auto* type = typeObject->AddComponent<Dropdown>();
    type->captionText = label(typeObject);
    GameObject* list = box(typeObject, "Template", {0, -36}, {200, 120}, false);
    list->AddComponent<Image>();
    type->templateRect = RectTransform::Of(*list);
    GameObject* item = box(list, "Item", {0, 0}, {200, 40});
    item->AddComponent<Image>();
    item->AddComponent<Toggle>();
    type->itemText = label(item);
    panel->terrainType = type;
    next();
    panel->gravitySelect = button(content, "gravitySelect", 10, 200);
    next();
    panel->puddingToggle = toggle(content, "puddingToggle");
    panel->ladybirdToggle = toggle(content, "ladybirdToggle");
    panel->SkillSpawnToggle = toggle(content, "SkillSpawnToggle");
    panel->GlassWindowToggle = toggle(content, "GlassWindowToggle");
    panel->PropGeneOnLevelStartToggle = toggle(content, "PropGeneOnLevelStartToggle");
    panel->chipSelect = button(content, "chipSelect", 10, 200);
    command(button(content, "EditChip", 220, 90), &TerrainSettingManager::OnEditChipClick);
    next();
    GameObject* step = box(content, "stepCount", at(10), {300, 36});
    panel->stepCount = step;
    GameObject* fieldObject = box(step, "stepCountInputField", {0, 0}, {200, 36});
    fieldObject->AddComponent<Image>();
    auto* field = fieldObject->AddComponent<InputField>();
    field->textComponent = label(fieldObject);
    panel->stepCountInputField = field;
    next();
    panel->transportSelect = button(content, "transportSelect", 10, 200);
    command(button(content, "ClearTransport", 220, 90), &TerrainSettingManager::ClearTransport);
    next();
    panel->transportText = box(content, "transportText", at(10), {400, 36})->AddComponent<engine::ui::Text>();
    panel->transportText->raycastTarget = false;
    next();
    panel->coverSelect = button(content, "coverSelect", 10, 200);
    command(button(content, "ClearCover", 220, 90), &TerrainSettingManager::ClearCover);
    next();
    panel->railwaySetting = box(content, "railwaySetting", at(0), {420, 120}, false);
    next();
    panel->bossSetting = box(content, "bossSetting", at(0), {420, 120});
    y -= 120;
    command(button(content, "AddGenerateLib", 10, 140), &TerrainSettingManager::AddGenerateLib);
    command(button(content, "ClearGenerateLib", 160, 140), &TerrainSettingManager::ClearGenerateLib);
    next();
    GameObject* libArea = box(content, "generateLibList", at(10), {310, 150});
    panel->terrainGenerateLibContainer = RectTransform::Of(*box(libArea, "terrainGenerateLibContainer", {0, 0}, {310, 0}));

    // The lists, in the second column: each container hangs from the top of a fixed area.
    auto listArea = [&](const char* area, const char* name, float height) {
        GameObject* o = box(content, area, at(330), {380, height});
        GameObject* c = box(o, name, {0, 0}, {380, 0});
        next();
        y -= height - 40;
        return RectTransform::Of(*c);
    };
    y = -5;
    GameObject* templates = editor.Find("Templates");
    if (templates) {
        GameObject* libRow = GameObject::Create("TerrainGenerateLibItem", templates);
        auto* r = libRow->AddComponent<RectTransform>();
        r->AnchorMin({0.5f, 1});
        r->AnchorMax({0.5f, 1});
        r->SizeDelta({300, 36});
        libRow->AddComponent<Image>();
        auto* libItem = libRow->AddComponent<TerrainGenerateLibItem>();
        float saved = y;
        y = 0;
        libItem->title = box(libRow, "title", at(0), {120, 36})->AddComponent<engine::ui::Text>();
        libItem->title->raycastTarget = false;
        libItem->upButton = button(libRow, "UpButton", 125, 55);
        libItem->downButton = button(libRow, "DownButton", 185, 55);
        libItem->deleteButton = button(libRow, "DeleteButton", 245, 55);
        y = saved;
        panel->terrainGenerateLibItemObject = libRow;
    }
    panel->typeItem_Object = templates ? templates->Find("TypeItem") : nullptr;
    panel->propertyItem_EnumObject = templates ? templates->Find("PropertyItem_Enum") : nullptr;
    panel->propertyItem_FloatObject = templates ? templates->Find("PropertyItem_Float") : nullptr;
    panel->propertyItem_IntObject = templates ? templates->Find("PropertyItem_Int") : nullptr;
    command(button(content, "AddBlock", 330, 120), &TerrainSettingManager::AddBlock);
    command(button(content, "ClearBlock", 460, 120), &TerrainSettingManager::ClearBlock);
    next();
    panel->blockContainer = listArea("blockList", "blockContainer", 170);
    panel->blockPropertyContainer = listArea("blockPropertyList", "blockPropertyContainer", 170);
    command(button(content, "AddSurface", 330, 120), &TerrainSettingManager::AddSurface);
    command(button(content, "ClearSurface", 460, 120), &TerrainSettingManager::ClearSurface);
    next();
    panel->surfaceContainer = listArea("surfaceList", "surfaceContainer", 130);
    panel->surfacePropertyContainer = listArea("surfacePropertyList", "surfacePropertyContainer", 170);
}

}  // namespace LevelEditor
