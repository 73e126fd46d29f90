// The console page: capture from every thread into the bounded buffer, the line texts, the header's counts
// and filters, selection and the detail view, and the settings it keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/io/Settings.h"
#include "presentation/debugger/ConsoleBuffer.h"
#include "presentation/debugger/ConsoleWindow.h"
#include "presentation/tests/DebuggerFixture.h"

namespace {

using engine::log::Type;
using VAvivozozo::ConsoleBuffer;
using VAvivozozo::ConsoleWindow;
namespace gui = engine::imgui;

// Logs lines, queues input on `script`, runs frames with Step, and checks both the stored log
// nodes and the controls drawn in the last pass. Every test gets a page that is already
// initialized and shown. Text names a control, so a line or a header filter is found by what it
// currently displays. Queued input takes effect in the next Step, and a result that is drawn
// before the input is handled needs one Step more.
class ConsoleWindowTest : public debuggertest::DebuggerTest {
protected:
    void SetUp() override {
        DebuggerTest::SetUp();
        // Capture runs from Initialize to Shutdown, so a test may log before its first Step and
        // still find the lines in Logs().
        console = std::make_shared<ConsoleWindow>();
        console->Initialize({});
        Show(console);
    }
    void TearDown() override {
        // Some tests have already shut this page down themselves, so Shutdown has to bear a second
        // call.
        console->Shutdown();
        DebuggerTest::TearDown();
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& node : console->Logs())
            out.push_back(node->LogMessage());
        return out;
    }
    // The line toggles of the last pass (their texts start with a colour tag).
    static std::vector<std::string> Lines() {
        std::vector<std::string> out;
        // The header filters are toggles too, with texts such as "Info (1)"; rfind with position 0
        // can match only at the start, which makes it a prefix test.
        for (const gui::Control& c : gui::LastPass())
            if (c.kind == gui::ControlKind::Toggle && c.text.rfind("<color=#", 0) == 0) out.push_back(c.text);
        return out;
    }

    std::shared_ptr<ConsoleWindow> console;
};

TEST_F(ConsoleWindowTest, EveryLineOfEveryThreadIsCapturedOnce) {
    // The 4 * 50 worker lines and the two of the main thread must fit within the page's line
    // limit, since the oldest lines are dropped beyond it.
    constexpr int kThreads = 4, kLines = 50;
    engine::log::Info("main thread");
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                engine::log::Warning("worker " + std::to_string(t) + " line " + std::to_string(i));
        });
    engine::log::Assert("an assert");
    for (auto& w : workers)
        w.join();
    Step();  // the main-thread listeners get the workers' lines now; the console must not take them again
    Step();

    std::vector<std::string> messages = Messages();
    // 2 + 200 = 202; a line taken on its own thread and again through the main-thread listeners
    // would raise the number.
    EXPECT_EQ(messages.size(), 2u + kThreads * kLines);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; ++i) {
            std::string m = "worker " + std::to_string(t) + " line " + std::to_string(i);
            // Each text is unique by thread and index, so a count of 1 rules out both a lost and a
            // doubled line.
            EXPECT_EQ(std::count(messages.begin(), messages.end(), m), 1) << m;
        }
    console->RefreshCount();
    EXPECT_EQ(console->InfoCount(), 1);
    EXPECT_EQ(console->WarningCount(), kThreads * kLines);
    EXPECT_EQ(console->ErrorCount(), 1);  // the assert, kept as an error
    EXPECT_EQ(console->FatalCount(), 0);
    auto logs = console->Logs();
    // Four threads append in an unknown order, yet the numbers must rise strictly through the
    // list: numbering and storing have to happen as one step. The selection relies on these
    // numbers to identify a line.
    for (size_t i = 1; i < logs.size(); ++i)
        EXPECT_LT(logs[i - 1]->Sequence(), logs[i]->Sequence());

    // A huge message is kept whole; after Shutdown nothing more is taken.
    std::string huge(1 << 20, 'x');
    engine::log::Error(huge);
    EXPECT_EQ(console->Logs().back()->LogMessage().size(), huge.size());
    console->Shutdown();
    engine::log::Info("after shutdown");
    // The empty list shows two things: Shutdown dropped what was stored, and the later line was
    // not taken.
    EXPECT_TRUE(console->Logs().empty());
}

TEST_F(ConsoleWindowTest, TheBufferKeepsTheLastMaxLineLines) {
    struct Case {
        int maxLine;
        int lines;
        size_t kept;
        std::string first;  // oldest message kept
    };
    // One line over the limit drops just the oldest: 301 lines at 300 start with "1". Ten lines at
    // 3 leave "7", "8" and "9". A zero or negative limit keeps nothing.
    const Case cases[] = {
        {300, 301, 300, "1"}, {300, 300, 300, "0"}, {3, 10, 3, "7"}, {0, 5, 0, ""}, {-4, 5, 0, ""}};
    for (const Case& c : cases) {
        ConsoleBuffer buffer(c.maxLine);
        // Even numbers are plain and odd ones errors, so info plus error is the whole buffer; for
        // "7" to "9" that is 1 + 2.
        for (int i = 0; i < c.lines; ++i)
            buffer.Append(i % 2 ? Type::Error : Type::Plain, std::to_string(i), {}, {});
        auto lines = buffer.Snapshot();
        ASSERT_EQ(lines.size(), c.kept) << c.maxLine;
        // A limit of 0 or less leaves an empty snapshot, which has no front element to read.
        if (c.kept) {
            EXPECT_EQ(lines.front()->LogMessage(), c.first);
        }
        ConsoleBuffer::Counts counts = buffer.Count();
        EXPECT_EQ(static_cast<size_t>(counts.info + counts.error), c.kept);  // counts follow the drops
    }
    // Lowering the limit takes effect at the next line.
    ConsoleBuffer buffer(10);
    for (int i = 0; i < 10; ++i)
        buffer.Append(Type::Plain, std::to_string(i), {}, {});
    buffer.MaxLine(2);
    EXPECT_EQ(buffer.Size(), 10u);
    buffer.Append(Type::Warning, "last", {}, {});
    EXPECT_EQ(buffer.Size(), 2u);
    // "9" and "last" remain, so one info line and one warning are counted.
    EXPECT_EQ(buffer.Count(), (ConsoleBuffer::Counts{1, 1, 0, 0}));
}

TEST_F(ConsoleWindowTest, LinesCarryTheKindsColourTheTimeStampAndTheMessage) {
    // Hour, minute and second all become single digits, so the expected 09:05:03.042 also proves
    // the zero padding.
    engine::clock::SetForTest(debuggertest::FixedNow() - std::chrono::hours(4) - std::chrono::seconds(6));
    struct Case {
        Type type;
        std::string hex;
    };
    const Case cases[] = {{Type::Plain, "ffffffff"},
                          {Type::Warning, "ffeb04ff"},
                          {Type::Error, "ff0000ff"},
                          {Type::Assert, "ff0000ff"},
                          {Type::Exception, "b23333ff"}};
    for (const Case& c : cases) {
        console->Clear();
        engine::log::Write(c.type, "Ready");
        EXPECT_EQ(console->GetLogString(*console->Logs().back()),
                  "<color=#" + c.hex + ">[09:05:03.042] Ready</color>");
    }
    // An assert is turned into an error when it is stored, so the colour lookup does not know the
    // kind and answers white.
    EXPECT_EQ(ConsoleWindow::HexText(console->GetLogStringColor(Type::Assert)),
              "ffffffff");  // not a stored kind

    // Logs() returns a temporary list; holding the shared pointer keeps the node alive for the
    // reference below.
    std::shared_ptr<const VAvivozozo::LogNode> last = console->Logs().back();
    const VAvivozozo::LogNode& node = *last;
    console->DateTimeFormat("");
    EXPECT_EQ(console->GetLogString(node), "<color=#b23333ff>Ready</color>");
    // The brackets of the default stamp belong to its format. This format has none, and its
    // trailing space is what parts the time from the message.
    console->DateTimeFormat("yyyy-MM-dd HH:mm ");
    EXPECT_EQ(console->GetLogString(node), "<color=#b23333ff>2024-05-01 09:05 Ready</color>");
    {
        engine::log::Capture capture;
        // The quote is never closed, so the format is refused with one error. Lines then carry no
        // stamp at all; the previous format does not stay in force.
        console->DateTimeFormat("'unterminated");
        EXPECT_EQ(capture.Count(Type::Error), 1u);
    }
    EXPECT_EQ(console->GetLogString(node), "<color=#b23333ff>Ready</color>");
    // Each channel becomes two hex digits in the order red, green, blue, alpha: 1, 2, 3, 4 give
    // 01020304.
    console->FatalColor({1, 2, 3, 4});
    EXPECT_EQ(console->GetLogString(node), "<color=#01020304>Ready</color>");

    // The drawn lines follow a change of format or colour.
    console->DateTimeFormat(ConsoleWindow::DefaultDateTimeFormat);
    console->Clear();
    engine::log::Exception("Ready");
    Step();
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "<color=#01020304>[09:05:03.042] Ready</color>");
    console->FatalColor({178, 51, 51, 255});
    Step();
    EXPECT_EQ(Lines()[0], "<color=#b23333ff>[09:05:03.042] Ready</color>");
}

TEST_F(ConsoleWindowTest, TheHeaderCountsEveryLineWhileTheFiltersChooseWhatShows) {
    engine::log::Info("info");
    engine::log::Warning("warning");
    engine::log::Error("error");
    engine::log::Assert("assert");
    engine::log::Exception("fatal");
    Step();
    EXPECT_EQ(Lines().size(), 5u);  // nothing stored: every kind shows
    // The assert counts as an error, hence "Error (2)" from five lines of five kinds.
    for (const char* toggle : {"Info (1)", "Warning (1)", "Error (2)", "Fatal (1)", "Lock Scroll"})
        EXPECT_EQ(Find(toggle)->value, "True") << toggle;
    EXPECT_EQ(*Find("Clear All")->width, 100);
    EXPECT_EQ(*Find("Info (1)")->width, 90);
    // The value is the largest float, a position past the end of any content.
    EXPECT_EQ(Find("ScrollView#0")->value, "(0, 3.4028235e+38)");  // locked: at the end

    // The count is part of the control's name: one more logged error would make it "Error (3)",
    // and this name would no longer match.
    script.SetToggle("Error (2)", false);
    Step();
    EXPECT_EQ(Lines().size(), 3u);
    script.SetToggle("Info (1)", false);
    script.SetToggle("Warning (1)", false);
    script.SetToggle("Fatal (1)", false);
    // While the lock is on, the position is forced to the end, so it must be off for the scroll to
    // 40 to last.
    script.SetToggle("Lock Scroll", false);
    script.Scroll("ScrollView#0", {0, 40});
    Step();
    Step();
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Drawn("Error (2)"));  // full counts while nothing shows
    EXPECT_EQ(Find("ScrollView#0")->value, "(0, 40)");

    script.Click("Clear All");
    Step();
    EXPECT_TRUE(console->Logs().empty());
    EXPECT_TRUE(Drawn("Error (2)"));  // counted before the click
    Step();
    EXPECT_TRUE(Drawn("Error (0)"));
    EXPECT_TRUE(Drawn("Info (0)"));
}

TEST_F(ConsoleWindowTest, AToggledLineShowsItsDetailAndCopiesIt) {
    engine::log::Write(Type::Warning, "first", "at first()\nat main()");
    engine::log::Write(Type::Plain, "second", "at second()");
    Step();
    // The texts are saved because they serve as the names for the clicks below.
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(Drawn("COPY"));

    script.Click(lines[0]);
    Step();
    ASSERT_TRUE(console->SelectedNode());
    // The selection is a sequence number and not an index, so it stays right when older lines are
    // dropped and the rest move up.
    EXPECT_EQ(*console->SelectedNode(), console->Logs()[0]->Sequence());
    EXPECT_TRUE(Drawn("<color=#ffeb04ff><b>first</b></color>"));
    EXPECT_TRUE(Drawn("at first()\nat main()"));
    EXPECT_EQ(*Find("COPY")->width, 60);
    EXPECT_EQ(*Find("COPY")->height, 30);
    EXPECT_EQ(*Find("ScrollView#1")->height, 100);

    script.Click("COPY");
    Step();
    // The copied text is the message, an empty line and the stack trace, without the colour tags
    // of the drawn detail.
    EXPECT_EQ(engine::Device().clipboard, "first\n\nat first()\nat main()");
    script.Click(lines[1]);  // another line: the selection moves
    Step();
    EXPECT_EQ(*console->SelectedNode(), console->Logs()[1]->Sequence());
    EXPECT_TRUE(Drawn("<color=#ffffffff><b>second</b></color>"));

    script.Click(lines[1]);  // the selected line again: off, nothing selected
    Step();
    EXPECT_FALSE(console->SelectedNode());
    EXPECT_FALSE(Drawn("COPY"));

    script.Click(lines[1]);
    Step();
    console->InfoFilter(false);  // a filter hides the selected line
    Step();
    EXPECT_FALSE(console->SelectedNode());

    console->InfoFilter(true);
    // A click on a selected line switches it off. That this one selects shows that the filter
    // really ended the selection and did not just hide it.
    script.Click(lines[1]);
    Step();
    ASSERT_TRUE(console->SelectedNode());
    console->MaxLine(1);  // lines of another thread push the selected one out
    // The lower limit applies when the next line arrives: of three lines only the new one stays.
    // The join makes sure it is stored before the frame runs.
    std::thread([] { engine::log::Info("pushes it out"); }).join();
    Step();
    EXPECT_FALSE(console->SelectedNode());
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(ConsoleWindowTest, TheLockAndTheFiltersAreReadAtStartAndStoredOnlyWhenChanged) {
    console->Shutdown();
    engine::settings::SetInt(ConsoleWindow::WarningFilterKey, 0);
    engine::settings::SetInt(ConsoleWindow::LockScrollKey, 0);
    // The fixture's page read its settings before these keys were stored, so a second page is
    // needed to see them at Initialize.
    auto page = std::make_shared<ConsoleWindow>();
    page->Initialize({});
    EXPECT_FALSE(page->WarningFilter());
    EXPECT_FALSE(page->LockScroll());
    EXPECT_TRUE(page->InfoFilter());

    page->OnUpdate(0, 0);
    EXPECT_FALSE(engine::settings::HasKey(ConsoleWindow::InfoFilterKey));  // unchanged: not written
    page->InfoFilter(false);
    page->WarningFilter(true);
    page->OnUpdate(0, 0);
    // The fallback 9 is neither 0 nor 1, so a key that was never written cannot pass for a stored
    // value.
    EXPECT_EQ(engine::settings::GetInt(ConsoleWindow::InfoFilterKey, 9), 0);
    EXPECT_EQ(engine::settings::GetInt(ConsoleWindow::WarningFilterKey, 9), 1);
    EXPECT_FALSE(engine::settings::HasKey(ConsoleWindow::ErrorFilterKey));
    // With the key deleted, a second write would bring it back; its absence after the next update
    // proves that an unchanged value is left alone.
    engine::settings::DeleteKey(ConsoleWindow::InfoFilterKey);
    page->OnUpdate(0, 0);  // written once per change
    EXPECT_FALSE(engine::settings::HasKey(ConsoleWindow::InfoFilterKey));
    page->Shutdown();
}

}  // namespace
