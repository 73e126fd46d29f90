/*
 * Loads object trees from JSON text, clones them and checks the values, references and creation
 * hooks that result, then the messages for bad input. The fixture registers Panel and points its
 * static log at a vector of its own; Panel's creation hook appends to that log, so the tests read
 * from it whether hooks ran, in what order and what the references held by then. A loaded template
 * leaves the log empty, an instance fills it, and a clone put under a dormant parent leaves it
 * empty until that parent is itself instantiated.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/assets/Template.h"

namespace demo {

struct Row {
    std::string label;
    int count = 0;
    // The names given here are the keys a row may have in JSON; "labl" in the last test is refused
    // because it matches neither.
    void Reflect(engine::FieldVisitor& v) {
        v.Field("label", label);
        v.Field("count", count);
    }
};

// A component with every kind of field, including references into its own tree.
class Panel : public engine::Component {
public:
    enum class Mode { Off, On };
    float duration = 1.5f;
    int64_t big = 0;
    bool flag = false;
    std::string title;
    engine::Vec3 offset;
    // Starts with alpha 1, so the three numbers in kTemplate's "tint" give (0.5, 0.5, 0.5, 1).
    engine::Color tint = engine::Color::White();
    // Written as its number in a template: 1 is On.
    Mode mode = Mode::Off;
    std::vector<std::string> options;
    std::vector<Row> rows;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Panel> peer;
    // Static because the engine makes the clones, which leaves the test no chance to hand each one
    // a log. It is not owned, and null turns recording off.
    static inline std::vector<std::string>* created = nullptr;

    // The names are the keys accepted under "fields". A key that is not listed is an error, so
    // renaming one here breaks the templates that use it.
    void Reflect(engine::FieldVisitor& v) override {
        v.Field("duration", duration);
        v.Field("big", big);
        v.Field("flag", flag);
        v.Field("title", title);
        v.Field("offset", offset);
        v.Field("tint", tint);
        v.Field("mode", mode);
        v.Field("options", options);
        v.Field("rows", rows);
        v.Field("target", target);
        v.Field("peer", peer);
    }

protected:
    // Adds "owner:path of target", or "-" for a null target. The path starts at the outermost
    // parent, so "ImageBg:UIRoot/Dialog" shows both that the reference was set and that the clone
    // already hung under UIRoot when the hook ran.
    void OnCreate() override {
        // Creation hooks of a clone see its references already pointing into the clone.
        if (created) created->push_back(Owner().Name() + ":" + (target ? target->Path() : "-"));
    }
};

}  // namespace demo

using namespace engine;
using demo::Panel;

namespace {

// The value of "big" is 2^53 + 1, which a double cannot hold: read through one, it would come out
// as 9007199254740992. Reference paths start below the root, so "ImageBg/ButtonExit" leaves out
// "Dialog".
const char* kTemplate = R"({
  "name": "Dialog",
  "layer": "UI",
  "components": [{"type": "demo.Panel", "fields": {
      "duration": 2.5, "big": 9007199254740993, "flag": true, "title": "Hello \"you\"",
      "offset": [1, 2], "tint": [0.5, 0.5, 0.5], "mode": 1,
      "options": ["a", "b"], "rows": [{"label": "x", "count": 3}, {"label": "y"}],
      "target": {"ref": "ImageBg/ButtonExit"}, "peer": {"ref": "ImageBg", "component": "demo.Panel"}}}],
  "children": [
    {"name": "ImageBg", "position": [0, 10, 0],
     "components": [{"type": "demo.Panel", "enabled": false, "fields": {"target": {"ref": "."}}}],
     "children": [{"name": "ButtonExit", "active": false}]}
  ]
})";

class Templates : public ::testing::Test {
protected:
    // Registration has to come before any template is read, since a component is found by its type
    // text and an unknown one is an error.
    void SetUp() override {
        RegisterComponent<Panel>();
        Panel::created = &created;
        player.Boot();
    }
    // The log belongs to a fixture that is destroyed after each test; a pointer left behind would
    // let a later hook write into a dead vector.
    void TearDown() override { Panel::created = nullptr; }
    std::vector<std::string> created;
    Player player;
};

TEST_F(Templates, JsonTemplatesLoadFieldsAndReferences) {
    auto t = Template::FromJsonText(kTemplate);
    EXPECT_TRUE(created.empty());  // dormant: no hook runs
    const GameObject& root = t->Root();
    EXPECT_EQ(root.Layer(), 5);
    const Panel* p = root.GetComponent<Panel>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->duration, 2.5f);
    EXPECT_EQ(p->big, 9007199254740993LL);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->title, "Hello \"you\"");
    EXPECT_EQ(p->offset, Vec3(1, 2, 0));
    EXPECT_EQ(p->tint, Color(0.5f, 0.5f, 0.5f, 1));  // missing elements keep their values
    EXPECT_EQ(p->mode, Panel::Mode::On);
    EXPECT_EQ(p->options, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(p->rows.size(), 2u);
    EXPECT_EQ(p->rows[0].count, 3);
    EXPECT_EQ(p->rows[1].label, "y");
    // Compared by address: the reference must be the very object in the template's tree, not one
    // that looks like it.
    EXPECT_EQ(p->target.get(), root.Find("ImageBg/ButtonExit"));
    EXPECT_EQ(p->peer.get(), root.Find("ImageBg")->GetComponent<Panel>());
    EXPECT_FALSE(root.Find("ImageBg")->GetComponent<Panel>()->Enabled());
}

TEST_F(Templates, ClonesKeepTheNameRunHooksAtOnceAndPointIntoThemselves) {
    auto t = Template::FromJsonText(kTemplate);
    GameObject* parent = GameObject::Create("UIRoot");
    GameObject* a = t->Instantiate(parent);
    // A second clone shows that references follow their own copy; if they led to the template or
    // to the first clone, the checks on pb would fail.
    GameObject* b = t->Instantiate(parent);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Name(), "Dialog");
    EXPECT_EQ(a->Parent(), parent);
    // "." refers to the template's root.
    EXPECT_EQ(created,
              (std::vector<std::string>{"Dialog:UIRoot/Dialog/ImageBg/ButtonExit", "ImageBg:UIRoot/Dialog",
                                        "Dialog:UIRoot/Dialog/ImageBg/ButtonExit", "ImageBg:UIRoot/Dialog"}));
    Panel* pa = a->GetComponent<Panel>();
    Panel* pb = b->GetComponent<Panel>();
    EXPECT_EQ(pa->target.get(), a->Find("ImageBg/ButtonExit"));
    EXPECT_EQ(pb->target.get(), b->Find("ImageBg/ButtonExit"));
    EXPECT_EQ(pa->peer.get(), a->Find("ImageBg")->GetComponent<Panel>());
    EXPECT_EQ(pa->rows[0].count, 3);
    EXPECT_FALSE(a->Find("ImageBg/ButtonExit")->ActiveSelf());
    EXPECT_EQ(a->Find("ImageBg")->GetTransform().LocalPosition(), Vec3(0, 10, 0));

    // A clone of a live object; references leaving the tree stay as they are.
    GameObject* outside = GameObject::Create("Outside");
    pa->target = outside;
    // The source hangs under UIRoot, but the copy is made without a parent and becomes a root.
    GameObject* c = Instantiate(*a, Vec3(3, 0, 0), Quat::Identity());
    EXPECT_EQ(c->GetComponent<Panel>()->target.get(), outside);
    EXPECT_EQ(c->GetTransform().Position(), Vec3(3, 0, 0));
    EXPECT_EQ(c->Parent(), nullptr);
}

TEST_F(Templates, ADormantParentKeepsItsClonesDormant) {
    auto t = Template::FromJsonText(kTemplate);
    auto holder = GameObject::CreateDormant("Holder");
    Instantiate(t->Root(), holder.get());
    EXPECT_TRUE(created.empty());
    // Takes over the holder together with the clone inside it, so the holder pointer is empty from
    // here on.
    auto copy = Template(std::move(holder));
    GameObject* live = copy.Instantiate();
    EXPECT_EQ(live->ChildCount(), 1u);
    // One entry for each Panel, on Dialog and on ImageBg; the hooks held back under the holder run
    // for the new instance.
    EXPECT_EQ(created.size(), 2u);
}

TEST_F(Templates, BadTemplatesAreClearErrors) {
    struct Case {
        const char* json;
        // Only a part of the message, so the wording around it may change. "A/B.position" checks
        // that a nested object is named by its path.
        const char* fragment;
    } cases[] = {
        {R"({"name": "A", "components": [{"type": "no.Such"}]})", "unknown component type 'no.Such'"},
        {R"({"name": "A", "components": [{"type": "demo.Panel", "fields": {"durration": 1}}]})",
         "durration: no such field"},
        {R"({"name": "A", "components": [{"type": "demo.Panel", "fields": {"duration": "x"}}]})",
         "duration: expected a number"},
        {R"({"name": "A", "components": [{"type": "demo.Panel", "fields": {"target": {"ref": "Missing"}}}]})",
         "no object at 'Missing'"},
        {R"({"name": "A", "components": [{"type": "demo.Panel", "fields": {"rows": [{"labl": "x"}]}}]})",
         "labl: no such field"},
        {R"({"name": "A", "colour": 1})", "unknown member 'colour'"},
        {R"({"name": "A", "children": [{"name": "B", "position": [1]}]})", "A/B.position"},
        {R"([1, 2])", "must be a JSON object"},
        {R"({"name": [{"name": "B"}]})", ".name: expected a text"},
        {R"({"name": "A", "rotation": [0, 0, "x", 1]})", "A.rotation"},
        {R"({"name": "A", "components": [{"type": "demo.Panel", "enabled": 1}]})",
         "enabled: expected true or false"},
        {R"({"name": )", "not valid JSON"},
    };
    for (const auto& c : cases) {
        // An accepted template is recorded as a failure and the loop goes on to the next case. An
        // exception of another type is not caught here and ends the whole test.
        try {
            Template::FromJsonText(c.json);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

}  // namespace
