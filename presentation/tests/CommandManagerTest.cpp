// The command console: its rows, the parsing of a command line, the one command and its Lua call, the
// panel's controls, and the singleton and keep-alive rules.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "presentation/CommandTipsItem.h"
#include "presentation/tests/ConsoleFixture.h"
#include "testkit/UiDriver.h"

using engine::log::Type;

namespace {

class CommandManagerTest : public consoletest::ConsoleTest {};

TEST_F(CommandManagerTest, StartingBuildsOneTipRowPerCommand) {
    CommandManager* console = CloneConsole();
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(console->Methods().size(), 1u);
    // The command is known by its exact name, which is also the part before the colon in a typed
    // line.
    ASSERT_EQ(console->Methods().count("SendToServer"), 1u);

    engine::ui::RectTransform* container = console->cmdTipsContainer.get();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->Owner().ChildCount(), 1u);
    engine::GameObject* row = container->Owner().Child(0);
    EXPECT_EQ(row->Name(), "TipItem");
    EXPECT_EQ(engine::ui::RectTransform::Of(*row)->AnchoredPosition(), engine::Vec2(0, -30));
    // Height 50 n + 20, width kept.
    EXPECT_EQ(container->SizeDelta(), engine::Vec2(700, 70));

    auto* item = row->GetComponent<CommandTipsItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->DefaultCommand(), "SendToServer:giveme");
    EXPECT_EQ(item->descText->GetText(), "发送服务器指令");
    // The row template itself is left as it was.
    auto* original = console->cmdTipsGO->GetComponent<CommandTipsItem>();
    EXPECT_EQ(original->DefaultCommand(), "");
    EXPECT_EQ(original->descText->GetText(), "");
}

TEST_F(CommandManagerTest, ExecuteParsesTheLineAsThePanelsUsersTypeIt) {
    CommandManager* console = CloneConsole();
    ASSERT_NE(console, nullptr);
    // One typed line with what must come of it: the arguments that reach Lua, the warnings after
    // the echo, and the error thrown, if there is one.
    struct Case {
        std::string line;
        std::vector<std::string> sent;
        std::vector<std::string> warnings;  // after "Execute Command : " + line
        const char* error;                  // the argument-count error, if any
    };
    const std::string fullWidth = "\u3000";
    // The line is trimmed at both ends, full-width and no-break spaces included, and then split at
    // the colon. The name must match exactly, so "SendToServer " with its inner blank is unknown.
    // Commas separate arguments: "a,b" counts as 2, nothing after the colon as one empty argument,
    // and a second colon as 0. An empty line is only echoed, while a line of blanks is trimmed to
    // an empty name that is not found.
    const Case cases[] = {
        {"SendToServer:giveme", {"giveme"}, {}, nullptr},
        {"  SendToServer:giveme \t", {"giveme"}, {}, nullptr},
        {fullWidth + "SendToServer:giveme" + fullWidth + "\u00a0", {"giveme"}, {}, nullptr},
        {"SendToServer : giveme", {}, {"Command not found : SendToServer "}, nullptr},
        {"SendToServer:", {""}, {}, nullptr},
        {"SendToServer", {}, {}, "Command SendToServer expects 1 argument, got 0"},
        {"", {}, {}, nullptr},
        {"   ", {}, {"Command not found : "}, nullptr},
        {"SendToServer:a,b", {}, {}, "Command SendToServer expects 1 argument, got 2"},
        {"SendToServer:a:b", {}, {}, "Command SendToServer expects 1 argument, got 0"},
        {"sendtoserver:giveme", {}, {"Command not found : sendtoserver"}, nullptr},
        {"SendToServer:give me more", {"give me more"}, {}, nullptr},
        {"SendToServer:" + std::string(100000, 'x'), {std::string(100000, 'x')}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 40));
        // Empties the list that the Lua function fills, so each case sees only its own calls.
        state->DoString("Sent = {}");
        console->SetCommand(c.line);
        engine::log::Capture log;
        std::optional<std::string> error;
        try {
            console->Execute();
        } catch (const engine::ArgumentError& e) {
            error = e.what();
        }
        // The echo comes first and repeats the line as typed, before any trimming.
        std::vector<std::string> warnings = {"Execute Command : " + c.line};
        warnings.insert(warnings.end(), c.warnings.begin(), c.warnings.end());
        EXPECT_EQ(log.Messages(Type::Warning), warnings);
        EXPECT_EQ(Sent(), c.sent);
        if (c.error) {
            // If nothing was thrown, the empty optional compares unequal to the text and the test
            // fails without reading it.
            EXPECT_EQ(error, std::string(c.error));
        } else {
            // The message is evaluated only when the check fails, and then the optional holds a
            // value.
            EXPECT_FALSE(error) << *error;
        }
        EXPECT_EQ(log.Count(Type::Error), 0u);
    }
}

TEST_F(CommandManagerTest, SendToServerWithoutAStateOrAFunctionDoesNothing) {
    CommandManager* console = CloneConsole();
    ASSERT_NE(console, nullptr);
    console->SetCommand("SendToServer:giveme");

    // First of three stages: no source at all, so the command finds no state and ends quietly.
    CommandExecutor::SetMainStateSource({});
    engine::log::Capture log;
    EXPECT_NO_THROW(console->Execute());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(log.Count(Type::Error), 0u);

    // A state without the function: the binding layer's line, no call and no error for the caller.
    CommandExecutor::SetMainStateSource([this] { return state.get(); });
    state->DoString("NetworkManager = nil");
    // Drops what the first stage logged, so the exact comparison below covers the second stage
    // alone.
    log.Clear();
    EXPECT_NO_THROW(console->Execute());
    EXPECT_EQ(log.Messages(Type::Error),
              std::vector<std::string>{"Lua function 'NetworkManager.SendToServer' does not exist"});

    // A disposed state (after the host's quit) reaches no Lua.
    state->Dispose();
    EXPECT_NO_THROW(console->Execute());
}

TEST_F(CommandManagerTest, ThePanelWorksAsAUserTapsIt) {
    CommandManager* console = CloneConsole();
    ASSERT_NE(console, nullptr);
    // Paths are relative to the console's own object, so "Input" is its direct child.
    testkit::UiDriver ui(&console->Owner());
    // The shipped template keeps the input hidden until something opens it.
    EXPECT_FALSE(ui.Visible("Input"));
    // A hidden control cannot be tapped, so the driver reports false here, and the same path works
    // once the console is open.
    EXPECT_FALSE(ui.Click("Input/Tips/TipItem"));
    console->Open();
    ASSERT_TRUE(ui.Visible("Input"));

    // Tapping the tip row puts its default line into the input.
    ASSERT_TRUE(ui.Click("Input/Tips/TipItem")) << ui.Why();
    EXPECT_EQ(console->inputField->Text(), "SendToServer:giveme");
    ASSERT_TRUE(ui.Click("Input/ButtonExecute")) << ui.Why();
    EXPECT_EQ(Sent(), std::vector<std::string>{"giveme"});

    // A typed line; a wrong argument count from the button is logged by the UI, never a crash.
    ASSERT_TRUE(ui.Type("Input/InputField", "SendToServer:x,y")) << ui.Why();
    engine::log::Capture log;
    ASSERT_TRUE(ui.Click("Input/ButtonExecute")) << ui.Why();
    // Still the single entry from the first press: the line with two arguments never reached Lua.
    EXPECT_EQ(Sent(), std::vector<std::string>{"giveme"});
    EXPECT_TRUE(log.Contains("Command SendToServer expects 1 argument, got 2"));

    ASSERT_TRUE(ui.Click("Input/ButtonClose")) << ui.Why();
    EXPECT_FALSE(ui.Visible("Input"));
}

TEST_F(CommandManagerTest, OneConsoleForTheWholeRunKeptAcrossScenes) {
    CommandManager* console = CloneConsole();
    ASSERT_NE(console, nullptr);
    engine::Ref<CommandManager> first(console);
    EXPECT_TRUE(console->Owner().GetScene()->IsKeepAlive());

    // A second copy destroys itself as a duplicate at the end of the frame.
    CommandManager* second = CloneConsole(false);
    engine::Ref<CommandManager> dup(second);
    // The duplicate goes at the end of the frame, while the instance must remain the first console
    // and not be taken over or cleared by the copy.
    player->Step(1.0 / 64);
    EXPECT_EQ(dup, nullptr);
    EXPECT_EQ(CommandManager::Instance(), first.get());

    player->Scenes().Load("Second");
    player->Step(1.0 / 64);
    EXPECT_NE(first, nullptr);
    // The lookup by name after the scene change must lead to the same component, not to a new
    // copy.
    EXPECT_EQ(engine::scene::Find("CommandTool")->GetComponent<CommandManager>(), first.get());
    // Commands were collected once.
    EXPECT_EQ(first->cmdTipsContainer->Owner().ChildCount(), 1u);
}

TEST_F(CommandManagerTest, AConsoleWithUnsetFieldsLogsInsteadOfFailing) {
    engine::log::Capture log;
    engine::GameObject* go = engine::GameObject::Create("Bare");
    // The component is added with none of its fields set, and the frame below lets it start in
    // that condition.
    auto* console = go->AddComponent<CommandManager>();
    player->Step(1.0 / 64);
    EXPECT_EQ(log.Messages(Type::Warning),
              std::vector<std::string>{
                  "CommandManager: the tip row template or its container is not set; no tip rows"});
    // The commands are collected even though there is nowhere to show their rows.
    EXPECT_EQ(console->Methods().count("SendToServer"), 1u);
    log.Clear();
    // These four calls together leave exactly one warning. Opening and closing without an input
    // object pass without one, and since no line can be read, nothing is sent.
    console->Open();
    console->Close();
    console->SetCommand("SendToServer:giveme");
    console->Execute();
    EXPECT_EQ(log.Messages(Type::Warning),
              std::vector<std::string>{"CommandManager: the input field is not set"});
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CommandManagerTest, ARowRemovesItsButtonsListenersWhenDestroyed) {
    // The button is an object of its own and not a child of the row, so it outlives the row and
    // its listeners can still be counted.
    engine::GameObject* buttonObject = engine::GameObject::Create("Button");
    auto* button = buttonObject->AddComponent<engine::ui::Button>();
    // Created inactive, so that the button and the default command can be set before the row wakes
    // and wires the click.
    engine::GameObject* rowObject = engine::GameObject::Create("Row", nullptr, false);
    auto* row = rowObject->AddComponent<CommandTipsItem>();
    row->button = button;
    row->SetDefaultCommand("SendToServer:x");
    rowObject->SetActive(true);  // wakes: the click is wired
    EXPECT_EQ(button->onClick.ListenerCount(), 1u);
    engine::Destroy(rowObject);
    player->Step(1.0 / 64);
    EXPECT_EQ(button->onClick.ListenerCount(), 0u);
    // A listener left behind would run on the destroyed row when the button is pressed.
    EXPECT_NO_THROW(button->Press());
}

}  // namespace
