#pragma once
// LevelEditor::EditorSceneBuilder: the editor scene made in code (its controller, top bar, board layers, cell
// and overlay templates and busy overlay), as the editor's tests and benchmarks run it: one object per scene
// setting of the controller, named after it, so paths are stable ("Editor/Board/Terrain/Terrain_1x2",
// "Editor/Top/SaveLevel", "Editor/Tips"). The board lies at the bottom-left of an overlay canvas, so a cell's
// screen point is its board point. An event system is made first, so its pointer step runs before the
// controller's frame; the editor is built under an inactive root with the controller added last, then the
// root is activated. Call Build inside a scene builder.
#include <optional>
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
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "leveleditor/board/BigBlockItem.h"
#include "leveleditor/board/BossChessBoardItem.h"
#include "leveleditor/board/CoverItem.h"
#include "leveleditor/board/RailwaySetting.h"
#include "leveleditor/board/RailwayTransportSetting.h"
#include "leveleditor/board/SeparatorItem.h"
#include "leveleditor/board/SeparatorSetting.h"
#include "leveleditor/board/TerrainItem.h"
#include "leveleditor/panels/BossLibManager.h"
#include "leveleditor/panels/BossLibObjectItem.h"
#include "leveleditor/panels/BossSetting.h"
#include "leveleditor/panels/BossSkillEditManager.h"
#include "leveleditor/panels/BossSkillEventObjectItem.h"
#include "leveleditor/panels/BossSkillObjectItem.h"
#include "leveleditor/panels/ChipObjectItem.h"
#include "leveleditor/panels/ChipObjectLibManager.h"
#include "leveleditor/panels/GenerateLibItem.h"
#include "leveleditor/panels/GenerateLibOjbectItem.h"
#include "leveleditor/panels/GenerateLibSettingManager.h"
#include "leveleditor/panels/InitGenerateLibItem.h"
#include "leveleditor/panels/LevelBaseSettingManager.h"
#include "leveleditor/panels/LevelEditorContentManager.h"
#include "leveleditor/panels/LevelTargetItem.h"
#include "leveleditor/panels/PropertyItem.h"
#include "leveleditor/panels/TerrainGenerateLibItem.h"
#include "leveleditor/panels/TerrainSettingManager.h"
#include "leveleditor/panels/TypeItem.h"
#include "leveleditor/panels/TypeSelectManager.h"
#include "leveleditor/scene/LevelEditorManager.h"
#include "leveleditor/scene/LevelEditorScene.h"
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
    // The terrain settings' railway and separator sub-panels ("Editor/Panels/TerrainSetting/RailwaySetting",
    // ".../SeparatorSetting"), right of the board.
    static void BuildTerrainSubPanels(engine::GameObject* editor);
    // The object's layout rectangle (added when missing): anchored at one point, with its pivot, position and
    // size.
    static engine::ui::RectTransform* Rect(engine::GameObject* o, engine::Vec2 anchor, engine::Vec2 pivot,
                                           engine::Vec2 pos, engine::Vec2 size);

    // The boss panels: the boss library dialog "Editor/BossLib" (full screen, its background taking every
    // click behind it: "bttnAddBoss", "bttnClose", "bossListView/bossListContainer", and the "settingPanel"
    // with "inputFieldDisplayName", "inputFieldLife", "bttnAddTriggerEvent" and
    // "triggerEventListView/triggerEventListContainer"), its
    // row templates "BossLibObjectItem" ("selectButton", "editButton", "removeButton") and
    // "BossSkillEventObjectItem" ("dropdownType", "inputFieldCondition", "bttnSelectSkill", "bttnRemove")
    // under "Editor/Templates", and the boss placement control "Editor/BossSetting" ("bttnRoot" with
    // "bttnSelectBoss" and "bttnClearBoss"), at the right, below the terrain settings' sub-panels,
    // clear of the board and the picker.
    static void BuildBossPanels(engine::GameObject& editor, engine::GameObject& templates);

    // The chip object library dialog "ChipObjectLib" under the parent (full screen, its background taking
    // every click behind it: "addChipObjectButton", "closeButton", "chipObjectListView/chipObjectContainer",
    // and the "settingPanel" with "chipDisplayNameInput", "chipTypeSelectButton", "addBuffButton",
    // "addContainerButton" and the lists "chipPropertyList/chipPropertyContainer", "buffList/buffContainer",
    // "buffPropertyList/buffPropertyContainer", "containerList/containerContainer" and
    // "containerPropertyList/containerPropertyContainer"), and its row template "ChipObjectItem"
    // ("selectButton", "editButton", "removeButton") under the templates, whose type and property rows
    // ("TypeItem", "PropertyItem_*", made first) it clones.
    static void BuildChipObjectLib(engine::GameObject& parent, engine::GameObject& templates);

    // The boss skill panel "BossSkillEdit" in the side panels' area it is given (behind the panels already
    // there, so the terrain settings stay in front until it is shown): "bttnAddSkill" over
    // "skillsView/skillsContainer", and its row template "BossSkillObjectItem" under the templates
    // ("inputFieldName", "bttnRemove", "toggleAvoidProp", "dropdownEntityType", "bttnSelecteEntity",
    // "dropdownLocationType", "randomLocationContainer" with "inputFieldRandomCount", "bttnSelectLocation",
    // the show-location control "bttnShowLocation" (pressed and released: its pointer events) and
    // "entityPsView/entityPsContainer"), whose property rows are the templates' "PropertyItem_*".
    static void BuildBossSkillEditPanel(engine::GameObject& area, engine::GameObject& templates);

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

    // The side panels' area "Editor/Panels" (made when missing): at the right of the board, below the top
    // bar, clear of the picker.
    static engine::GameObject& PanelArea(engine::GameObject& editor);

    // The base settings panel "Editor/Panels/LevelBaseSetting", a side panel with its own background, one
    // control a row: "rowSlider" and "colSlider" (whole numbers, LevelBaseSettingManager::kMinSize to
    // kMaxSize), "limitationDropdown" with "limitationInput", "chargeCoeInput", "difficultyButton" (its
    // caption "difficultyText"), "levelBgDropdown", "bossActiveToggle" with "bttnEditBoss" and
    // "bttnEditSkill" (which shows the boss skill panel), "addTargetButton" over
    // "levelTargetList/levelTargetContainer". Its goal rows clone the template
    // "Editor/Templates/LevelTargetItem" ("typeDropdown", "objectDropdown", "countInput", "generateToggle",
    // "deleteButton"). Buttons show their caption in a child "Text".
    static void BuildBaseSettings(engine::GameObject& editor);

    // The generate library panel "Editor/Panels/GenerateLibSetting", a side panel with its own background:
    // the colour toggles along "initGenerateLibList/initGenerateLibContainer", "addLibButton", and the
    // library rows down "libList/libContainer". Templates under "Editor/Templates": the colour toggle
    // "InitGenerateLibItem" (its "Text"), the library row "GenerateLibItem" ("titleInput", "typeDropdown",
    // "addItemButton", "deleteLibButton", its entries down "itemList/itemContainer") and the entry row
    // "GenerateLibOjbectItem" ("titleText", "typeDropdown", "conditionInput", "conditionInput2",
    // "maxCountInput", "deleteButton"; the inputs laid out by anchors across the row).
    static void BuildGenerateLibSettings(engine::GameObject& editor);

private:
    // The parts the side panels are made of, each placed by its top-left corner from its parent's top-left
    // corner (a dropdown opens a list of 40-pixel items below it).
    struct Widgets {
        static engine::GameObject* Box(engine::GameObject* parent, const char* name, engine::Vec2 pos,
                                       engine::Vec2 size, bool active = true);
        static engine::ui::Text* Label(engine::GameObject* parent, const char* name = "Text");
        static engine::ui::Button* Button(engine::GameObject* parent, const char* name, engine::Vec2 pos,
                                          engine::Vec2 size);
        static engine::ui::InputField* Input(engine::GameObject* parent, const char* name, engine::Vec2 pos,
                                             engine::Vec2 size);
        static engine::ui::Dropdown* Dropdown(engine::GameObject* parent, const char* name, engine::Vec2 pos,
                                              engine::Vec2 size);
        static engine::ui::Toggle* Toggle(engine::GameObject* parent, const char* name, engine::Vec2 pos,
                                          engine::Vec2 size);
        // A container of rows between two anchors of its parent (no size beyond them until its list sets
        // one).
        static engine::ui::RectTransform* Container(engine::GameObject* parent, const char* name,
                                                    engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                                                    engine::Vec2 pivot);
        // A side panel under the area: stretched over it, with a background that hides the panels behind.
        static engine::GameObject* SidePanel(engine::GameObject& editor, const char* name);
    };
};

inline engine::ui::RectTransform* EditorSceneBuilder::Rect(engine::GameObject* o, engine::Vec2 anchor,
                                                           engine::Vec2 pivot, engine::Vec2 pos,
                                                           engine::Vec2 size) {
    auto* r = o->GetOrAddComponent<engine::ui::RectTransform>();
    r->AnchorMin(anchor);
    r->AnchorMax(anchor);
    r->Pivot(pivot);
    r->AnchoredPosition(pos);
    r->SizeDelta(size);
    return r;
}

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

    auto rect = &EditorSceneBuilder::Rect;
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
    BuildBossPanels(*editor, *templates);
    BuildChipObjectLib(*editor, *templates);
    BuildTerrainSettings(*editor);
    if (GameObject* panels = editor->Find("Panels")) BuildBossSkillEditPanel(*panels, *templates);
    BuildGenerateLibSettings(*editor);
    BuildBaseSettings(*editor);

    // The message overlay, in front.
    GameObject* tipsObject = GameObject::Create("Tips", editor);
    rect(tipsObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200});
    auto* tips = tipsObject->AddComponent<TipsManager>();
    tips->tipsText = label(tipsObject, "tipsText");
    GameObject* close = GameObject::Create("closeBtn", tipsObject);
    rect(close, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {100, 40});
    close->AddComponent<Image>();
    tips->closeBtn = close->AddComponent<Button>();

    BuildTerrainSubPanels(editor);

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
    for (const LevelEditorScene::Operation& operation : LevelEditorScene::TopBarOperations()) {
        GameObject* b = GameObject::Create(operation.name, top);
        place(b);
        b->AddComponent<Image>();
        b->AddComponent<Button>()->onClick.AddListener([manager = Ref<M>(manager), op = operation.op] {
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

inline void EditorSceneBuilder::BuildTerrainSubPanels(engine::GameObject* editor) {
    using namespace engine;
    using namespace engine::ui;
    auto rect = &EditorSceneBuilder::Rect;
    auto stretch = [](GameObject* o) {
        auto* r = o->GetOrAddComponent<RectTransform>();
        r->AnchorMin({0, 0});
        r->AnchorMax({1, 1});
        r->SizeDelta({0, 0});
    };
    // A control of the panel at row `row` (from the top), column `column` (two columns of 130 pixels).
    auto control = [&](GameObject* panel, const char* name, int row, int column) {
        GameObject* o = GameObject::Create(name, panel);
        rect(o, {0, 1}, {0, 1}, {10.0f + 130 * column, -10.0f - 50 * row}, {120, 40});
        o->AddComponent<Image>();
        return o;
    };
    auto button = [&](GameObject* panel, const char* name, int row, int column) {
        return control(panel, name, row, column)->AddComponent<Button>();
    };
    auto label = [&](GameObject* o) {
        GameObject* l = GameObject::Create("Label", o);
        stretch(l);
        auto* text = l->AddComponent<engine::ui::Text>();
        text->raycastTarget = false;
        return text;
    };
    // A dropdown with the list template the engine's dropdown clones when it opens.
    auto dropdown = [&](GameObject* panel, const char* name, int row, int column) {
        GameObject* o = control(panel, name, row, column);
        auto* dd = o->AddComponent<Dropdown>();
        dd->captionText = label(o);
        GameObject* tmpl = GameObject::Create("Template", o, false);
        auto* t = tmpl->AddComponent<RectTransform>();
        t->AnchorMin({0, 0});
        t->AnchorMax({1, 0});
        t->Pivot({0.5f, 1});
        t->SizeDelta({0, 150});
        tmpl->AddComponent<Image>();
        GameObject* viewport = GameObject::Create("Viewport", tmpl);
        stretch(viewport);
        viewport->AddComponent<Image>();
        GameObject* content = GameObject::Create("Content", viewport);
        rect(content, {0, 1}, {0.5f, 1}, {0, 0}, {0, 40})->AnchorMax({1, 1});
        GameObject* item = GameObject::Create("Item", content);
        rect(item, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40})->AnchorMax({1, 0.5f});
        auto* toggle = item->AddComponent<engine::ui::Toggle>();
        GameObject* background = GameObject::Create("ItemBackground", item);
        stretch(background);
        toggle->targetGraphic = background->AddComponent<Image>();
        dd->itemText = label(item);
        return dd;
    };

    // Inside the terrain settings panel when the scene has one, in a column right of it; else on their own.
    GameObject* terrain = editor->Find("Panels/TerrainSetting");
    const Vec2 corner = terrain ? Vec2{1, 1} : Vec2{0, 1};
    const float x = terrain ? 10 : 0;
    if (!terrain) {
        GameObject* panels = GameObject::Create("Panels", editor);
        rect(panels, {1, 1}, {1, 1}, {0, -80}, {280, 1000});
        terrain = GameObject::Create("TerrainSetting", panels);
        rect(terrain, {0, 1}, {0, 1}, {0, 0}, {280, 1000});
    }

    GameObject* railwayObject = GameObject::Create("RailwaySetting", terrain);
    rect(railwayObject, corner, {0, 1}, {x, 0}, {280, 260});
    auto* railway = railwayObject->AddComponent<RailwaySetting>();
    railway->setUp = button(railwayObject, "setUp", 0, 0);
    railway->setDown = button(railwayObject, "setDown", 0, 1);
    railway->setLeft = button(railwayObject, "setLeft", 1, 0);
    railway->setRight = button(railwayObject, "setRight", 1, 1);
    GameObject* platform = control(railwayObject, "setPlatform", 2, 0);
    railway->setPlatform = platform->AddComponent<engine::ui::Toggle>();
    railway->setJump = button(railwayObject, "setJump", 2, 1);
    GameObject* info = GameObject::Create("jumpInfo", railwayObject);
    rect(info, {0, 1}, {0, 1}, {10, -160}, {250, 40});
    railway->jumpInfo = info->AddComponent<engine::ui::Text>();
    railway->setColor = dropdown(railwayObject, "setColor", 4, 0);
    railway->clearJump = button(railwayObject, "clearJump", 4, 1);

    GameObject* separatorObject = GameObject::Create("SeparatorSetting", terrain);
    rect(separatorObject, corner, {0, 1}, {x, -270}, {280, 210});
    auto* separator = separatorObject->AddComponent<SeparatorSetting>();
    int row = 0;
    for (auto [add, remove] : {std::pair{&separator->add_up, &separator->remove_up},
                               std::pair{&separator->add_down, &separator->remove_down},
                               std::pair{&separator->add_left, &separator->remove_left},
                               std::pair{&separator->add_right, &separator->remove_right}}) {
        static constexpr const char* kNames[4][2] = {{"add_up", "remove_up"},
                                                     {"add_down", "remove_down"},
                                                     {"add_left", "remove_left"},
                                                     {"add_right", "remove_right"}};
        *add = button(separatorObject, kNames[row][0], row, 0);
        *remove = button(separatorObject, kNames[row][1], row, 1);
        ++row;
    }
}

inline void EditorSceneBuilder::BuildBossPanels(engine::GameObject& editor, engine::GameObject& templates) {
    using namespace engine;
    using namespace engine::ui;
    // A node at `pos` from its anchor (both corners at `anchor` unless `anchorMax` is given).
    auto node = [](GameObject* parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size,
                   std::optional<Vec2> anchorMax = std::nullopt) {
        GameObject* o = GameObject::Create(name, parent);
        auto* r = o->AddComponent<RectTransform>();
        r->AnchorMin(anchor);
        r->AnchorMax(anchorMax.value_or(anchor));
        r->Pivot(pivot);
        r->AnchoredPosition(pos);
        r->SizeDelta(size);
        return o;
    };
    auto text = [&](GameObject* parent) {
        auto* t =
            node(parent, "Text", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Vec2{1, 1})->AddComponent<Text>();
        t->raycastTarget = false;
        return t;
    };
    const Vec2 left{0, 0.5f};
    auto button = [&](GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
        GameObject* o = node(parent, name, anchor, left, pos, size);
        o->AddComponent<Image>();
        text(o);
        return o->AddComponent<Button>();
    };
    auto input = [&](GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
        GameObject* o = node(parent, name, anchor, left, pos, size);
        o->AddComponent<Image>();
        auto* field = o->AddComponent<InputField>();
        field->textComponent = text(o);
        return field;
    };

    // The dialog: a full-screen background in front of the board and the panels.
    GameObject* dialog = node(&editor, "BossLib", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Vec2{1, 1});
    dialog->AddComponent<Image>()->color = Color{0, 0, 0, 0.5f};
    auto* library = dialog->AddComponent<BossLibManager>();
    library->bttnAddBoss = button(dialog, "bttnAddBoss", {0, 1}, {40, -40}, {120, 40});
    library->bttnClose = button(dialog, "bttnClose", {1, 1}, {-80, -40}, {60, 40});
    // Each list scrolls inside its view: the container's origin is the view's top-left corner.
    auto list = [&](GameObject* parent, const char* view, const char* name, Vec2 pos, Vec2 size) {
        GameObject* frame = node(parent, view, {0, 1}, {0, 1}, pos, size);
        return RectTransform::Of(*node(frame, name, {0, 1}, {0, 1}, {0, 0}, {size.x, 0}));
    };
    library->bossListContainer = list(dialog, "bossListView", "bossListContainer", {40, -80}, {500, 900});
    GameObject* pane = node(dialog, "settingPanel", {0, 1}, {0, 1}, {600, -80}, {700, 900});
    library->settingPanel = pane;
    library->inputFieldDisplayName = input(pane, "inputFieldDisplayName", {0, 1}, {0, -20}, {300, 36});
    library->inputFieldLife = input(pane, "inputFieldLife", {0, 1}, {320, -20}, {150, 36});
    library->bttnAddTriggerEvent = button(pane, "bttnAddTriggerEvent", {0, 1}, {490, -20}, {150, 36});
    library->triggerEventListContainer =
        list(pane, "triggerEventListView", "triggerEventListContainer", {0, -60}, {700, 820});

    // The entry row: stretched across its container's top edge by the dialog, 70 high.
    GameObject* entryRow =
        node(&templates, "BossLibObjectItem", {0, 1}, {0.5f, 1}, {0, 0}, {0, 70}, Vec2{1, 1});
    entryRow->AddComponent<Image>();
    auto* entry = entryRow->AddComponent<BossLibObjectItem>();
    entry->selectButton = button(entryRow, "selectButton", left, {5, 0}, {300, 60});
    entry->editButton = button(entryRow, "editButton", left, {315, 0}, {80, 60});
    entry->removeButton = button(entryRow, "removeButton", left, {405, 0}, {80, 60});
    library->bossObjectItemObject = entryRow;

    // The event row, 50 high, its centre at the row's position; its type list opens below it.
    GameObject* eventRow = node(&templates, "BossSkillEventObjectItem", {0, 1}, left, {0, 0}, {680, 50});
    eventRow->AddComponent<Image>();
    auto* event = eventRow->AddComponent<BossSkillEventObjectItem>();
    GameObject* typeObject = node(eventRow, "dropdownType", left, left, {5, 0}, {220, 40});
    typeObject->AddComponent<Image>();
    auto* types = typeObject->AddComponent<Dropdown>();
    types->captionText = text(typeObject);
    GameObject* options = node(typeObject, "Template", {0, 0}, {0.5f, 1}, {0, 0}, {0, 200}, Vec2{1, 0});
    options->SetActive(false);
    options->AddComponent<Image>();
    types->templateRect = RectTransform::Of(*options);
    GameObject* viewport = node(options, "Viewport", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Vec2{1, 1});
    viewport->AddComponent<Image>();
    GameObject* content = node(viewport, "Content", {0, 1}, {0.5f, 1}, {0, 0}, {0, 40}, Vec2{1, 1});
    GameObject* item = node(content, "Item", {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40}, Vec2{1, 0.5f});
    item->AddComponent<Image>();
    item->AddComponent<Toggle>();
    types->itemText = text(item);
    event->dropdownType = types;
    event->inputFieldCondition = input(eventRow, "inputFieldCondition", left, {235, 0}, {120, 40});
    event->bttnSelectSkill = button(eventRow, "bttnSelectSkill", left, {365, 0}, {200, 40});
    event->bttnRemove = button(eventRow, "bttnRemove", left, {575, 0}, {90, 40});
    library->bossSkillTriggerObjectItemObject = eventRow;

    // The placement control, at the top right between the top bar and the picker.
    GameObject* placementObject = node(&editor, "BossSetting", {1, 1}, {1, 1}, {-20, -700}, {300, 50});
    auto* placement = placementObject->AddComponent<BossSetting>();
    GameObject* root = node(placementObject, "bttnRoot", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Vec2{1, 1});
    placement->bttnRoot = root;
    placement->bttnSelectBoss = button(root, "bttnSelectBoss", left, {0, 0}, {190, 50});
    placement->bttnClearBoss = button(root, "bttnClearBoss", left, {200, 0}, {100, 50});
}

inline void EditorSceneBuilder::BuildChipObjectLib(engine::GameObject& parent,
                                                   engine::GameObject& templates) {
    using namespace engine;
    using namespace engine::ui;
    // A node at `pos` from its anchor (both corners at `anchor` unless `anchorMax` is given).
    auto node = [](GameObject* under, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size,
                   std::optional<Vec2> anchorMax = std::nullopt) {
        GameObject* o = GameObject::Create(name, under);
        auto* r = o->AddComponent<RectTransform>();
        r->AnchorMin(anchor);
        r->AnchorMax(anchorMax.value_or(anchor));
        r->Pivot(pivot);
        r->AnchoredPosition(pos);
        r->SizeDelta(size);
        return o;
    };
    auto text = [&](GameObject* under) {
        auto* t = node(under, "Text", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Vec2{1, 1})->AddComponent<Text>();
        t->raycastTarget = false;
        return t;
    };
    const Vec2 topLeft{0, 1};
    auto button = [&](GameObject* under, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
        GameObject* o = node(under, name, anchor, topLeft, pos, size);
        o->AddComponent<Image>();
        text(o);
        return o->AddComponent<Button>();
    };
    // Each list scrolls inside its view: the container hangs from the view's top edge, as wide as the view.
    auto list = [&](GameObject* under, const char* view, const char* name, Vec2 pos, Vec2 size) {
        GameObject* frame = node(under, view, topLeft, topLeft, pos, size);
        return RectTransform::Of(*node(frame, name, topLeft, topLeft, {0, 0}, {0, 0}, Vec2{1, 1}));
    };

    // The dialog: a full-screen background in front of the board and the panels.
    GameObject* dialog = node(&parent, "ChipObjectLib", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Vec2{1, 1});
    dialog->AddComponent<Image>()->color = Color{0, 0, 0, 0.5f};
    auto* library = dialog->AddComponent<ChipObjectLibManager>();
    library->addChipObjectButton = button(dialog, "addChipObjectButton", topLeft, {40, -20}, {160, 40});
    library->closeButton = button(dialog, "closeButton", {1, 1}, {-80, -20}, {60, 40});
    library->chipObjectContainer =
        list(dialog, "chipObjectListView", "chipObjectContainer", {40, -80}, {500, 900});

    GameObject* pane = node(dialog, "settingPanel", topLeft, topLeft, {580, -80}, {860, 900});
    library->settingPanel = pane;
    GameObject* nameObject = node(pane, "chipDisplayNameInput", topLeft, topLeft, {0, 0}, {260, 36});
    nameObject->AddComponent<Image>();
    auto* name = nameObject->AddComponent<InputField>();
    name->textComponent = text(nameObject);
    library->chipDisplayNameInput = name;
    library->chipTypeSelectButton = button(pane, "chipTypeSelectButton", topLeft, {270, 0}, {200, 36});
    library->chipPropertyContainer =
        list(pane, "chipPropertyList", "chipPropertyContainer", {0, -50}, {420, 840});
    library->addBuffButton = button(pane, "addBuffButton", topLeft, {440, 0}, {200, 36});
    library->addContainerButton = button(pane, "addContainerButton", topLeft, {650, 0}, {200, 36});
    library->buffContainer = list(pane, "buffList", "buffContainer", {440, -50}, {410, 200});
    library->buffPropertyContainer =
        list(pane, "buffPropertyList", "buffPropertyContainer", {440, -260}, {410, 200});
    library->containerContainer = list(pane, "containerList", "containerContainer", {440, -470}, {410, 200});
    library->containerPropertyContainer =
        list(pane, "containerPropertyList", "containerPropertyContainer", {440, -680}, {410, 200});

    // The row: half the container wide (the dialog anchors it to its column), 45 high.
    GameObject* row = node(&templates, "ChipObjectItem", {0, 1}, {0.5f, 1}, {0, 0}, {0, 45}, Vec2{0.5f, 1});
    row->AddComponent<Image>();
    auto* item = row->AddComponent<ChipObjectItem>();
    const Vec2 left{0, 0.5f};
    auto rowButton = [&](const char* name, float x, float width) {
        GameObject* o = node(row, name, left, left, {x, 0}, {width, 40});
        o->AddComponent<Image>();
        text(o);
        return o->AddComponent<Button>();
    };
    item->selectButton = rowButton("selectButton", 5, 120);
    item->editButton = rowButton("editButton", 130, 55);
    item->removeButton = rowButton("removeButton", 190, 55);
    library->chipObjectItemObject = row;
    library->typeItemObject = templates.Find("TypeItem");
    library->enumPropertyItemObject = templates.Find("PropertyItem_Enum");
    library->floatPropertyItemObject = templates.Find("PropertyItem_Float");
    library->intPropertyItemObject = templates.Find("PropertyItem_Int");
}

inline void EditorSceneBuilder::BuildBossSkillEditPanel(engine::GameObject& area,
                                                        engine::GameObject& templates) {
    using namespace engine;
    using namespace engine::ui;
    const Vec2 topLeft{0, 1};
    // A node at `pos` from its parent's top-left corner (stretched to `anchorMax` when given).
    auto node = [&](GameObject* under, const char* name, Vec2 pos, Vec2 size,
                    std::optional<Vec2> anchorMax = std::nullopt) {
        GameObject* o = GameObject::Create(name, under);
        auto* r = o->AddComponent<RectTransform>();
        r->AnchorMin(topLeft);
        r->AnchorMax(anchorMax.value_or(topLeft));
        r->Pivot(topLeft);
        r->AnchoredPosition(pos);
        r->SizeDelta(size);
        return o;
    };
    auto text = [&](GameObject* under) {
        GameObject* o = node(under, "Text", {0, 0}, {0, 0}, Vec2{1, 1});
        RectTransform::Of(*o)->AnchorMin({0, 0});
        auto* t = o->AddComponent<Text>();
        t->raycastTarget = false;
        return t;
    };
    auto button = [&](GameObject* under, const char* name, Vec2 pos, Vec2 size) {
        GameObject* o = node(under, name, pos, size);
        o->AddComponent<Image>();
        text(o);
        return o->AddComponent<Button>();
    };
    auto input = [&](GameObject* under, const char* name, Vec2 pos, Vec2 size) {
        GameObject* o = node(under, name, pos, size);
        o->AddComponent<Image>();
        auto* field = o->AddComponent<InputField>();
        field->textComponent = text(o);
        return field;
    };
    // A dropdown whose list (its child "Template") opens below it, one 40-pixel item an option.
    auto dropdown = [&](GameObject* under, const char* name, Vec2 pos, Vec2 size) {
        GameObject* o = node(under, name, pos, size);
        o->AddComponent<Image>();
        auto* d = o->AddComponent<Dropdown>();
        d->captionText = text(o);
        GameObject* list = node(o, "Template", {0, -size.y}, {size.x, 160});
        list->SetActive(false);
        list->AddComponent<Image>();
        d->templateRect = RectTransform::Of(*list);
        GameObject* item = node(list, "Item", {0, 0}, {size.x, 40});
        item->AddComponent<Image>();
        item->AddComponent<Toggle>();
        d->itemText = text(item);
        return d;
    };

    GameObject* panelObject = GameObject::Create("BossSkillEdit", &area);
    auto* rect = panelObject->AddComponent<RectTransform>();
    rect->AnchorMin({0, 0});
    rect->AnchorMax({1, 1});
    rect->SizeDelta({0, 0});
    panelObject->AddComponent<Image>();
    panelObject->SetAsFirstSibling();
    auto* panel = panelObject->AddComponent<BossSkillEditManager>();
    panel->bttnAddSkill = button(panelObject, "bttnAddSkill", {10, -5}, {160, 36});
    GameObject* view = node(panelObject, "skillsView", {0, -50}, {0, -50}, Vec2{1, 1});
    RectTransform::Of(*view)->AnchorMin({0, 0});
    panel->skillsContainer = RectTransform::Of(*node(view, "skillsContainer", {0, 0}, {0, 0}, Vec2{1, 1}));

    // The row: stretched across the container's top edge by the panel, 230 high, its centre at its place.
    GameObject* rowObject = GameObject::Create("BossSkillObjectItem", &templates);
    auto* rowRect = rowObject->AddComponent<RectTransform>();
    rowRect->AnchorMin(topLeft);
    rowRect->AnchorMax({1, 1});
    rowRect->SizeDelta({0, 230});
    rowObject->AddComponent<Image>();
    auto* row = rowObject->AddComponent<BossSkillObjectItem>();
    row->inputFieldName = input(rowObject, "inputFieldName", {10, -5}, {250, 36});
    row->bttnRemove = button(rowObject, "bttnRemove", {270, -5}, {80, 36});
    GameObject* avoid = node(rowObject, "toggleAvoidProp", {360, -5}, {160, 36});
    avoid->AddComponent<Image>();
    text(avoid)->SetText("avoidProp");
    row->toggleAvoidProp = avoid->AddComponent<Toggle>();
    row->dropdownEntityType = dropdown(rowObject, "dropdownEntityType", {10, -45}, {160, 36});
    row->bttnSelecteEntity = button(rowObject, "bttnSelecteEntity", {180, -45}, {170, 36});
    row->bttnSelecteEntity->Owner().GetComponentInChildren<Text>(true)->SetText("选择物体");
    row->dropdownLocationType = dropdown(rowObject, "dropdownLocationType", {10, -85}, {160, 36});
    GameObject* random = node(rowObject, "randomLocationContainer", {180, -85}, {170, 36});
    row->randomLocationContainer = RectTransform::Of(*random);
    row->inputFieldRandomCount = input(random, "inputFieldRandomCount", {0, 0}, {170, 36});
    row->bttnSelectLocation = button(rowObject, "bttnSelectLocation", {10, -125}, {160, 36});
    GameObject* show = node(rowObject, "bttnShowLocation", {180, -125}, {170, 36});
    show->AddComponent<Image>();
    text(show);
    auto* trigger = show->AddComponent<EventTrigger>();
    for (auto [kind, method] : {std::pair{EventKind::PointerDown, "OnBttnShowLocationPointerDown"},
                                std::pair{EventKind::PointerUp, "OnBttnShowLocationPointerUp"}}) {
        EventTrigger::Entry entry;
        entry.eventID = kind;
        entry.callback.persistent.push_back({Ref<GameObject>(rowObject), method});
        trigger->triggers.push_back(std::move(entry));
    }
    GameObject* properties = node(rowObject, "entityPsView", {360, -45}, {350, 180});
    row->entityPsContainer =
        RectTransform::Of(*node(properties, "entityPsContainer", {0, 0}, {0, 0}, Vec2{1, 1}));
    row->enumPropertyItemObject = templates.Find("PropertyItem_Enum");
    row->floatPropertyItemObject = templates.Find("PropertyItem_Float");
    row->intPropertyItemObject = templates.Find("PropertyItem_Int");
    panel->bossSkillObjectItemObject = rowObject;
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

    panel->terrainCoord =
        box(panelObject, "terrainCoord", at(10), {200, 36})->AddComponent<engine::ui::Text>();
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
    panel->terrainGenerateLibContainer =
        RectTransform::Of(*box(libArea, "terrainGenerateLibContainer", {0, 0}, {310, 0}));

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
        libItem->titleText = box(libRow, "title", at(0), {120, 36})->AddComponent<engine::ui::Text>();
        libItem->titleText->raycastTarget = false;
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

inline engine::GameObject& EditorSceneBuilder::PanelArea(engine::GameObject& editor) {
    using namespace engine;
    if (GameObject* area = editor.Find("Panels")) return *area;
    GameObject* area = GameObject::Create("Panels", &editor);
    auto* r = area->AddComponent<ui::RectTransform>();
    r->AnchorMin({1, 0});
    r->AnchorMax({1, 1});
    r->Pivot({1, 1});
    r->AnchoredPosition({-440, -70});
    r->SizeDelta({720, -80});
    return *area;
}

inline engine::GameObject* EditorSceneBuilder::Widgets::Box(engine::GameObject* parent, const char* name,
                                                            engine::Vec2 pos, engine::Vec2 size,
                                                            bool active) {
    engine::GameObject* o = engine::GameObject::Create(name, parent, active);
    auto* r = o->AddComponent<engine::ui::RectTransform>();
    r->AnchorMin({0, 1});
    r->AnchorMax({0, 1});
    r->Pivot({0, 1});
    r->AnchoredPosition(pos);
    r->SizeDelta(size);
    return o;
}

inline engine::ui::Text* EditorSceneBuilder::Widgets::Label(engine::GameObject* parent, const char* name) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    auto* r = o->AddComponent<engine::ui::RectTransform>();
    r->AnchorMin({0, 0});
    r->AnchorMax({1, 1});
    r->SizeDelta({0, 0});
    auto* text = o->AddComponent<engine::ui::Text>();
    text->raycastTarget = false;
    return text;
}

inline engine::ui::Button* EditorSceneBuilder::Widgets::Button(engine::GameObject* parent, const char* name,
                                                               engine::Vec2 pos, engine::Vec2 size) {
    engine::GameObject* o = Box(parent, name, pos, size);
    o->AddComponent<engine::ui::Image>();
    Label(o)->SetText(name);
    return o->AddComponent<engine::ui::Button>();
}

inline engine::ui::InputField* EditorSceneBuilder::Widgets::Input(engine::GameObject* parent,
                                                                  const char* name, engine::Vec2 pos,
                                                                  engine::Vec2 size) {
    engine::GameObject* o = Box(parent, name, pos, size);
    o->AddComponent<engine::ui::Image>();
    auto* field = o->AddComponent<engine::ui::InputField>();
    field->textComponent = Label(o);
    return field;
}

inline engine::ui::Dropdown* EditorSceneBuilder::Widgets::Dropdown(engine::GameObject* parent,
                                                                   const char* name, engine::Vec2 pos,
                                                                   engine::Vec2 size) {
    using namespace engine::ui;
    engine::GameObject* o = Box(parent, name, pos, size);
    o->AddComponent<Image>();
    auto* d = o->AddComponent<engine::ui::Dropdown>();
    d->captionText = Label(o, "Label");
    engine::GameObject* list = Box(o, "Template", {0, -size.y}, {size.x, 200}, false);
    list->AddComponent<Image>();
    d->templateRect = RectTransform::Of(*list);
    engine::GameObject* item = Box(list, "Item", {0, 0}, {size.x, 40});
    item->AddComponent<Image>();
    item->AddComponent<engine::ui::Toggle>();
    d->itemText = Label(item, "ItemLabel");
    return d;
}

inline engine::ui::Toggle* EditorSceneBuilder::Widgets::Toggle(engine::GameObject* parent, const char* name,
                                                               engine::Vec2 pos, engine::Vec2 size) {
    engine::GameObject* o = Box(parent, name, pos, size);
    o->AddComponent<engine::ui::Image>();
    Label(o)->SetText(name);
    return o->AddComponent<engine::ui::Toggle>();
}

inline engine::ui::RectTransform* EditorSceneBuilder::Widgets::Container(engine::GameObject* parent,
                                                                         const char* name,
                                                                         engine::Vec2 anchorMin,
                                                                         engine::Vec2 anchorMax,
                                                                         engine::Vec2 pivot) {
    auto* r = engine::GameObject::Create(name, parent)->AddComponent<engine::ui::RectTransform>();
    r->AnchorMin(anchorMin);
    r->AnchorMax(anchorMax);
    r->Pivot(pivot);
    r->SizeDelta({0, 0});
    return r;
}

inline engine::GameObject* EditorSceneBuilder::Widgets::SidePanel(engine::GameObject& editor,
                                                                  const char* name) {
    engine::GameObject* panel = engine::GameObject::Create(name, &PanelArea(editor));
    auto* r = panel->AddComponent<engine::ui::RectTransform>();
    r->AnchorMin({0, 0});
    r->AnchorMax({1, 1});
    r->SizeDelta({0, 0});
    panel->AddComponent<engine::ui::Image>();
    return panel;
}

inline void EditorSceneBuilder::BuildBaseSettings(engine::GameObject& editor) {
    using namespace engine;
    using namespace engine::ui;
    using W = Widgets;
    GameObject* panelObject = W::SidePanel(editor, "LevelBaseSetting");
    auto* panel = panelObject->AddComponent<LevelBaseSettingManager>();
    // One control a row, 40 pixels apart from 5 down.
    float y = -5;
    auto next = [&] { y -= 40; };
    auto slider = [&](const char* name) {
        GameObject* o = W::Box(panelObject, name, {10, y}, {300, 36});
        o->AddComponent<Image>();
        auto* s = o->AddComponent<Slider>();
        s->WholeNumbers(true);
        s->MinValue(LevelBaseSettingManager::kMinSize);
        s->MaxValue(LevelBaseSettingManager::kMaxSize);
        next();
        return s;
    };
    panel->rowSlider = slider("rowSlider");
    panel->colSlider = slider("colSlider");
    panel->limitationDropdown = W::Dropdown(panelObject, "limitationDropdown", {10, y}, {200, 36});
    panel->limitationInput = W::Input(panelObject, "limitationInput", {220, y}, {150, 36});
    next();
    panel->chargeCoeInput = W::Input(panelObject, "chargeCoeInput", {10, y}, {200, 36});
    next();
    GameObject* difficulty = W::Box(panelObject, "difficultyButton", {10, y}, {200, 36});
    difficulty->AddComponent<Image>();
    panel->difficultyText = W::Label(difficulty, "difficultyText");
    panel->difficultyButton = difficulty->AddComponent<engine::ui::Button>();
    next();
    panel->levelBgDropdown = W::Dropdown(panelObject, "levelBgDropdown", {10, y}, {200, 36});
    next();
    panel->bossActiveToggle = W::Toggle(panelObject, "bossActiveToggle", {10, y}, {200, 36});
    panel->bttnEditBoss = W::Button(panelObject, "bttnEditBoss", {220, y}, {140, 36});
    panel->bttnEditSkill = W::Button(panelObject, "bttnEditSkill", {370, y}, {140, 36});
    // The edit-skill button has no handler in the panel: it shows the boss skill panel through the
    // controller, found when clicked (the controller is added after the panels).
    panel->bttnEditSkill->onClick.AddListener([] {
        if (LevelEditorManager* manager = LevelEditorManager::instance.get())
            manager->ShowBossSkillEditPanel();
    });
    next();
    panel->addTargetButton = W::Button(panelObject, "addTargetButton", {10, y}, {200, 36});
    next();
    GameObject* list = W::Box(panelObject, "levelTargetList", {10, y}, {700, 500});
    panel->levelTargetContainer = RectTransform::Of(*W::Box(list, "levelTargetContainer", {0, 0}, {700, 0}));

    GameObject* templates = editor.Find("Templates");
    if (!templates) return;
    GameObject* rowObject = W::Box(templates, "LevelTargetItem", {0, 0}, {680, 36});
    rowObject->AddComponent<Image>();
    auto* row = rowObject->AddComponent<LevelTargetItem>();
    row->typeDropdown = W::Dropdown(rowObject, "typeDropdown", {0, 0}, {180, 36});
    row->objectDropdown = W::Dropdown(rowObject, "objectDropdown", {190, 0}, {180, 36});
    row->countInput = W::Input(rowObject, "countInput", {380, 0}, {100, 36});
    row->generateToggle = W::Toggle(rowObject, "generateToggle", {490, 0}, {100, 36});
    row->deleteButton = W::Button(rowObject, "deleteButton", {600, 0}, {70, 36});
    panel->levelTargetItemObject = rowObject;
}

inline void EditorSceneBuilder::BuildGenerateLibSettings(engine::GameObject& editor) {
    using namespace engine;
    using namespace engine::ui;
    using W = Widgets;
    GameObject* panelObject = W::SidePanel(editor, "GenerateLibSetting");
    auto* panel = panelObject->AddComponent<GenerateLibSettingManager>();
    // The colour toggles in a strip along the top: the container hangs from the strip's left edge over its
    // height.
    GameObject* strip = W::Box(panelObject, "initGenerateLibList", {10, -5}, {700, 40});
    panel->initGenerateLibContainer =
        W::Container(strip, "initGenerateLibContainer", {0, 0}, {0, 1}, {0, 0.5f});
    panel->addLibButton = W::Button(panelObject, "addLibButton", {10, -50}, {200, 36});
    // The library rows down a list stretched across its view.
    GameObject* view = W::Box(panelObject, "libList", {10, -90}, {700, 900});
    panel->libContainer = W::Container(view, "libContainer", {0, 1}, {1, 1}, {0.5f, 1});

    GameObject* templates = editor.Find("Templates");
    if (!templates) return;
    // A node centred at its position from its anchor.
    auto centred = [](GameObject* parent, const char* name, Vec2 anchor, Vec2 size) {
        GameObject* o = GameObject::Create(name, parent);
        auto* r = o->AddComponent<RectTransform>();
        r->AnchorMin(anchor);
        r->AnchorMax(anchor);
        r->Pivot({0.5f, 0.5f});
        r->SizeDelta(size);
        return o;
    };
    GameObject* colorRow = centred(templates, "InitGenerateLibItem", {0, 0.5f}, {80, 36});
    colorRow->AddComponent<Image>();
    W::Label(colorRow);
    colorRow->AddComponent<engine::ui::Toggle>();
    colorRow->AddComponent<InitGenerateLibItem>();
    panel->initGenerateLibItemObject = colorRow;

    // The entry row: its parts placed by anchors across the row, the two condition inputs sharing a span
    // (the first narrowed for the code type leaves the second visible).
    GameObject* entryRow = centred(templates, "GenerateLibOjbectItem", {0.5f, 1}, {660, 36});
    entryRow->AddComponent<Image>();
    auto* entry = entryRow->AddComponent<GenerateLibOjbectItem>();
    auto across = [](GameObject* o, float from, float to) {
        auto* r = RectTransform::Of(*o);
        r->AnchorMin({from, 0});
        r->AnchorMax({to, 1});
        r->Pivot({0.5f, 0.5f});
        r->OffsetMin({2, 3});
        r->OffsetMax({-2, -3});
    };
    entry->titleText = W::Label(entryRow, "titleText");
    across(&entry->titleText->Owner(), 0, 0.2f);
    entry->typeDropdown = W::Dropdown(entryRow, "typeDropdown", {0, 0}, {150, 30});
    across(&entry->typeDropdown->Owner(), 0.2f, 0.42f);
    entry->conditionInput2 = W::Input(entryRow, "conditionInput2", {0, 0}, {0, 0});
    across(&entry->conditionInput2->Owner(), GenerateLibOjbectItem::kCodeConditionRight,
           GenerateLibOjbectItem::kConditionRight);
    entry->conditionInput = W::Input(entryRow, "conditionInput", {0, 0}, {0, 0});
    across(&entry->conditionInput->Owner(), 0.42f, GenerateLibOjbectItem::kConditionRight);
    entry->maxCountInput = W::Input(entryRow, "maxCountInput", {0, 0}, {0, 0});
    across(&entry->maxCountInput->Owner(), GenerateLibOjbectItem::kConditionRight, 0.88f);
    entry->deleteButton = W::Button(entryRow, "deleteButton", {0, 0}, {0, 0});
    across(&entry->deleteButton->Owner(), 0.88f, 1);

    GameObject* libRow = centred(templates, "GenerateLibItem", {0.5f, 1}, {680, 310});
    libRow->AddComponent<Image>();
    auto* lib = libRow->AddComponent<GenerateLibItem>();
    lib->titleInput = W::Input(libRow, "titleInput", {5, -5}, {200, 36});
    lib->typeDropdown = W::Dropdown(libRow, "typeDropdown", {215, -5}, {200, 36});
    lib->addItemButton = W::Button(libRow, "addItemButton", {425, -5}, {120, 36});
    lib->deleteLibButton = W::Button(libRow, "deleteLibButton", {555, -5}, {115, 36});
    GameObject* items = W::Box(libRow, "itemList", {5, -45}, {670, 260});
    lib->itemContainer = W::Container(items, "itemContainer", {0, 1}, {1, 1}, {0.5f, 1});
    lib->itemObject = entryRow;
    panel->libObject = libRow;
}

}  // namespace LevelEditor
