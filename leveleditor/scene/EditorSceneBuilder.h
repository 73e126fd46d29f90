#pragma once
// LevelEditor::EditorSceneBuilder: the editor scene made in code, the one source of the editor's objects: the
// editor's tests and benchmarks run it as a scene (Build), and the tool editorscene writes the program's
// templates from it (app/Resources/LevelEditor/Editor.prefab, one Panels/<name>.prefab a panel, and the
// panel list of app/Scenes/LevelEditor.json). One object per scene setting of the controller, named after
// it, so paths are stable ("Editor/Board/Terrain/Terrain_1x2", "Editor/Top/SaveLevel", "Editor/Tips"). The
// board lies at the bottom-left of an overlay canvas, so a cell's screen point is its board point.
//
// The editor is its frame (BuildEditor: canvas, board, top bar, the cell and overlay templates under
// "Templates") and the panels of the table Panels(), each made by its own function as the last child of its
// parent path; the controller (BuildController) comes last. A panel is one function plus one line in the
// table: Panels/<name>.prefab and its line in the scene file follow when the tool runs. Buttons reach their
// component through persistent calls (engine messages, LevelEditorScene::ConnectMessages), never through
// handlers added here, so what is built is what a template file holds.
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

    // One panel: `build` makes the object `name` as the last child of `parent`, the path below the editor's
    // root ("" the root itself). The name is also its template's: "LevelEditor/Panels/<name>".
    struct Panel {
        const char* name;
        const char* parent;
        void (*build)(engine::GameObject& parent);
    };
    // The panels in the order they are made (and cloned by the scene): a row template before the panel that
    // clones it, a panel before its sub-panels; siblings keep this order.
    static const std::vector<Panel>& Panels();

    // The scene: an event system first (so its pointer step runs before the controller's frame), then the
    // editor under an inactive root, then the root is activated. Call it inside a scene builder.
    static void Build();
    // The whole editor onto `editor` (inactive or dormant): the frame, every panel, the controller last.
    static void BuildInto(engine::GameObject& editor);
    // The frame: the canvas on `editor`, the board layers, the top bar (its buttons send their own names to
    // the root), the inactive "Templates" with the cell template "ItemObject" and the overlay templates.
    static void BuildEditor(engine::GameObject& editor);
    // The controller on `editor`, pointing at the frame's objects.
    static void BuildController(engine::GameObject& editor);

    // The panels (see the table). `parent` is where the object goes; the rows a panel clones are found
    // below the editor's root, under "Templates".
    static void BuildContentManager(engine::GameObject& parent);
    // The type picker "TypeSelect" (its "container" and "closeButton"), at the right, clear of the board;
    // its choices clone the row "Templates/typeItemObject" and stack from its list's top.
    static void BuildTypeSelect(engine::GameObject& parent);
    // The rows, under "Templates": the picker's choice "typeItemObject", the property rows
    // "PropertyItem_Enum", "PropertyItem_Int" and "PropertyItem_Float" (a "title" and a "dropdown" or
    // "input"), the type row "TypeItem" (its "TypeDropdown", "EditButton" and "DeleteButton"). The dropdowns
    // open a list the UI driver can choose from.
    static void BuildTypeItemObject(engine::GameObject& templates);
    static void BuildPropertyItemEnum(engine::GameObject& templates);
    static void BuildPropertyItemInt(engine::GameObject& templates);
    static void BuildPropertyItemFloat(engine::GameObject& templates);
    static void BuildTypeItem(engine::GameObject& templates);
    // The boss library's rows "BossLibObjectItem" ("selectButton", "editButton", "removeButton") and
    // "BossSkillEventObjectItem" ("dropdownType", "inputFieldCondition", "bttnSelectSkill", "bttnRemove").
    static void BuildBossLibObjectItem(engine::GameObject& templates);
    static void BuildBossSkillEventObjectItem(engine::GameObject& templates);
    // The boss library dialog "BossLib" (full screen, its background taking every click behind it:
    // "bttnAddBoss", "bttnClose", "bossListView/bossListContainer", and the "settingPanel" with
    // "inputFieldDisplayName", "inputFieldLife", "bttnAddTriggerEvent" and
    // "triggerEventListView/triggerEventListContainer").
    static void BuildBossLib(engine::GameObject& parent);
    // The boss placement control "BossSetting" ("bttnRoot" with "bttnSelectBoss" and "bttnClearBoss"), at
    // the right, below the terrain settings' sub-panels, clear of the board and the picker.
    static void BuildBossSetting(engine::GameObject& parent);
    // The chip object library's row "ChipObjectItem" ("selectButton", "editButton", "removeButton").
    static void BuildChipObjectItem(engine::GameObject& templates);
    // The chip object library dialog "ChipObjectLib" (full screen, its background taking every click behind
    // it: "addChipObjectButton", "closeButton", "chipObjectListView/chipObjectContainer", and the
    // "settingPanel" with "chipDisplayNameInput", "chipTypeSelectButton", "addBuffButton",
    // "addContainerButton" and the lists "chipPropertyList/chipPropertyContainer", "buffList/buffContainer",
    // "buffPropertyList/buffPropertyContainer", "containerList/containerContainer" and
    // "containerPropertyList/containerPropertyContainer"); its rows clone "Templates/ChipObjectItem" and
    // the type and property rows.
    static void BuildChipObjectLib(engine::GameObject& parent);
    // The side panels' area "Panels", at the right of the board and clear of the picker.
    static void BuildPanelArea(engine::GameObject& parent);
    // The boss skill row "BossSkillObjectItem" ("inputFieldName", "bttnRemove", "toggleAvoidProp",
    // "dropdownEntityType", "bttnSelecteEntity", "dropdownLocationType", "randomLocationContainer" with
    // "inputFieldRandomCount", "bttnSelectLocation", the show-location control "bttnShowLocation" (pressed
    // and released: its pointer events) and "entityPsView/entityPsContainer"), whose property rows are the
    // templates' "PropertyItem_*".
    static void BuildBossSkillObjectItem(engine::GameObject& templates);
    // The boss skill panel "BossSkillEdit", a side panel behind the ones made after it: "bttnAddSkill" over
    // "skillsView/skillsContainer", its rows clones of "Templates/BossSkillObjectItem".
    static void BuildBossSkillEdit(engine::GameObject& area);
    // The terrain settings panel "TerrainSetting": "terrainCoord" and "ActiveToggle" above the editing group
    // "ContentSetting", which holds one control a row ("terrainType", "gravitySelect", the five flag
    // toggles, "chipSelect" with "EditChip", "stepCount" with its "stepCountInputField", "transportSelect"
    // with "transportText" and "ClearTransport", "coverSelect" with "ClearCover", and the sub-panels' places
    // "railwaySetting" and "bossSetting"). Buttons show their caption in a child "Text". A second column
    // holds the block and surface lists: "AddBlock" and "ClearBlock" over "blockList/blockContainer" and
    // "blockPropertyList/blockPropertyContainer", the same for surfaces; rows are clones of the templates
    // named "<template>_<position>". Below the sub-panels, "AddGenerateLib" and "ClearGenerateLib" over
    // "generateLibList/terrainGenerateLibContainer", whose rows clone "Templates/TerrainGenerateLibItem".
    static void BuildTerrainSetting(engine::GameObject& parent);
    // The generate library row "TerrainGenerateLibItem" (a "title", "UpButton", "DownButton" and
    // "DeleteButton").
    static void BuildTerrainGenerateLibItem(engine::GameObject& templates);
    // The message overlay "Tips" ("tipsText", "closeBtn"), in front.
    static void BuildTips(engine::GameObject& parent);
    // The terrain settings' railway and separator sub-panels "RailwaySetting" and "SeparatorSetting", in a
    // column right of the terrain settings.
    static void BuildRailwaySetting(engine::GameObject& terrain);
    static void BuildSeparatorSetting(engine::GameObject& terrain);
    // The base settings' goal row "LevelTargetItem" ("typeDropdown", "objectDropdown", "countInput",
    // "generateToggle", "deleteButton").
    static void BuildLevelTargetItem(engine::GameObject& templates);
    // The base settings panel "LevelBaseSetting", a side panel with its own background, one control a row:
    // "rowSlider" and "colSlider" (whole numbers, LevelBaseSettingManager::kMinSize to kMaxSize),
    // "limitationDropdown" with "limitationInput", "chargeCoeInput", "difficultyButton" (its caption
    // "difficultyText"), "levelBgDropdown", "bossActiveToggle" with "bttnEditBoss" and "bttnEditSkill" (its
    // message "ShowBossSkillEditPanel" shows the boss skill panel), "addTargetButton" over
    // "levelTargetList/levelTargetContainer"; its goal rows clone "Templates/LevelTargetItem". Buttons show
    // their caption in a child "Text".
    static void BuildLevelBaseSetting(engine::GameObject& area);
    // The generate library panel's rows: the colour toggle "InitGenerateLibItem" (its "Text"), the entry row
    // "GenerateLibOjbectItem" ("titleText", "typeDropdown", "conditionInput", "conditionInput2",
    // "maxCountInput", "deleteButton"; the inputs laid out by anchors across the row) and the library row
    // "GenerateLibItem" ("titleInput", "typeDropdown", "addItemButton", "deleteLibButton", its entries,
    // clones of the entry row, down "itemList/itemContainer").
    static void BuildInitGenerateLibItem(engine::GameObject& templates);
    static void BuildGenerateLibOjbectItem(engine::GameObject& templates);
    static void BuildGenerateLibItem(engine::GameObject& templates);
    // The generate library panel "GenerateLibSetting", a side panel with its own background: the colour
    // toggles along "initGenerateLibList/initGenerateLibContainer", "addLibButton", and the library rows
    // down "libList/libContainer".
    static void BuildGenerateLibSetting(engine::GameObject& area);

    // The object's layout rectangle (added when missing): anchored at one point, with its pivot, position and
    // size.
    static engine::ui::RectTransform* Rect(engine::GameObject* o, engine::Vec2 anchor, engine::Vec2 pivot,
                                           engine::Vec2 pos, engine::Vec2 size);

private:
    // The editor's root above `o`.
    static engine::GameObject& EditorOf(engine::GameObject& o) {
        engine::GameObject* r = &o;
        while (r->Parent())
            r = r->Parent();
        return *r;
    }
    // The row template `name` under the editor's "Templates" (null when the table has none).
    static engine::GameObject* Row(engine::GameObject& o, const char* name) {
        return EditorOf(o).Find(std::string("Templates/") + name);
    }
    // A button's click sending `method` to `target`.
    static void Send(engine::ui::Button* b, engine::GameObject& target, const char* method) {
        b->onClick.persistent.push_back({engine::Ref<engine::GameObject>(&target), method});
    }

    // The parts the side panels and their rows are made of, each placed by its top-left corner from its
    // parent's top-left corner (a dropdown opens a list of 40-pixel items below it).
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
        static engine::GameObject* SidePanel(engine::GameObject& area, const char* name);
        // A node centred at its position from its anchor.
        static engine::GameObject* Centred(engine::GameObject* parent, const char* name, engine::Vec2 anchor,
                                           engine::Vec2 size);
    };

    // The picker's and rows' parts: boxes with their own anchors and pivot; labels fill their parent.
    struct RowKit {
        static engine::GameObject* Box(engine::GameObject* parent, const char* name, engine::Vec2 anchorMin,
                                       engine::Vec2 anchorMax, engine::Vec2 pivot, engine::Vec2 pos,
                                       engine::Vec2 size, bool active = true) {
            engine::GameObject* o = engine::GameObject::Create(name, parent, active);
            auto* r = o->AddComponent<engine::ui::RectTransform>();
            r->AnchorMin(anchorMin);
            r->AnchorMax(anchorMax);
            r->Pivot(pivot);
            r->AnchoredPosition(pos);
            r->SizeDelta(size);
            return o;
        }
        static engine::GameObject* Stretch(engine::GameObject* parent, const char* name) {
            return Box(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        }
        static engine::ui::Text* Label(engine::GameObject* parent, const char* name) {
            auto* text = Stretch(parent, name)->AddComponent<engine::ui::Text>();
            text->raycastTarget = false;
            return text;
        }
        static engine::ui::Button* ButtonAt(engine::GameObject* parent, const char* name, engine::Vec2 anchor,
                                            engine::Vec2 pivot, engine::Vec2 pos, engine::Vec2 size) {
            engine::GameObject* o = Box(parent, name, anchor, anchor, pivot, pos, size);
            o->AddComponent<engine::ui::Image>();
            Label(o, "Text");
            return o->AddComponent<engine::ui::Button>();
        }
        // A row's part at the left of the row: `x` pixels in, `width` wide.
        static engine::GameObject* Part(engine::GameObject* row, const char* name, float x, float width) {
            return Box(row, name, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {x, 0}, {width, 36});
        }
        // A dropdown whose list (its child "Template") opens below it, one 40-pixel item an option.
        static engine::ui::Dropdown* DropdownAt(engine::GameObject* row, const char* name, float x,
                                                float width) {
            using namespace engine::ui;
            engine::GameObject* o = Part(row, name, x, width);
            o->AddComponent<Image>();
            auto* d = o->AddComponent<Dropdown>();
            d->captionText = Label(o, "Label");
            engine::GameObject* list = Box(o, "Template", {0, 0}, {1, 0}, {0.5f, 1}, {0, 0}, {0, 200}, false);
            list->AddComponent<Image>();
            d->templateRect = RectTransform::Of(*list);
            engine::GameObject* viewport = Stretch(list, "Viewport");
            viewport->AddComponent<Image>();
            engine::GameObject* content =
                Box(viewport, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 40});
            engine::GameObject* item =
                Box(content, "Item", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40});
            item->AddComponent<Image>();
            item->AddComponent<Toggle>();
            d->itemText = Label(item, "ItemLabel");
            return d;
        }
        static engine::ui::InputField* Input(engine::GameObject* row, const char* name, float x,
                                             float width) {
            engine::GameObject* o = Part(row, name, x, width);
            o->AddComponent<engine::ui::Image>();
            auto* field = o->AddComponent<engine::ui::InputField>();
            field->textComponent = Label(o, "Text");
            return field;
        }
        static engine::GameObject* RowBox(engine::GameObject& templates, const char* name) {
            return Box(&templates, name, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {360, 36});
        }
        static engine::ui::Text* Title(engine::GameObject* row) {
            auto* text = Part(row, "title", 0, 140)->AddComponent<engine::ui::Text>();
            text->raycastTarget = false;
            return text;
        }
        // A property row with a "title" and an "input".
        template <class Item>
        static void InputRow(engine::GameObject& templates, const char* name) {
            engine::GameObject* row = RowBox(templates, name);
            auto* item = row->AddComponent<Item>();
            item->title = Title(row);
            item->input = Input(row, "input", 150, 200);
        }
    };

    // The boss panels' parts: nodes at `pos` from their anchor (both corners at `anchor` unless `anchorMax`
    // is given), left-pivoted controls with a child "Text".
    struct BossKit {
        static engine::Vec2 Left() { return {0, 0.5f}; }
        static engine::GameObject* Node(engine::GameObject* parent, const char* name, engine::Vec2 anchor,
                                        engine::Vec2 pivot, engine::Vec2 pos, engine::Vec2 size,
                                        std::optional<engine::Vec2> anchorMax = std::nullopt) {
            engine::GameObject* o = engine::GameObject::Create(name, parent);
            auto* r = o->AddComponent<engine::ui::RectTransform>();
            r->AnchorMin(anchor);
            r->AnchorMax(anchorMax.value_or(anchor));
            r->Pivot(pivot);
            r->AnchoredPosition(pos);
            r->SizeDelta(size);
            return o;
        }
        static engine::ui::Text* TextOf(engine::GameObject* parent) {
            auto* t = Node(parent, "Text", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, engine::Vec2{1, 1})
                          ->AddComponent<engine::ui::Text>();
            t->raycastTarget = false;
            return t;
        }
        static engine::ui::Button* ButtonAt(engine::GameObject* parent, const char* name, engine::Vec2 anchor,
                                            engine::Vec2 pos, engine::Vec2 size) {
            engine::GameObject* o = Node(parent, name, anchor, Left(), pos, size);
            o->AddComponent<engine::ui::Image>();
            TextOf(o);
            return o->AddComponent<engine::ui::Button>();
        }
        static engine::ui::InputField* InputAt(engine::GameObject* parent, const char* name,
                                               engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size) {
            engine::GameObject* o = Node(parent, name, anchor, Left(), pos, size);
            o->AddComponent<engine::ui::Image>();
            auto* field = o->AddComponent<engine::ui::InputField>();
            field->textComponent = TextOf(o);
            return field;
        }
        // A library's entry row hung from its container's top edge, `width` of it wide and `height` high:
        // "selectButton", then "editButton" and "removeButton" (both `button` in size), `gap` pixels apart
        // from 5 in.
        template <class Item>
        static void LibraryRow(engine::GameObject& templates, const char* name, float width, float height,
                               engine::Vec2 select, engine::Vec2 button, float gap) {
            engine::GameObject* row =
                Node(&templates, name, {0, 1}, {0.5f, 1}, {0, 0}, {0, height}, engine::Vec2{width, 1});
            row->AddComponent<engine::ui::Image>();
            auto* item = row->AddComponent<Item>();
            float x = 5;
            for (auto [field, part, size] : {std::tuple{&item->selectButton, "selectButton", select},
                                             std::tuple{&item->editButton, "editButton", button},
                                             std::tuple{&item->removeButton, "removeButton", button}}) {
                *field = ButtonAt(row, part, Left(), {x, 0}, size);
                x += size.x + gap;
            }
        }
    };

    // The sub-panels' parts: controls in rows of 50 pixels and two columns of 130, captions in a child
    // "Label".
    struct SubKit {
        static void Stretch(engine::GameObject* o) {
            auto* r = o->GetOrAddComponent<engine::ui::RectTransform>();
            r->AnchorMin({0, 0});
            r->AnchorMax({1, 1});
            r->SizeDelta({0, 0});
        }
        static engine::ui::Text* Label(engine::GameObject* o, const char* caption = "",
                                       const char* name = "Label") {
            engine::GameObject* l = engine::GameObject::Create(name, o);
            Stretch(l);
            auto* text = l->AddComponent<engine::ui::Text>();
            text->raycastTarget = false;
            if (*caption) text->SetText(caption);
            return text;
        }
        static engine::GameObject* Control(engine::GameObject* panel, const char* name, int row, int column) {
            engine::GameObject* o = engine::GameObject::Create(name, panel);
            Rect(o, {0, 1}, {0, 1}, {10.0f + 130 * column, -10.0f - 50 * row}, {120, 40});
            o->AddComponent<engine::ui::Image>();
            return o;
        }
        static engine::ui::Button* ButtonAt(engine::GameObject* panel, const char* name, int row, int column,
                                            const char* caption) {
            engine::GameObject* o = Control(panel, name, row, column);
            auto* b = o->AddComponent<engine::ui::Button>();
            Label(o, caption);
            return b;
        }
        // A dropdown with the list template the engine's dropdown clones when it opens.
        static engine::ui::Dropdown* DropdownAt(engine::GameObject* panel, const char* name, int row,
                                                int column) {
            engine::GameObject* o = Control(panel, name, row, column);
            auto* dd = o->AddComponent<engine::ui::Dropdown>();
            dd->captionText = Label(o);
            List(*dd, "Label");
            return dd;
        }
        // The list a dropdown opens below itself: "Template/Viewport/Content/Item" (a toggle over its
        // "ItemBackground", the option's text in `itemLabel`). Returns the view.
        static engine::ui::RectTransform* List(engine::ui::Dropdown& dd, const char* itemLabel) {
            using namespace engine::ui;
            engine::GameObject* o = &dd.Owner();
            engine::GameObject* tmpl = engine::GameObject::Create("Template", o, false);
            auto* t = tmpl->AddComponent<RectTransform>();
            t->AnchorMin({0, 0});
            t->AnchorMax({1, 0});
            t->Pivot({0.5f, 1});
            t->SizeDelta({0, 150});
            tmpl->AddComponent<Image>();
            engine::GameObject* viewport = engine::GameObject::Create("Viewport", tmpl);
            Stretch(viewport);
            viewport->AddComponent<Image>();
            engine::GameObject* content = engine::GameObject::Create("Content", viewport);
            Rect(content, {0, 1}, {0.5f, 1}, {0, 0}, {0, 40})->AnchorMax({1, 1});
            engine::GameObject* item = engine::GameObject::Create("Item", content);
            Rect(item, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40})->AnchorMax({1, 0.5f});
            auto* toggle = item->AddComponent<Toggle>();
            engine::GameObject* background = engine::GameObject::Create("ItemBackground", item);
            Stretch(background);
            toggle->targetGraphic = background->AddComponent<Image>();
            dd.itemText = Label(item, "", itemLabel);
            return RectTransform::Of(*viewport);
        }
        // Right of the terrain settings panel when the parent is one, else at the parent's top-left.
        static engine::Vec2 Corner(engine::GameObject& parent) {
            return parent.GetComponent<TerrainSettingManager>() ? engine::Vec2{1, 1} : engine::Vec2{0, 1};
        }
        static float Left(engine::GameObject& parent) {
            return parent.GetComponent<TerrainSettingManager>() ? 10 : 0;
        }
    };

    // The terrain settings' parts: boxes hung from their parent's top-left corner, rows of 36 pixels every
    // 40 down from the top (the cursor `y`), captions in a child "Text".
    struct TerrainKit {
        float y = -5;
        engine::Vec2 At(float x) const { return {x, y}; }
        void Next() { y -= 40; }
        static engine::GameObject* Box(engine::GameObject* parent, const char* name, engine::Vec2 pos,
                                       engine::Vec2 size, bool active = true) {
            engine::GameObject* o = engine::GameObject::Create(name, parent, active);
            auto* r = o->AddComponent<engine::ui::RectTransform>();
            r->AnchorMin({0, 1});
            r->AnchorMax({0, 1});
            r->Pivot({0, 1});
            r->AnchoredPosition(pos);
            r->SizeDelta(size);
            return o;
        }
        static engine::ui::Text* Label(engine::GameObject* parent) {
            engine::GameObject* o = engine::GameObject::Create("Text", parent);
            auto* r = o->AddComponent<engine::ui::RectTransform>();
            r->AnchorMin({0, 0});
            r->AnchorMax({1, 1});
            r->SizeDelta({0, 0});
            auto* text = o->AddComponent<engine::ui::Text>();
            text->raycastTarget = false;
            return text;
        }
        engine::ui::Button* ButtonAt(engine::GameObject* parent, const char* name, float x, float width) {
            engine::GameObject* o = Box(parent, name, At(x), {width, 36});
            o->AddComponent<engine::ui::Image>();
            Label(o);
            return o->AddComponent<engine::ui::Button>();
        }
        engine::ui::Toggle* ToggleAt(engine::GameObject* parent, const char* name) {
            engine::GameObject* o = Box(parent, name, At(10), {200, 36});
            o->AddComponent<engine::ui::Image>();
            Label(o)->SetText(name);
            auto* t = o->AddComponent<engine::ui::Toggle>();
            Next();
            return t;
        }
    };
};

inline const std::vector<EditorSceneBuilder::Panel>& EditorSceneBuilder::Panels() {
    using B = EditorSceneBuilder;
    static const std::vector<Panel> panels = {
        {"ContentManager", "", &B::BuildContentManager},
        {"typeItemObject", "Templates", &B::BuildTypeItemObject},
        {"TypeSelect", "", &B::BuildTypeSelect},
        {"PropertyItem_Enum", "Templates", &B::BuildPropertyItemEnum},
        {"PropertyItem_Int", "Templates", &B::BuildPropertyItemInt},
        {"PropertyItem_Float", "Templates", &B::BuildPropertyItemFloat},
        {"TypeItem", "Templates", &B::BuildTypeItem},
        {"BossLibObjectItem", "Templates", &B::BuildBossLibObjectItem},
        {"BossSkillEventObjectItem", "Templates", &B::BuildBossSkillEventObjectItem},
        {"BossLib", "", &B::BuildBossLib},
        {"BossSetting", "", &B::BuildBossSetting},
        {"ChipObjectItem", "Templates", &B::BuildChipObjectItem},
        {"ChipObjectLib", "", &B::BuildChipObjectLib},
        {"Panels", "", &B::BuildPanelArea},
        {"BossSkillObjectItem", "Templates", &B::BuildBossSkillObjectItem},
        {"BossSkillEdit", "Panels", &B::BuildBossSkillEdit},
        {"TerrainGenerateLibItem", "Templates", &B::BuildTerrainGenerateLibItem},
        {"TerrainSetting", "Panels", &B::BuildTerrainSetting},
        {"InitGenerateLibItem", "Templates", &B::BuildInitGenerateLibItem},
        {"GenerateLibOjbectItem", "Templates", &B::BuildGenerateLibOjbectItem},
        {"GenerateLibItem", "Templates", &B::BuildGenerateLibItem},
        {"GenerateLibSetting", "Panels", &B::BuildGenerateLibSetting},
        {"LevelTargetItem", "Templates", &B::BuildLevelTargetItem},
        {"LevelBaseSetting", "Panels", &B::BuildLevelBaseSetting},
        {"Tips", "", &B::BuildTips},
        {"RailwaySetting", "Panels/TerrainSetting", &B::BuildRailwaySetting},
        {"SeparatorSetting", "Panels/TerrainSetting", &B::BuildSeparatorSetting},
    };
    return panels;
}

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

inline void EditorSceneBuilder::Build() {
    using namespace engine;
    GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    GameObject* editor = GameObject::Create("Editor", nullptr, false);
    BuildInto(*editor);
    LevelEditorScene::ConnectMessages(*editor);
    editor->SetActive(true);
}

inline void EditorSceneBuilder::BuildInto(engine::GameObject& editor) {
    BuildEditor(editor);
    for (const Panel& panel : Panels()) {
        engine::GameObject* parent = *panel.parent ? editor.Find(panel.parent) : &editor;
        if (parent) panel.build(*parent);
    }
    BuildController(editor);
}

inline void EditorSceneBuilder::BuildEditor(engine::GameObject& editorRef) {
    using namespace engine;
    using namespace engine::ui;
    GameObject* editor = &editorRef;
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
    // The board: five layers over one rectangle at the canvas's bottom-left.
    GameObject* board = GameObject::Create("Board", editor);
    rect(board, {0, 0}, {0, 0}, {0, 0}, {0, 0});
    auto layer = [&](const char* name) {
        GameObject* o = GameObject::Create(name, board);
        return rect(o, {0, 0}, {0, 0}, {0, 0}, {0, 0});
    };
    layer("Terrain")->Owner().AddComponent<Image>()->color = Color{1, 1, 1, 0};  // the board counts as UI
    for (const char* name : {"Covers", "BigBlocks", "Separators", "Bosses"})
        layer(name);

    // The top bar, clear of the board; its buttons send their names to the root, whose controller runs them.
    GameObject* top = GameObject::Create("Top", editor);
    rect(top, {0, 1}, {0, 1}, {0, 0}, {1920, 60});
    float x = 10;
    auto place = [&](GameObject* o) { rect(o, {0, 0}, {0, 0}, {x, 10}, {90, 40}), x += 100; };
    GameObject* inputObject = GameObject::Create("LevelIndexInput", top);
    place(inputObject);
    inputObject->AddComponent<Image>();
    inputObject->AddComponent<InputField>()->textComponent = RowKit::Label(inputObject, "Text");
    GameObject* totalObject = GameObject::Create("TotalLevelCount", top);
    place(totalObject);
    totalObject->AddComponent<engine::ui::Text>();
    // The level type list opens below its caption, clipped to its view.
    GameObject* dropObject = GameObject::Create("drop_levelType", top);
    place(dropObject);
    dropObject->AddComponent<Image>();
    auto* levelType = dropObject->AddComponent<Dropdown>();
    levelType->captionText = SubKit::Label(dropObject);
    SubKit::List(*levelType, "ItemLabel")->Owner().AddComponent<Mask>();
    for (const LevelEditorScene::Operation& operation : LevelEditorScene::TopBarOperations()) {
        GameObject* b = GameObject::Create(operation.name, top);
        place(b);
        b->AddComponent<Image>();
        Send(b->AddComponent<Button>(), *editor, operation.name);
        SubKit::Label(b, operation.name);
    }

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
    };
    overlay("coverObject", static_cast<CoverItem*>(nullptr));
    overlay("bigBlockObject", static_cast<BigBlockItem*>(nullptr));
    overlay("separatorObject", static_cast<SeparatorItem*>(nullptr));
    overlay("bossChessBoardObject", static_cast<BossChessBoardItem*>(nullptr));
}

inline void EditorSceneBuilder::BuildController(engine::GameObject& editor) {
    using namespace engine;
    using namespace engine::ui;
    auto* manager = editor.AddComponent<LevelEditorManager>();
    auto layer = [&](const char* name) {
        return RectTransform::Of(*editor.Find(std::string("Board/") + name));
    };
    manager->terrainItemContainer = layer("Terrain");
    manager->coverItemContainer = layer("Covers");
    manager->bigBlockContainer = layer("BigBlocks");
    manager->separatorItemContainer = layer("Separators");
    manager->bossItemContainer = layer("Bosses");
    manager->LevelIndexInput = editor.Find("Top/LevelIndexInput")->GetComponent<InputField>();
    manager->TotalLevelCount = editor.Find("Top/TotalLevelCount")->GetComponent<engine::ui::Text>();
    manager->drop_levelType = editor.Find("Top/drop_levelType")->GetComponent<Dropdown>();
    manager->ItemObject = editor.Find("Templates/ItemObject");
    manager->coverObject = editor.Find("Templates/coverObject");
    manager->bigBlockObject = editor.Find("Templates/bigBlockObject");
    manager->separatorObject = editor.Find("Templates/separatorObject");
    manager->bossChessBoardObject = editor.Find("Templates/bossChessBoardObject");
}

inline void EditorSceneBuilder::BuildContentManager(engine::GameObject& parent) {
    engine::GameObject::Create("ContentManager", &parent)->AddComponent<LevelEditorContentManager>();
}

inline void EditorSceneBuilder::BuildTypeItemObject(engine::GameObject& templates) {
    RowKit::ButtonAt(&templates, "typeItemObject", {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {300, 40});
}

inline void EditorSceneBuilder::BuildTypeSelect(engine::GameObject& parent) {
    using namespace engine;
    using namespace engine::ui;
    GameObject* pickerObject =
        RowKit::Box(&parent, "TypeSelect", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {400, 900});
    pickerObject->AddComponent<Image>();
    auto* picker = pickerObject->AddComponent<TypeSelectManager>();
    picker->container = RectTransform::Of(
        *RowKit::Box(pickerObject, "container", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {0, 0}));
    picker->closeButton = RowKit::ButtonAt(pickerObject, "closeButton", {1, 1}, {1, 1}, {-5, -5}, {40, 40});
    picker->typeItemObject = Row(parent, "typeItemObject");
}

inline void EditorSceneBuilder::BuildPropertyItemEnum(engine::GameObject& templates) {
    engine::GameObject* row = RowKit::RowBox(templates, "PropertyItem_Enum");
    auto* item = row->AddComponent<PropertyItem_Enum>();
    item->title = RowKit::Title(row);
    item->dropdown = RowKit::DropdownAt(row, "dropdown", 150, 200);
}

inline void EditorSceneBuilder::BuildPropertyItemInt(engine::GameObject& templates) {
    RowKit::InputRow<PropertyItem_Int>(templates, "PropertyItem_Int");
}

inline void EditorSceneBuilder::BuildPropertyItemFloat(engine::GameObject& templates) {
    RowKit::InputRow<PropertyItem_Float>(templates, "PropertyItem_Float");
}

inline void EditorSceneBuilder::BuildTypeItem(engine::GameObject& templates) {
    engine::GameObject* row = RowKit::RowBox(templates, "TypeItem");
    row->AddComponent<engine::ui::Image>();
    auto* item = row->AddComponent<TypeItem>();
    item->typeDropdown = RowKit::DropdownAt(row, "TypeDropdown", 0, 220);
    for (auto [name, method, x] : {std::tuple{"EditButton", "OnEditClicked", 230.f},
                                   std::tuple{"DeleteButton", "OnDeleteClicked", 300.f}})
        Send(RowKit::ButtonAt(row, name, {0, 0.5f}, {0, 0.5f}, {x, 0}, {60, 36}), *row, method);
}

inline void EditorSceneBuilder::BuildBossLibObjectItem(engine::GameObject& templates) {
    // Stretched across its container's top edge by the dialog, 70 high.
    BossKit::LibraryRow<BossLibObjectItem>(templates, "BossLibObjectItem", 1, 70, {300, 60}, {80, 60}, 10);
}

inline void EditorSceneBuilder::BuildBossSkillEventObjectItem(engine::GameObject& templates) {
    using namespace engine;
    using namespace engine::ui;
    using K = BossKit;
    const Vec2 left = K::Left();
    // 50 high, its centre at the row's position; its type list opens below it.
    GameObject* eventRow = K::Node(&templates, "BossSkillEventObjectItem", {0, 1}, left, {0, 0}, {680, 50});
    eventRow->AddComponent<Image>();
    auto* event = eventRow->AddComponent<BossSkillEventObjectItem>();
    GameObject* typeObject = K::Node(eventRow, "dropdownType", left, left, {5, 0}, {220, 40});
    typeObject->AddComponent<Image>();
    auto* types = typeObject->AddComponent<Dropdown>();
    types->captionText = K::TextOf(typeObject);
    GameObject* options = K::Node(typeObject, "Template", {0, 0}, {0.5f, 1}, {0, 0}, {0, 200}, Vec2{1, 0});
    options->SetActive(false);
    options->AddComponent<Image>();
    types->templateRect = RectTransform::Of(*options);
    GameObject* viewport = K::Node(options, "Viewport", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Vec2{1, 1});
    viewport->AddComponent<Image>();
    GameObject* content = K::Node(viewport, "Content", {0, 1}, {0.5f, 1}, {0, 0}, {0, 40}, Vec2{1, 1});
    GameObject* item = K::Node(content, "Item", {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40}, Vec2{1, 0.5f});
    item->AddComponent<Image>();
    item->AddComponent<Toggle>();
    types->itemText = K::TextOf(item);
    event->dropdownType = types;
    event->inputFieldCondition = K::InputAt(eventRow, "inputFieldCondition", left, {235, 0}, {120, 40});
    event->bttnSelectSkill = K::ButtonAt(eventRow, "bttnSelectSkill", left, {365, 0}, {200, 40});
    event->bttnRemove = K::ButtonAt(eventRow, "bttnRemove", left, {575, 0}, {90, 40});
}

inline void EditorSceneBuilder::BuildBossLib(engine::GameObject& parent) {
    using namespace engine;
    using namespace engine::ui;
    using K = BossKit;
    // A full-screen background in front of the board and the panels.
    GameObject* dialog = K::Node(&parent, "BossLib", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Vec2{1, 1});
    dialog->AddComponent<Image>()->color = Color{0, 0, 0, 0.5f};
    auto* library = dialog->AddComponent<BossLibManager>();
    library->bttnAddBoss = K::ButtonAt(dialog, "bttnAddBoss", {0, 1}, {40, -40}, {120, 40});
    library->bttnClose = K::ButtonAt(dialog, "bttnClose", {1, 1}, {-80, -40}, {60, 40});
    // Each list scrolls inside its view: the container's origin is the view's top-left corner.
    auto list = [&](GameObject* at, const char* view, const char* name, Vec2 pos, Vec2 size) {
        GameObject* frame = K::Node(at, view, {0, 1}, {0, 1}, pos, size);
        return RectTransform::Of(*K::Node(frame, name, {0, 1}, {0, 1}, {0, 0}, {size.x, 0}));
    };
    library->bossListContainer = list(dialog, "bossListView", "bossListContainer", {40, -80}, {500, 900});
    GameObject* pane = K::Node(dialog, "settingPanel", {0, 1}, {0, 1}, {600, -80}, {700, 900});
    library->settingPanel = pane;
    library->inputFieldDisplayName = K::InputAt(pane, "inputFieldDisplayName", {0, 1}, {0, -20}, {300, 36});
    library->inputFieldLife = K::InputAt(pane, "inputFieldLife", {0, 1}, {320, -20}, {150, 36});
    library->bttnAddTriggerEvent = K::ButtonAt(pane, "bttnAddTriggerEvent", {0, 1}, {490, -20}, {150, 36});
    library->triggerEventListContainer =
        list(pane, "triggerEventListView", "triggerEventListContainer", {0, -60}, {700, 820});
    library->bossObjectItemObject = Row(parent, "BossLibObjectItem");
    library->bossSkillTriggerObjectItemObject = Row(parent, "BossSkillEventObjectItem");
}

inline void EditorSceneBuilder::BuildBossSetting(engine::GameObject& parent) {
    using namespace engine;
    using K = BossKit;
    // At the top right between the top bar and the picker.
    GameObject* placementObject = K::Node(&parent, "BossSetting", {1, 1}, {1, 1}, {-20, -700}, {300, 50});
    auto* placement = placementObject->AddComponent<BossSetting>();
    GameObject* root = K::Node(placementObject, "bttnRoot", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Vec2{1, 1});
    placement->bttnRoot = root;
    placement->bttnSelectBoss = K::ButtonAt(root, "bttnSelectBoss", K::Left(), {0, 0}, {190, 50});
    placement->bttnClearBoss = K::ButtonAt(root, "bttnClearBoss", K::Left(), {200, 0}, {100, 50});
}

inline void EditorSceneBuilder::BuildPanelArea(engine::GameObject& parent) {
    auto* r = engine::GameObject::Create("Panels", &parent)->AddComponent<engine::ui::RectTransform>();
    r->AnchorMin({1, 0});
    r->AnchorMax({1, 1});
    r->Pivot({1, 1});
    r->AnchoredPosition({-440, -70});
    r->SizeDelta({720, -80});
}

inline void EditorSceneBuilder::BuildTerrainGenerateLibItem(engine::GameObject& templates) {
    using namespace engine;
    using namespace engine::ui;
    TerrainKit k;
    k.y = 0;
    GameObject* libRow = GameObject::Create("TerrainGenerateLibItem", &templates);
    auto* r = libRow->AddComponent<RectTransform>();
    r->AnchorMin({0.5f, 1});
    r->AnchorMax({0.5f, 1});
    r->SizeDelta({300, 36});
    libRow->AddComponent<Image>();
    auto* libItem = libRow->AddComponent<TerrainGenerateLibItem>();
    libItem->titleText =
        TerrainKit::Box(libRow, "title", k.At(0), {120, 36})->AddComponent<engine::ui::Text>();
    libItem->titleText->raycastTarget = false;
    libItem->upButton = k.ButtonAt(libRow, "UpButton", 125, 55);
    libItem->downButton = k.ButtonAt(libRow, "DownButton", 185, 55);
    libItem->deleteButton = k.ButtonAt(libRow, "DeleteButton", 245, 55);
}

inline void EditorSceneBuilder::BuildTerrainSetting(engine::GameObject& area) {
    using namespace engine;
    using namespace engine::ui;
    TerrainKit k;
    auto box = [](GameObject* parent, const char* name, Vec2 pos, Vec2 size, bool active = true) {
        return TerrainKit::Box(parent, name, pos, size, active);
    };
    GameObject* panelObject = GameObject::Create("TerrainSetting", &area);
    auto* rect = panelObject->AddComponent<RectTransform>();
    rect->AnchorMin({0, 0});
    rect->AnchorMax({1, 1});
    rect->SizeDelta({0, 0});
    panelObject->AddComponent<Image>();
    auto* panel = panelObject->AddComponent<TerrainSettingManager>();
    // The panel's commands: engine messages to the panel (LevelEditorScene::TerrainCommands).
    auto command = [&](Button* b, const char* method) { Send(b, *panelObject, method); };

    panel->terrainCoord =
        box(panelObject, "terrainCoord", k.At(10), {200, 36})->AddComponent<engine::ui::Text>();
    panel->terrainCoord->raycastTarget = false;
    k.Next();
    panel->ActiveToggle = k.ToggleAt(panelObject, "ActiveToggle");
    GameObject* content = box(panelObject, "ContentSetting", k.At(0), {720, 880}, true);
    panel->ContentSetting = content;
    k.y = -5;

    GameObject* typeObject = box(content, "terrainType", k.At(10), {200, 36}, true);
    typeObject->AddComponent<Image>();
    auto* type = typeObject->AddComponent<Dropdown>();
    type->captionText = TerrainKit::Label(typeObject);
    GameObject* list = box(typeObject, "Template", {0, -36}, {200, 120}, false);
    list->AddComponent<Image>();
    type->templateRect = RectTransform::Of(*list);
    GameObject* item = box(list, "Item", {0, 0}, {200, 40}, true);
    item->AddComponent<Image>();
    item->AddComponent<Toggle>();
    type->itemText = TerrainKit::Label(item);
    panel->terrainType = type;
    k.Next();
    panel->gravitySelect = k.ButtonAt(content, "gravitySelect", 10, 200);
    k.Next();
    panel->puddingToggle = k.ToggleAt(content, "puddingToggle");
    panel->ladybirdToggle = k.ToggleAt(content, "ladybirdToggle");
    panel->SkillSpawnToggle = k.ToggleAt(content, "SkillSpawnToggle");
    panel->GlassWindowToggle = k.ToggleAt(content, "GlassWindowToggle");
    panel->PropGeneOnLevelStartToggle = k.ToggleAt(content, "PropGeneOnLevelStartToggle");
    panel->chipSelect = k.ButtonAt(content, "chipSelect", 10, 200);
    command(k.ButtonAt(content, "EditChip", 220, 90), "OnEditChipClick");
    k.Next();
    GameObject* step = box(content, "stepCount", k.At(10), {300, 36}, true);
    panel->stepCount = step;
    GameObject* fieldObject = box(step, "stepCountInputField", {0, 0}, {200, 36}, true);
    fieldObject->AddComponent<Image>();
    auto* field = fieldObject->AddComponent<InputField>();
    field->textComponent = TerrainKit::Label(fieldObject);
    panel->stepCountInputField = field;
    k.Next();
    panel->transportSelect = k.ButtonAt(content, "transportSelect", 10, 200);
    command(k.ButtonAt(content, "ClearTransport", 220, 90), "ClearTransport");
    k.Next();
    panel->transportText =
        box(content, "transportText", k.At(10), {400, 36}, true)->AddComponent<engine::ui::Text>();
    panel->transportText->raycastTarget = false;
    k.Next();
    panel->coverSelect = k.ButtonAt(content, "coverSelect", 10, 200);
    command(k.ButtonAt(content, "ClearCover", 220, 90), "ClearCover");
    k.Next();
    panel->railwaySetting = box(content, "railwaySetting", k.At(0), {420, 120}, false);
    k.Next();
    panel->bossSetting = box(content, "bossSetting", k.At(0), {420, 120}, true);
    k.y -= 120;
    command(k.ButtonAt(content, "AddGenerateLib", 10, 140), "AddGenerateLib");
    command(k.ButtonAt(content, "ClearGenerateLib", 160, 140), "ClearGenerateLib");
    k.Next();
    GameObject* libArea = box(content, "generateLibList", k.At(10), {310, 150}, true);
    panel->terrainGenerateLibContainer =
        RectTransform::Of(*box(libArea, "terrainGenerateLibContainer", {0, 0}, {310, 0}, true));

    // The lists, in the second column: each container hangs from the top of a fixed area.
    auto listArea = [&](const char* at, const char* name, float height) {
        GameObject* o = box(content, at, k.At(330), {380, height}, true);
        GameObject* c = box(o, name, {0, 0}, {380, 0}, true);
        k.Next();
        k.y -= height - 40;
        return RectTransform::Of(*c);
    };
    k.y = -5;
    panel->terrainGenerateLibItemObject = Row(area, "TerrainGenerateLibItem");
    panel->typeItem_Object = Row(area, "TypeItem");
    panel->propertyItem_EnumObject = Row(area, "PropertyItem_Enum");
    panel->propertyItem_FloatObject = Row(area, "PropertyItem_Float");
    panel->propertyItem_IntObject = Row(area, "PropertyItem_Int");
    command(k.ButtonAt(content, "AddBlock", 330, 120), "AddBlock");
    command(k.ButtonAt(content, "ClearBlock", 460, 120), "ClearBlock");
    k.Next();
    panel->blockContainer = listArea("blockList", "blockContainer", 170);
    panel->blockPropertyContainer = listArea("blockPropertyList", "blockPropertyContainer", 170);
    command(k.ButtonAt(content, "AddSurface", 330, 120), "AddSurface");
    command(k.ButtonAt(content, "ClearSurface", 460, 120), "ClearSurface");
    k.Next();
    panel->surfaceContainer = listArea("surfaceList", "surfaceContainer", 130);
    panel->surfacePropertyContainer = listArea("surfacePropertyList", "surfacePropertyContainer", 170);
}

inline void EditorSceneBuilder::BuildTips(engine::GameObject& parent) {
    using namespace engine;
    using namespace engine::ui;
    GameObject* tipsObject = GameObject::Create("Tips", &parent);
    Rect(tipsObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200});
    auto* tips = tipsObject->AddComponent<TipsManager>();
    GameObject* text = GameObject::Create("tipsText", tipsObject);
    Rect(text, {0, 0}, {0.5f, 0.5f}, {0, 0}, {kCellSize, kCellSize});
    tips->tipsText = text->AddComponent<engine::ui::Text>();
    GameObject* close = GameObject::Create("closeBtn", tipsObject);
    Rect(close, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {100, 40});
    close->AddComponent<Image>();
    tips->closeBtn = close->AddComponent<Button>();
    SubKit::Label(close, "Close");
}

inline void EditorSceneBuilder::BuildRailwaySetting(engine::GameObject& terrain) {
    using namespace engine;
    using K = SubKit;
    GameObject* railwayObject = GameObject::Create("RailwaySetting", &terrain);
    Rect(railwayObject, K::Corner(terrain), {0, 1}, {K::Left(terrain), 0}, {280, 260});
    auto* railway = railwayObject->AddComponent<RailwaySetting>();
    railway->setUp = K::ButtonAt(railwayObject, "setUp", 0, 0, "Up");
    railway->setDown = K::ButtonAt(railwayObject, "setDown", 0, 1, "Down");
    railway->setLeft = K::ButtonAt(railwayObject, "setLeft", 1, 0, "Left");
    railway->setRight = K::ButtonAt(railwayObject, "setRight", 1, 1, "Right");
    GameObject* platform = K::Control(railwayObject, "setPlatform", 2, 0);
    railway->setPlatform = platform->AddComponent<engine::ui::Toggle>();
    K::Label(platform, "Platform");
    railway->setJump = K::ButtonAt(railwayObject, "setJump", 2, 1, "Jump");
    GameObject* info = GameObject::Create("jumpInfo", railwayObject);
    Rect(info, {0, 1}, {0, 1}, {10, -160}, {250, 40});
    railway->jumpInfo = info->AddComponent<engine::ui::Text>();
    railway->setColor = K::DropdownAt(railwayObject, "setColor", 4, 0);
    railway->clearJump = K::ButtonAt(railwayObject, "clearJump", 4, 1, "Clear");
}

inline void EditorSceneBuilder::BuildSeparatorSetting(engine::GameObject& terrain) {
    using namespace engine;
    using K = SubKit;
    GameObject* separatorObject = GameObject::Create("SeparatorSetting", &terrain);
    Rect(separatorObject, K::Corner(terrain), {0, 1}, {K::Left(terrain), -270}, {280, 210});
    auto* separator = separatorObject->AddComponent<SeparatorSetting>();
    struct Side {
        engine::Ref<engine::ui::Button>*add, *remove;
        const char *addName, *removeName, *addCaption, *removeCaption;
    };
    const Side sides[] = {
        {&separator->add_up, &separator->remove_up, "add_up", "remove_up", "Add Up", "Remove Up"},
        {&separator->add_down, &separator->remove_down, "add_down", "remove_down", "Add Down", "Remove Down"},
        {&separator->add_left, &separator->remove_left, "add_left", "remove_left", "Add Left", "Remove Left"},
        {&separator->add_right, &separator->remove_right, "add_right", "remove_right", "Add Right",
         "Remove Right"},
    };
    int row = 0;
    for (const Side& s : sides) {
        *s.add = K::ButtonAt(separatorObject, s.addName, row, 0, s.addCaption);
        *s.remove = K::ButtonAt(separatorObject, s.removeName, row, 1, s.removeCaption);
        ++row;
    }
}

inline void EditorSceneBuilder::BuildChipObjectItem(engine::GameObject& templates) {
    // Half the container wide (the dialog anchors it to its column), 45 high.
    BossKit::LibraryRow<ChipObjectItem>(templates, "ChipObjectItem", 0.5f, 45, {120, 40}, {55, 40}, 5);
}

inline void EditorSceneBuilder::BuildChipObjectLib(engine::GameObject& parent) {
    using namespace engine;
    using namespace engine::ui;
    using K = BossKit;
    const Vec2 topLeft{0, 1};
    auto button = [&](GameObject* under, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
        GameObject* o = K::Node(under, name, anchor, topLeft, pos, size);
        o->AddComponent<Image>();
        K::TextOf(o);
        return o->AddComponent<Button>();
    };
    // Each list scrolls inside its view: the container hangs from the view's top edge, as wide as the view.
    auto list = [&](GameObject* under, const char* view, const char* name, Vec2 pos, Vec2 size) {
        GameObject* frame = K::Node(under, view, topLeft, topLeft, pos, size);
        return RectTransform::Of(*K::Node(frame, name, topLeft, topLeft, {0, 0}, {0, 0}, Vec2{1, 1}));
    };

    // A full-screen background in front of the board and the panels.
    GameObject* dialog = K::Node(&parent, "ChipObjectLib", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Vec2{1, 1});
    dialog->AddComponent<Image>()->color = Color{0, 0, 0, 0.5f};
    auto* library = dialog->AddComponent<ChipObjectLibManager>();
    library->addChipObjectButton = button(dialog, "addChipObjectButton", topLeft, {40, -20}, {160, 40});
    library->closeButton = button(dialog, "closeButton", {1, 1}, {-80, -20}, {60, 40});
    library->chipObjectContainer =
        list(dialog, "chipObjectListView", "chipObjectContainer", {40, -80}, {500, 900});

    GameObject* pane = K::Node(dialog, "settingPanel", topLeft, topLeft, {580, -80}, {860, 900});
    library->settingPanel = pane;
    GameObject* nameObject = K::Node(pane, "chipDisplayNameInput", topLeft, topLeft, {0, 0}, {260, 36});
    nameObject->AddComponent<Image>();
    auto* name = nameObject->AddComponent<InputField>();
    name->textComponent = K::TextOf(nameObject);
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

    library->chipObjectItemObject = Row(parent, "ChipObjectItem");
    library->typeItemObject = Row(parent, "TypeItem");
    library->enumPropertyItemObject = Row(parent, "PropertyItem_Enum");
    library->floatPropertyItemObject = Row(parent, "PropertyItem_Float");
    library->intPropertyItemObject = Row(parent, "PropertyItem_Int");
}

inline void EditorSceneBuilder::BuildBossSkillObjectItem(engine::GameObject& templates) {
    using namespace engine;
    using namespace engine::ui;
    using W = Widgets;
    // Stretched across the container's top edge by the panel, 230 high, its centre at its place.
    GameObject* rowObject = GameObject::Create("BossSkillObjectItem", &templates);
    auto* rowRect = rowObject->AddComponent<RectTransform>();
    rowRect->AnchorMin({0, 1});
    rowRect->AnchorMax({1, 1});
    rowRect->SizeDelta({0, 230});
    rowObject->AddComponent<Image>();
    auto* row = rowObject->AddComponent<BossSkillObjectItem>();
    auto button = [&](GameObject* under, const char* name, Vec2 pos, Vec2 size) {
        GameObject* o = W::Box(under, name, pos, size);
        o->AddComponent<Image>();
        W::Label(o);
        return o->AddComponent<Button>();
    };
    row->inputFieldName = W::Input(rowObject, "inputFieldName", {10, -5}, {250, 36});
    row->bttnRemove = button(rowObject, "bttnRemove", {270, -5}, {80, 36});
    GameObject* avoid = W::Box(rowObject, "toggleAvoidProp", {360, -5}, {160, 36});
    avoid->AddComponent<Image>();
    W::Label(avoid)->SetText("avoidProp");
    row->toggleAvoidProp = avoid->AddComponent<Toggle>();
    row->dropdownEntityType = W::Dropdown(rowObject, "dropdownEntityType", {10, -45}, {160, 36});
    row->bttnSelecteEntity = button(rowObject, "bttnSelecteEntity", {180, -45}, {170, 36});
    row->bttnSelecteEntity->Owner().GetComponentInChildren<Text>(true)->SetText("选择物体");
    row->dropdownLocationType = W::Dropdown(rowObject, "dropdownLocationType", {10, -85}, {160, 36});
    GameObject* random = W::Box(rowObject, "randomLocationContainer", {180, -85}, {170, 36});
    row->randomLocationContainer = RectTransform::Of(*random);
    row->inputFieldRandomCount = W::Input(random, "inputFieldRandomCount", {0, 0}, {170, 36});
    row->bttnSelectLocation = button(rowObject, "bttnSelectLocation", {10, -125}, {160, 36});
    GameObject* show = W::Box(rowObject, "bttnShowLocation", {180, -125}, {170, 36});
    show->AddComponent<Image>();
    W::Label(show);
    auto* trigger = show->AddComponent<EventTrigger>();
    for (auto [kind, method] : {std::pair{EventKind::PointerDown, "OnBttnShowLocationPointerDown"},
                                std::pair{EventKind::PointerUp, "OnBttnShowLocationPointerUp"}}) {
        EventTrigger::Entry entry;
        entry.eventID = kind;
        entry.callback.persistent.push_back({Ref<GameObject>(rowObject), method});
        trigger->triggers.push_back(std::move(entry));
    }
    GameObject* properties = W::Box(rowObject, "entityPsView", {360, -45}, {350, 180});
    row->entityPsContainer = W::Container(properties, "entityPsContainer", {0, 1}, {1, 1}, {0, 1});
    row->enumPropertyItemObject = Row(templates, "PropertyItem_Enum");
    row->floatPropertyItemObject = Row(templates, "PropertyItem_Float");
    row->intPropertyItemObject = Row(templates, "PropertyItem_Int");
}

inline void EditorSceneBuilder::BuildBossSkillEdit(engine::GameObject& area) {
    using namespace engine;
    using namespace engine::ui;
    using W = Widgets;
    GameObject* panelObject = W::SidePanel(area, "BossSkillEdit");
    auto* panel = panelObject->AddComponent<BossSkillEditManager>();
    GameObject* add = W::Box(panelObject, "bttnAddSkill", {10, -5}, {160, 36});
    add->AddComponent<Image>();
    W::Label(add);
    panel->bttnAddSkill = add->AddComponent<Button>();
    // The rows' view fills the panel below the add button.
    auto* view = W::Container(panelObject, "skillsView", {0, 0}, {1, 1}, {0, 1});
    view->OffsetMax({0, -50});
    panel->skillsContainer = W::Container(&view->Owner(), "skillsContainer", {0, 1}, {1, 1}, {0, 1});
    panel->bossSkillObjectItemObject = Row(area, "BossSkillObjectItem");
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

inline engine::GameObject* EditorSceneBuilder::Widgets::SidePanel(engine::GameObject& area,
                                                                  const char* name) {
    engine::GameObject* panel = engine::GameObject::Create(name, &area);
    auto* r = panel->AddComponent<engine::ui::RectTransform>();
    r->AnchorMin({0, 0});
    r->AnchorMax({1, 1});
    r->SizeDelta({0, 0});
    panel->AddComponent<engine::ui::Image>();
    return panel;
}

inline engine::GameObject* EditorSceneBuilder::Widgets::Centred(engine::GameObject* parent, const char* name,
                                                                engine::Vec2 anchor, engine::Vec2 size) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    auto* r = o->AddComponent<engine::ui::RectTransform>();
    r->AnchorMin(anchor);
    r->AnchorMax(anchor);
    r->Pivot({0.5f, 0.5f});
    r->SizeDelta(size);
    return o;
}

inline void EditorSceneBuilder::BuildLevelTargetItem(engine::GameObject& templates) {
    using W = Widgets;
    engine::GameObject* rowObject = W::Box(&templates, "LevelTargetItem", {0, 0}, {680, 36});
    rowObject->AddComponent<engine::ui::Image>();
    auto* row = rowObject->AddComponent<LevelTargetItem>();
    row->typeDropdown = W::Dropdown(rowObject, "typeDropdown", {0, 0}, {180, 36});
    row->objectDropdown = W::Dropdown(rowObject, "objectDropdown", {190, 0}, {180, 36});
    row->countInput = W::Input(rowObject, "countInput", {380, 0}, {100, 36});
    row->generateToggle = W::Toggle(rowObject, "generateToggle", {490, 0}, {100, 36});
    row->deleteButton = W::Button(rowObject, "deleteButton", {600, 0}, {70, 36});
}

inline void EditorSceneBuilder::BuildLevelBaseSetting(engine::GameObject& area) {
    using namespace engine;
    using namespace engine::ui;
    using W = Widgets;
    GameObject* panelObject = W::SidePanel(area, "LevelBaseSetting");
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
    // The edit-skill button has no handler in the panel: its message reaches the controller
    // (LevelEditorScene::ConnectMessages), which shows the boss skill panel.
    panel->bttnEditSkill = W::Button(panelObject, "bttnEditSkill", {370, y}, {140, 36});
    Send(panel->bttnEditSkill.get(), *panelObject, "ShowBossSkillEditPanel");
    next();
    panel->addTargetButton = W::Button(panelObject, "addTargetButton", {10, y}, {200, 36});
    next();
    GameObject* list = W::Box(panelObject, "levelTargetList", {10, y}, {700, 500});
    panel->levelTargetContainer = RectTransform::Of(*W::Box(list, "levelTargetContainer", {0, 0}, {700, 0}));
    panel->levelTargetItemObject = Row(area, "LevelTargetItem");
}

inline void EditorSceneBuilder::BuildInitGenerateLibItem(engine::GameObject& templates) {
    engine::GameObject* colorRow = Widgets::Centred(&templates, "InitGenerateLibItem", {0, 0.5f}, {80, 36});
    colorRow->AddComponent<engine::ui::Image>();
    Widgets::Label(colorRow);
    colorRow->AddComponent<engine::ui::Toggle>();
    colorRow->AddComponent<InitGenerateLibItem>();
}

inline void EditorSceneBuilder::BuildGenerateLibOjbectItem(engine::GameObject& templates) {
    using namespace engine;
    using namespace engine::ui;
    using W = Widgets;
    // The parts placed by anchors across the row, the two condition inputs sharing a span (the first
    // narrowed for the code type leaves the second visible).
    GameObject* entryRow = W::Centred(&templates, "GenerateLibOjbectItem", {0.5f, 1}, {660, 36});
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
}

inline void EditorSceneBuilder::BuildGenerateLibItem(engine::GameObject& templates) {
    using W = Widgets;
    engine::GameObject* libRow = W::Centred(&templates, "GenerateLibItem", {0.5f, 1}, {680, 310});
    libRow->AddComponent<engine::ui::Image>();
    auto* lib = libRow->AddComponent<GenerateLibItem>();
    lib->titleInput = W::Input(libRow, "titleInput", {5, -5}, {200, 36});
    lib->typeDropdown = W::Dropdown(libRow, "typeDropdown", {215, -5}, {200, 36});
    lib->addItemButton = W::Button(libRow, "addItemButton", {425, -5}, {120, 36});
    lib->deleteLibButton = W::Button(libRow, "deleteLibButton", {555, -5}, {115, 36});
    engine::GameObject* items = W::Box(libRow, "itemList", {5, -45}, {670, 260});
    lib->itemContainer = W::Container(items, "itemContainer", {0, 1}, {1, 1}, {0.5f, 1});
    lib->itemObject = Row(templates, "GenerateLibOjbectItem");
}

inline void EditorSceneBuilder::BuildGenerateLibSetting(engine::GameObject& area) {
    using W = Widgets;
    engine::GameObject* panelObject = W::SidePanel(area, "GenerateLibSetting");
    auto* panel = panelObject->AddComponent<GenerateLibSettingManager>();
    // The colour toggles in a strip along the top: the container hangs from the strip's left edge over its
    // height.
    engine::GameObject* strip = W::Box(panelObject, "initGenerateLibList", {10, -5}, {700, 40});
    panel->initGenerateLibContainer =
        W::Container(strip, "initGenerateLibContainer", {0, 0}, {0, 1}, {0, 0.5f});
    panel->addLibButton = W::Button(panelObject, "addLibButton", {10, -50}, {200, 36});
    // The library rows down a list stretched across its view.
    engine::GameObject* view = W::Box(panelObject, "libList", {10, -90}, {700, 900});
    panel->libContainer = W::Container(view, "libContainer", {0, 1}, {1, 1}, {0.5f, 1});
    panel->initGenerateLibItemObject = Row(area, "InitGenerateLibItem");
    panel->libObject = Row(area, "GenerateLibItem");
}

}  // namespace LevelEditor
