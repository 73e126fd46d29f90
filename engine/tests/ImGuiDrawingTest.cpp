// The immediate-mode windows drawn on top of the screen: the layout of a pass's record into the draw list,
// and a golden picture of a window as the debug console draws one (a title, a text, a row of tabs, a button),
// failing when what it shows changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DrawingFixture.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/render/ImGuiDrawer.h"
#include "engine/ui/GlyphCache.h"
#include "engine/ui/ImGui.h"

using namespace engine;
using drawingtest::DrawingFixture;
namespace gui = engine::imgui;
using Kind = render::ImGuiDrawer::Kind;

namespace {

// A page of the console: its window, a coloured count, a row of tabs, and a button beside a toggle.
class Page : public gui::GuiBehaviour {
public:
    Rect window{6, 6, 116, 90};
    std::string title = "<b>DEBUGGER</b>";
    std::string text = "<color=#ffcc00>3</color> \xe9\x94\x99\xe8\xaf\xaf errors";
    int tab = 0;
    bool button = true;
    float scale = 1;
    std::function<void()> outside, after;  // controls drawn outside the window, before and after it

    void OnGui() override {
        gui::Matrix(Mat4::Scale({scale, scale, 1}));
        if (outside) outside();
        window = gui::Window(
            0, window,
            [this](int) {
                gui::DragWindow({0, 0, 1000, 18});
                tab = gui::Toolbar(tab, {"Log", "Info"});
                gui::Label(text);
                gui::BeginHorizontal();
                if (button) gui::Button("Clear", {gui::Width(44)});
                gui::Toggle(true, "Lock");
                gui::EndHorizontal();
            },
            title);
        if (after) after();
    }
};

class ImGuiDrawingTest : public DrawingFixture {
protected:
    Page* MakePage() {
        Camera* c = GameObject::Create("Camera")->AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = {0.35f, 0.5f, 0.45f, 1};
        return GameObject::Create("Debugger")->AddComponent<Page>();
    }
    // The rectangle of the first command of that kind and text.
    static Rect RectOf(Kind kind, std::string_view text) {
        for (const auto& c : render::ImGuiDrawer::Layout())
            if (c.kind == kind && c.text == text) return c.rect;
        ADD_FAILURE() << "nothing drawn for " << text;
        return {};
    }
};

// Controls stack downwards inside the window under its title bar, each as wide as the window's inside; a
// horizontal row goes left to right, a control without a width as wide as its text; controls drawn outside
// windows stack from the screen's top left, those after a window below those before it.
TEST_F(ImGuiDrawingTest, TheRecordIsLaidOutIntoTheWindowsAndRows) {
    using render::ImGuiDrawer;
    Page* page = MakePage();
    page->outside = [] { gui::Label("outside"); };
    page->after = [] { gui::Label("after"); };
    Frame();
    const float left = 6 + ImGuiDrawer::kPadding, width = 116 - 2 * ImGuiDrawer::kPadding;
    const float top = 6 + ImGuiDrawer::kTitleBar + ImGuiDrawer::kPadding, line = ImGuiDrawer::kLine;
    const float step = line + ImGuiDrawer::kSpacing;
    EXPECT_EQ(RectOf(Kind::Fill, {}), Rect(6, 6, 116, 90)) << "the window's panel";
    EXPECT_EQ(RectOf(Kind::Text, "<b>DEBUGGER</b>"), Rect(6, 6, 116, ImGuiDrawer::kTitleBar));
    EXPECT_EQ(RectOf(Kind::Text, "Log"), Rect(left, top, width / 2, line));
    EXPECT_EQ(RectOf(Kind::Text, "Info"), Rect(left + width / 2, top, width / 2, line));
    const Rect label = RectOf(Kind::Text, page->text);
    EXPECT_EQ(label.y, top + step);
    EXPECT_NEAR(label.x, left, ImGuiDrawer::kPadding);
    EXPECT_EQ(RectOf(Kind::Text, "Clear"), Rect(left, top + 2 * step, 44, line));
    const Rect lock = RectOf(Kind::Text, "Lock");
    EXPECT_EQ(lock.y, top + 2 * step);
    EXPECT_GT(lock.x, left + 44) << "after the button in the row";
    EXPECT_LT(lock.xMax(), left + width) << "a toggle without a width is as wide as its text";
    const Rect outside = RectOf(Kind::Text, "outside");
    EXPECT_EQ(outside.y, 0);
    EXPECT_LT(outside.x, ImGuiDrawer::kPadding);
    EXPECT_EQ(RectOf(Kind::Text, "after").y, line + ImGuiDrawer::kSpacing)
        << "below the first, past the window";

    // Nothing recorded, nothing drawn: the screen is the camera's.
    page->Enabled(false);
    goldentest::Picture plain = Frame();
    EXPECT_EQ(plain.pixels[0], Color32(89, 128, 115, 255));
    EXPECT_TRUE(render::ImGuiDrawer::Layout().empty());
}

TEST_F(ImGuiDrawingTest, AConsoleWindowMatchesItsGoldenAndChangesFailIt) {
    ASSERT_TRUE(ui::GlyphCache::Instance().Available()) << "the font file " << ui::GlyphCache::kDefaultPath;
    Restart(128, 104);
    MakePage();
    EXPECT_TRUE(goldentest::MatchesGolden("imgui_window", Frame()));

    struct Change {
        const char* what;
        std::function<void(Page&)> apply;
    };
    const Change changes[] = {
        {"the window moved by one pixel", [](Page& p) { p.window.x += 1; }},
        {"the title", [](Page& p) { p.title = "<b>DEBUGGEP</b>"; }},
        {"the text's colour",
         [](Page& p) { p.text = "<color=#ffcc10>3</color> \xe9\x94\x99\xe8\xaf\xaf errors"; }},
        {"another tab chosen", [](Page& p) { p.tab = 1; }},
        {"the button removed", [](Page& p) { p.button = false; }},
        {"a larger drawing matrix", [](Page& p) { p.scale = 1.1f; }},
    };
    const goldentest::Picture expected = Golden("imgui_window");
    for (const Change& change : changes) {
        Restart(128, 104);
        Page* page = MakePage();
        ASSERT_EQ(goldentest::CountDifferences(Frame(), expected, 2), 0) << "as built";
        change.apply(*page);
        EXPECT_GT(goldentest::CountDifferences(Frame(), expected, 2), 0) << change.what;
    }
}

}  // namespace
