#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/assets/Template.h"
#include "engine/assets/TemplateWriter.h"
#include "engine/assets/TextAsset.h"
#include "engine/ui/UiEvent.h"

namespace writertest {

struct Entry {
    std::string label;
    int count = 0;
    engine::Color tint = engine::Color::White();
    void Reflect(engine::FieldVisitor& v) {
        v.Field("label", label);
        v.Field("count", count);
        v.Field("tint", tint);
    }
};

// One field of every kind, with construction values that are not all zero, so a written file holds exactly
// the fields that differ from them.
class Widget : public engine::Component {
public:
    enum class Mode { Off, On, Auto };
    float ratio = 0.25f;
    double precise = 0.1;
    int64_t big = 7;
    bool flag = true;
    std::string title = "untitled";
    engine::Vec2 size{100, 100};
    engine::Vec3 offset;
    engine::Color tint = engine::Color::White();
    engine::Quat turn;
    engine::Rect area{0, 0, 1, 1};
    Mode mode = Mode::Off;
    std::vector<int> counts;
    std::vector<Entry> entries;
    Entry main;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Widget> peer;
    engine::Ref<engine::Component> any;
    engine::Ref<engine::TextAsset> notes;
    std::vector<engine::ui::PersistentCall> calls;

    void Reflect(engine::FieldVisitor& v) override {
        v.Field("ratio", ratio);
        v.Field("precise", precise);
        v.Field("big", big);
        v.Field("flag", flag);
        v.Field("title", title);
        v.Field("size", size);
        v.Field("offset", offset);
        v.Field("tint", tint);
        v.Field("turn", turn);
        v.Field("area", area);
        v.Field("mode", mode);
        v.Field("counts", counts);
        v.Field("entries", entries);
        v.Field("main", main);
        v.Field("target", target);
        v.Field("peer", peer);
        v.Field("any", any);
        v.Field("notes", notes);
        v.Field("calls", calls);
    }
};

class Other : public engine::Component {};
// No reader can make it: it has no default constructor.
class NeedsArgument : public engine::Component {
public:
    explicit NeedsArgument(int) {}
};

}  // namespace writertest

using namespace engine;
using writertest::Widget;

namespace {

class TemplateWriting : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterComponent<Widget>();
        RegisterComponent<writertest::Other>();
        notes.Name("notes");
        player.Boot();
    }
    std::unique_ptr<Template> Read(const Json& json) {
        return Template::FromJson(
            json, [this](std::string_view name, FieldVisitor::IsA isA, const std::type_info&) -> Object* {
                return name == "notes" && isA(&notes) ? &notes : nullptr;
            });
    }
    TextAsset notes;
    Player player;
};

// Each template is already in its written form: reading it and writing it again gives it back unchanged,
// and so does a second pass over the tree read from the written text.
TEST_F(TemplateWriting, WrittenTemplatesReadBackToTheSameTree) {
    const char* cases[] = {
        // An object that is all defaults writes its name alone; a component of defaults its type alone.
        R"({"name": "Plain"})",
        R"({"name": "Bare", "components": [{"type": "writertest.Widget"}]})",
        // Object members: activation, layer by name or number, tag, pose (a depth only where it is set).
        R"({"name": "Posed", "active": false, "layer": "UI", "tag": "Player", "position": [1.5, -2],
            "rotation": [0, 0, 0.7071068, 0.7071068], "scale": [2, 2, 3]})",
        R"({"name": "Deep", "layer": 17, "position": [0, 0, 4], "scale": [0.5, 0.5]})",
        // Numbers: a float in its shortest text, a double in full, integers beyond a double's precision.
        R"({"name": "N", "components": [{"type": "writertest.Widget", "fields": {
            "ratio": 0.1, "precise": 0.123456789012345, "big": 9007199254740993, "mode": 2}}]})",
        // Texts with escapes, booleans, and a disabled component.
        R"({"name": "T", "components": [{"type": "writertest.Widget", "enabled": false,
            "fields": {"flag": false, "title": "say \"hi\"\n\u00e9"}}]})",
        // Vectors leave out the tail equal to the construction value (down to two numbers).
        R"({"name": "V", "components": [{"type": "writertest.Widget", "fields": {
            "size": [100, 50], "offset": [0, 0, 1], "tint": [1, 1, 1, 0], "turn": [0, 1, 0, 0],
            "area": [0, 0, 2]}}]})",
        // Lists of numbers and of records (elements written whole), a nested record, persistent calls.
        R"({"name": "L", "components": [{"type": "writertest.Widget", "fields": {
            "counts": [3, 1, 2], "entries": [{"label": "a", "count": 0, "tint": [1, 1, 1, 1]},
            {"label": "b", "count": 2, "tint": [0, 0.5, 1, 1]}], "main": {"label": "m", "count": 1,
            "tint": [0.5, 1]}, "calls": [{"target": {"ref": "."}, "method": "OnOk", "argument": "",
            "passValue": true}]}}]})",
        // References: the root, a child by path, a component (named where another fits first), an asset.
        R"({"name": "R", "components": [{"type": "writertest.Other"}, {"type": "writertest.Widget",
            "fields": {"target": {"ref": "."}, "peer": {"ref": "A/B"},
            "any": {"ref": "A/B", "component": "writertest.Widget"}, "notes": {"asset": "notes"}}}],
            "children": [{"name": "A", "children": [{"name": "B", "components": [{"type": "writertest.Other"},
            {"type": "writertest.Widget", "fields": {"peer": {"ref": "."}}}]}]}]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const Json expected = json::Parse(text);
        const Json once = Read(expected)->ToJson();
        EXPECT_EQ(json::Dump(once), json::Dump(expected));
        const Json twice = Read(json::Parse(TemplateWriter::Text(once)))->ToJson();
        EXPECT_EQ(json::Dump(twice), json::Dump(expected));
    }
}

// A tree made in code reads back with every value and every reference in place, the references pointing
// into the tree that was read.
TEST_F(TemplateWriting, ATreeBuiltInCodeReadsBackEqual) {
    auto root = GameObject::CreateDormant("Dialog", true);
    auto* widget = root->AddComponent<Widget>();
    GameObject* childRaw = GameObject::Create("Child", root.get(), false);
    auto* other = childRaw->AddComponent<writertest::Other>();
    auto* inner = childRaw->AddComponent<Widget>();
    childRaw->GetTransform().LocalPosition({3, 4, 5});
    widget->ratio = 1.0f / 3;
    widget->precise = std::sqrt(2.0);
    widget->big = -(int64_t(1) << 60);
    widget->title = "tab\tnull";
    widget->size = {-0.5f, 1e-7f};
    widget->tint = {0.2f, 0.4f, 0.6f, 0.8f};
    widget->area = {1, 2, 3, 4};
    widget->mode = Widget::Mode::Auto;
    widget->counts = {5, -5};
    widget->entries = {{"x", 1, {0, 0, 0, 0}}};
    widget->main.label = "main";
    widget->target = childRaw;
    widget->peer = inner;
    widget->any = other;
    widget->notes = &notes;
    widget->calls.push_back({Ref<GameObject>(childRaw), "Close", "now", false});
    inner->peer = widget;

    const std::string text = TemplateWriter::Text(TemplateWriter().Write(*root));
    std::unique_ptr<Template> back = Read(json::Parse(text));
    GameObject& r = back->Root();
    auto* w = r.GetComponent<Widget>();
    ASSERT_NE(w, nullptr);
    GameObject* c = r.Find("Child");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->ActiveSelf());
    EXPECT_EQ(c->GetTransform().LocalPosition(), (Vec3{3, 4, 5}));
    EXPECT_EQ(w->ratio, widget->ratio);
    EXPECT_EQ(w->precise, widget->precise);
    EXPECT_EQ(w->big, widget->big);
    EXPECT_EQ(w->title, widget->title);
    EXPECT_EQ(w->size, widget->size);
    EXPECT_EQ(w->tint, widget->tint);
    EXPECT_EQ(w->area, widget->area);
    EXPECT_EQ(w->mode, Widget::Mode::Auto);
    EXPECT_EQ(w->counts, widget->counts);
    ASSERT_EQ(w->entries.size(), 1u);
    EXPECT_EQ(w->entries[0].tint, (Color{0, 0, 0, 0}));
    EXPECT_EQ(w->main.label, "main");
    EXPECT_EQ(w->target.get(), c);
    EXPECT_EQ(w->peer.get(), c->GetComponent<Widget>());
    EXPECT_EQ(w->any.get(), c->GetComponent<writertest::Other>());
    EXPECT_EQ(w->notes.get(), &notes);
    ASSERT_EQ(w->calls.size(), 1u);
    EXPECT_EQ(w->calls[0].target.get(), c);
    EXPECT_EQ(w->calls[0].method, "Close");
    EXPECT_EQ(w->calls[0].argument, "now");
    EXPECT_EQ(c->GetComponent<Widget>()->peer.get(), w);
    // Only what differs from a new component is written: the child's widget names its peer and no more.
    EXPECT_NE(text.find(R"({"type": "writertest.Widget", "fields": {"peer": {"ref": "."}}})"),
              std::string::npos)
        << text;
}

// What the reader could not take back is refused with the place named; a reference leaving the tree goes
// to the writer's taker when it has one, and is left out of the file.
TEST_F(TemplateWriting, WhatCannotBeReadBackIsAnError) {
    auto outside = GameObject::CreateDormant("Elsewhere", true);
    auto* outsideWidget = outside->AddComponent<Widget>();
    struct Case {
        const char* name;
        std::function<void(GameObject& root, Widget& w)> make;
        const char* fragment;
    } cases[] = {
        {"outside", [&](GameObject&, Widget& w) { w.target = outside.get(); },
         "W writertest.Widget.target: refers to"},
        {"nested outside",
         [&](GameObject&, Widget& w) { w.calls.push_back({Ref<GameObject>(outside.get())}); },
         "calls.0.target"},
        {"siblings of one name",
         [](GameObject& root, Widget& w) {
             for (int i = 0; i < 2; ++i)
                 GameObject::Create("Twin", &root);
             w.target = root.Child(1);
         },
         "'Twin' names another object first"},
        {"two components of a type",
         [](GameObject& root, Widget& w) {
             root.AddComponent<Widget>();
             w.peer = root.GetComponents<Widget>()[1];
         },
         "two components of type writertest.Widget"},
        {"not a finite number", [](GameObject&, Widget& w) { w.precise = std::nan(""); },
         "precise: a number must be finite"},
        {"a type no reader makes",
         [](GameObject& root, Widget&) { root.AddComponent<writertest::NeedsArgument>(1); },
         "writertest.NeedsArgument is not registered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = GameObject::CreateDormant("W", true);
        auto* w = root->AddComponent<Widget>();
        c.make(*root, *w);
        try {
            TemplateWriter().Write(*root);
            ADD_FAILURE() << "written";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }

    auto root = GameObject::CreateDormant("W", true);
    Widget* w = GameObject::Create("C", root.get())->AddComponent<Widget>();
    w->target = outside.get();
    w->any = outsideWidget;
    std::vector<std::string> taken;
    TemplateWriter writer;
    writer.onOutside = [&](const TemplateWriter::OutsideRef& r) {
        taken.push_back(r.object + " " + r.component + " " + r.field + " " + r.target->TypeName());
    };
    const Json j = writer.Write(*root);
    EXPECT_EQ(taken, (std::vector<std::string>{"C writertest.Widget target engine.GameObject",
                                               "C writertest.Widget any writertest.Widget"}));
    EXPECT_EQ(json::Dump(j["children"][0]["components"][0]), R"({"type":"writertest.Widget"})");
}

TEST_F(TemplateWriting, TheTextKeepsShortValuesOnOneLine) {
    const Json j = json::Parse(R"({"name": "A", "components": [{"type": "t", "fields": {"v": [1, 2]}}],
        "children": [{"name": "B"}]})");
    EXPECT_EQ(TemplateWriter::Text(j), R"({
  "name": "A",
  "components": [{"type": "t", "fields": {"v": [1, 2]}}],
  "children": [{"name": "B"}]
}
)");
}

}  // namespace
