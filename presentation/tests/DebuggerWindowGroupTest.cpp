// The debug console's page tree: registration by path with its refusals, lookup, selection, and what a group
// passes on to its selected page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "presentation/debugger/DebuggerWindowGroup.h"
#include "presentation/tests/DebuggerFixture.h"

namespace {

using VAvivozozo::DebuggerWindowGroup;
using VAvivozozo::IDebuggerWindow;
using VAvivozozo::IDebuggerWindowGroup;

// A page that records the steps it is given, tagged with its name.
class Page : public IDebuggerWindow {
public:
    // The call list is kept by reference, so it has to outlive the page. In these tests it is a
    // fixture member, while the groups holding the pages are locals of the test body and go first.
    Page(std::string name, std::vector<std::string>& calls) : m_name(std::move(name)), m_calls(calls) {}
    void Initialize(std::span<const std::any>) override { m_calls.push_back(m_name + ".Initialize"); }
    void Shutdown() override { m_calls.push_back(m_name + ".Shutdown"); }
    void OnEnter() override { m_calls.push_back(m_name + ".OnEnter"); }
    void OnLeave() override { m_calls.push_back(m_name + ".OnLeave"); }
    // std::to_string writes a float with six decimals, so OnUpdate(0.5f, 0.25f) on "console" is
    // recorded as "console.OnUpdate 0.500000 0.250000". The expected lists below rely on that
    // form.
    void OnUpdate(float e, float r) override {
        m_calls.push_back(m_name + ".OnUpdate " + std::to_string(e) + " " + std::to_string(r));
    }
    void OnDraw() override { m_calls.push_back(m_name + ".OnDraw"); }

private:
    std::string m_name;
    // One list is shared by the pages of a test, so the order of steps across different pages can
    // be compared, not just the steps of one page.
    std::vector<std::string>& m_calls;
};

// The tree as text: "name" for a page, "name[...]" for a group, entries joined by ",". Entries are reached by
// selection, since a path cannot name an empty segment's group on its own.
std::string Tree(IDebuggerWindowGroup& group) {
    std::string out;
    std::vector<std::string> names = group.GetDebuggerWindowNames();
    // The walk moves the group's selection, so the index is kept here and put back before
    // returning. A test can then print a tree without changing what is selected.
    int selected = group.SelectedIndex();
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += ",";
        out += names[i];
        group.SelectedIndex(static_cast<int>(i));
        // The cast gives null for a plain page, which leaves the bare name. For a group the walk
        // recurses, and the inner call restores the inner selection in the same way. A group with
        // an empty name adds only its brackets, so "/a" prints as "[a]".
        if (auto sub = std::dynamic_pointer_cast<IDebuggerWindowGroup>(group.SelectedWindow()))
            out += "[" + Tree(*sub) + "]";
    }
    group.SelectedIndex(selected);
    return out;
}

class DebuggerWindowGroupTest : public debuggertest::DebuggerTest {
protected:
    // The name given here only tags the recorded steps. The name in the tree comes from the path
    // used at registration, so the two may differ, as with "console" under "Console".
    std::shared_ptr<Page> NewPage(const std::string& name) { return std::make_shared<Page>(name, calls); }
    std::vector<std::string> calls;
};

// The part before the first slash names a group and the rest is registered inside it by the same
// rule. "a//b" gives group "a" with the rest "/b", then a group with an empty name holding "b",
// hence "a[[b]]". A slash that ends the path does not split: "a/b/" gives group "a" holding a page
// named "b/".
TEST_F(DebuggerWindowGroupTest, PathsSplitAtTheirFirstSlashAndRefusalsAreLoggedErrors) {
    struct Case {
        std::vector<std::string> paths;
        std::string tree;
        std::vector<std::string> errors;
    };
    const std::string registered = "Debugger window has been registered.";
    const std::string notGroup = "Debugger window has been registered, can not create debugger window group.";
    // A row holds the paths in registration order, the resulting tree and the errors expected. A
    // refused path leaves the tree as it was and does not stop the next one: after "" is refused,
    // "Console" is still registered.
    const Case cases[] = {
        {{"Console", "Console"}, "Console", {registered}},
        {{"Console", "Console/X"}, "Console", {notGroup}},
        {{"Information/Other/Web Player"}, "Information[Other[Web Player]]", {}},
        {{"a/"}, "a/", {}},
        {{"/a"}, "[a]", {}},
        {{"a//b"}, "a[[b]]", {}},
        {{"a/b/"}, "a[b/]", {}},
        {{"", "Console"}, "Console", {"Path is invalid."}},
        {{"Information/Input/Summary", "Information/Input/Touch", "Information/System"},
         "Information[Input[Summary,Touch],System]",
         {}},
        {{"x", "X"}, "x,X", {}},  // names compare exactly
    };
    for (const Case& c : cases) {
        DebuggerWindowGroup group;
        // The capture is made anew for each row and before the first registration, so the errors
        // compared are those of this row alone.
        engine::log::Capture capture;
        for (const std::string& path : c.paths)
            group.RegisterDebuggerWindow(path, NewPage(path));
        EXPECT_EQ(Tree(group), c.tree) << c.paths.back();
        EXPECT_EQ(capture.Messages(engine::log::Type::Error), c.errors) << c.paths.back();
    }
}

TEST_F(DebuggerWindowGroupTest, NamesGrowInRegistrationOrderAndLookupsFollowThePath) {
    DebuggerWindowGroup group;
    EXPECT_TRUE(group.GetDebuggerWindowNames().empty());
    auto console = NewPage("console"), system = NewPage("system"), touch = NewPage("touch");
    group.RegisterDebuggerWindow("Console", console);
    EXPECT_EQ(group.GetDebuggerWindowNames(), (std::vector<std::string>{"Console"}));
    group.RegisterDebuggerWindow("Information/System", system);
    EXPECT_EQ(group.GetDebuggerWindowNames(), (std::vector<std::string>{"Console", "Information"}));
    // Both "Information" and the new "Input" level are groups here. The top level gains no name,
    // because the group "Information" already exists, so the count stays at 2.
    group.RegisterDebuggerWindow("Information/Input/Touch", touch);
    EXPECT_EQ(group.DebuggerWindowCount(), 2);

    EXPECT_EQ(group.GetDebuggerWindow("Console"), console);
    EXPECT_EQ(group.GetDebuggerWindow("Information/System"), system);
    EXPECT_EQ(group.GetDebuggerWindow("Information/Input/Touch"), touch);
    // The misses cover an empty path, a name differing in case, an absent entry inside a group, a
    // page used as if it were a group, an absent first segment, and a path going on beyond a page.
    for (const char* missing : {"", "console", "Information/Nothing", "Console/System", "Nothing/System",
                                "Information/Input/Touch/More"})
        EXPECT_EQ(group.GetDebuggerWindow(missing), nullptr) << missing;
    // A page shared with its maker: the group holds the same object.
    EXPECT_EQ(console.use_count(), 2);
}

TEST_F(DebuggerWindowGroupTest, SelectionSetsIndexesOnlyAndANegativeIndexSelectsNothing) {
    DebuggerWindowGroup group;
    EXPECT_EQ(group.SelectedWindow(), nullptr);  // empty: nothing selected
    auto console = NewPage("console"), system = NewPage("system"), screen = NewPage("screen");
    group.RegisterDebuggerWindow("Console", console);
    group.RegisterDebuggerWindow("Information/System", system);
    group.RegisterDebuggerWindow("Information/Screen", screen);
    // The index starts at 0, so the first registered entry is selected without any call.
    EXPECT_EQ(group.SelectedIndex(), 0);
    EXPECT_EQ(group.SelectedWindow(), console);
    auto information = std::dynamic_pointer_cast<DebuggerWindowGroup>(group.GetDebuggerWindow("Information"));
    ASSERT_TRUE(information);
    EXPECT_EQ(information->SelectedWindow(), system);  // a new group's first entry

    // One call sets an index on each level of the path: 1 in the outer group for "Information" and
    // 1 inside it for "Screen".
    EXPECT_TRUE(group.SelectDebuggerWindow("Information/Screen"));
    EXPECT_EQ(group.SelectedIndex(), 1);
    EXPECT_EQ(information->SelectedIndex(), 1);
    // A failed selection must leave the inner index alone, so "Screen" stays selected after the
    // missing name.
    EXPECT_FALSE(group.SelectDebuggerWindow("Information/Missing"));
    EXPECT_EQ(information->SelectedIndex(), 1);
    EXPECT_FALSE(group.SelectDebuggerWindow("Missing"));
    EXPECT_FALSE(group.SelectDebuggerWindow("Console/Screen"));
    EXPECT_FALSE(group.SelectDebuggerWindow(""));
    EXPECT_EQ(group.SelectedIndex(), 1);
    EXPECT_TRUE(calls.empty());  // neither OnLeave nor OnEnter

    group.SelectedIndex(-1);
    EXPECT_EQ(group.SelectedWindow(), nullptr);
    // With two entries the valid indexes are 0 and 1. The setter accepts 2, and the selected
    // window is then null instead of an out-of-range access.
    group.SelectedIndex(2);
    EXPECT_EQ(group.SelectedWindow(), nullptr);
    // With no entry selected, the group drops the steps it is given, so neither page records
    // anything.
    group.OnEnter();
    group.OnUpdate(1, 2);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DebuggerWindowGroupTest, TheSelectedEntryGetsTheStepsAndShutdownReachesEveryEntry) {
    DebuggerWindowGroup group;
    group.RegisterDebuggerWindow("Console", NewPage("console"));
    group.RegisterDebuggerWindow("Information/System", NewPage("system"));
    group.RegisterDebuggerWindow("Information/Screen", NewPage("screen"));
    group.Initialize({});
    group.OnDraw();
    EXPECT_TRUE(calls.empty());  // the console draws the tabs; nothing is initialised through a group

    group.OnEnter();
    group.OnUpdate(0.5f, 0.25f);
    group.OnLeave();
    // Changing the index sends no OnLeave or OnEnter. That is why the expected list has an
    // OnUpdate for "system" but no OnEnter before it.
    group.SelectedIndex(1);
    group.OnUpdate(0.5f, 0.25f);  // through the sub-group to its selected page
    EXPECT_EQ(calls, (std::vector<std::string>{"console.OnEnter", "console.OnUpdate 0.500000 0.250000",
                                               "console.OnLeave", "system.OnUpdate 0.500000 0.250000"}));
    calls.clear();
    // Shutdown goes through the entries in registration order and down into the sub-group, so
    // "screen" is reached although it was never selected. Afterwards the group is empty.
    group.Shutdown();
    EXPECT_EQ(calls, (std::vector<std::string>{"console.Shutdown", "system.Shutdown", "screen.Shutdown"}));
    EXPECT_EQ(group.DebuggerWindowCount(), 0);
    EXPECT_TRUE(group.GetDebuggerWindowNames().empty());
}

}  // namespace
