// The Lua host's start from the encrypted Lua bundles to `Main`, the application events it forwards, its end,
// and SceneDestroyNotify.
#include <gtest/gtest.h>

#include "boot/luahost/LuaConst.h"
#include "boot/luahost/LuaResLoader.h"
#include "boot/luahost/SceneDestroyNotify.h"
#include "framework/log/Log.h"
#include "lua/Looper.h"
#include "testkit/boot/LuaHostFixture.h"

namespace {

using boottest::Records;
using Strings = std::vector<std::string>;

// Adds nothing to the shared fixture but a suite name. The tests keep one order: pack the scripts
// into encrypted files, call Init, which reads them, then step frames. What Lua did comes back
// through the list that HostRecord fills and Records returns, or through Eval on a global.
class LuaHost : public boottest::LuaHostTest {};

TEST_F(LuaHost, StartsFromTheBundlesAndCallsMainOnce) {
    PackScripts(boottest::GameScripts());
    EXPECT_EQ(LuaClient::GetMainState(), nullptr);  // not started yet
    ASSERT_TRUE(host->Init()) << host->StartError();
    EXPECT_EQ(host->Status(), LuaClient::StartState::Started);
    EXPECT_EQ(host->StartError(), "");
    EXPECT_EQ(log.Count(engine::log::Type::Error) + log.Count(engine::log::Type::Exception) +
                  log.Count(engine::log::Type::Warning),
              0u)
        << testing::PrintToString(log.Messages());
    // The list is compared whole, so a second call of Main or a stray application event during the
    // start would fail here too.
    EXPECT_EQ(Records(), Strings{"Main"});
    EXPECT_EQ(Eval<int>("Trace.main"), 1);
    EXPECT_EQ(Eval<int>("Trace.version"), 1);             // lua_game: game/state
    EXPECT_EQ(Eval<std::string>("Trace.ui"), "ui main");  // lua_ui: UI/Main
    EXPECT_NE(host->GetLooper(), nullptr);
    // The looper is a component on the host's own game object, so destroying that object takes it
    // along.
    EXPECT_EQ(host->GetLooper(), host->Owner().GetComponent<lua::Looper>());
    EXPECT_EQ(lua::ScriptReader::Current()->BundleMode(), true);
    EXPECT_TRUE(lua::ScriptReader::Current()->SearchPaths().empty());
    // Init is good for one call. A second one throws before it reaches Lua, which the unchanged
    // record list below shows.
    EXPECT_THROW(host->Init(), engine::InvalidOperation);
    EXPECT_EQ(Records(), Strings{"Main"});
}

TEST_F(LuaHost, OpensTheModulesBindsTheRegistryAndTheWaitHelpersBeforeMainRuns) {
    // The checks in this script stand at the top level of Main.lua, so they run while the file
    // loads, before Main is called. Modules, preload entries and wait helpers must therefore be in
    // place by then.
    auto scripts = boottest::GameScripts();
    scripts["Main.lua"] = R"(
        local loaded = package.loaded
        HostRecord(table.concat({type(loaded.pb), type(loaded.struct), type(loaded.lpeg), type(loaded.cjson),
                                 type(loaded["cjson.safe"]), type(package.preload["socket.core"]),
                                 type(package.preload["mime.core"])}, " "))
        HostRecord(tostring(require("pb") == loaded.pb) .. " " .. tostring(require("cjson").encode({1}) == "[1]"))
        HostRecord(tostring(require("cjson.safe").decode("{") == nil))
        for _, name in ipairs({"WaitForSeconds", "WaitForFixedUpdate", "WaitForEndOfFrame", "Yield",
                               "StopCoroutine", "WrapLuaCoroutine"}) do
            if type(_G[name]) ~= "function" then HostRecord("missing " .. name) end
        end
        function Main()
            WrapLuaCoroutine(function() WaitForSeconds(0.25); HostRecord("waited") end)
        end
    )";
    PackScripts(scripts);
    ASSERT_TRUE(host->Init()) << host->StartError();
    // The first record has the types of five loaded modules and two preload entries, the second
    // compares require's result with the loaded table and encodes an array, the third shows that
    // cjson.safe returns nil for broken input instead of raising. A missing wait helper would add
    // a fourth record and break the equality.
    EXPECT_EQ(Records(), (Strings{"table table table table table function function", "true true", "true"}));
    EXPECT_TRUE(LuaConst::openLuaSocket);
    // Fifteen frames of 1/64 s make 0.234375 s, still short of the 0.25 s wait, so the coroutine
    // must not have resumed yet.
    Frames(15);
    EXPECT_EQ(Records().size(), 3u);
    Frames(2);  // 0.25 s at 1/64 s: 16 frames later
    EXPECT_EQ(Records().back(), "waited");
}

TEST_F(LuaHost, ThePackedBootstrapIsTheOneThatRuns) {
    auto scripts = boottest::GameScripts();
    std::vector<luapack::Script> withLayer;
    // Called on an empty list, this leaves the standard bootstrap as element 0. Its text is kept
    // and one global is set after it, so the start works as usual and the global tells which copy
    // ran.
    luapack::AddBootstrap(withLayer);
    scripts["Bootstrap.lua"] = engine::ToText(withLayer[0].text) + "\nBootstrapFromBundle = true\n";
    PackScripts(scripts);
    // The packed Bootstrap.lua has to survive PackScripts and be the copy that is run. Were
    // another copy used, the start would succeed all the same and BootstrapFromBundle would stay
    // nil.
    ASSERT_TRUE(host->Init()) << host->StartError();
    EXPECT_EQ(Eval<bool>("BootstrapFromBundle"), true);
}

TEST_F(LuaHost, TheLooperRaisesItsEventsEveryFrameAfterTheStart) {
    PackScripts(boottest::GameScripts());
    // Twice the frame step of 1/64 s, so a fixed step falls due on every second frame: 10 frames
    // give 10 updates but 5 fixed updates. It is set before Init so that the first counted frame
    // already uses it.
    player->GetTime().fixedDeltaTime = 1.0f / 32;
    ASSERT_TRUE(host->Init());
    Frames(10);
    EXPECT_EQ(Eval<int>("Trace.update"), 10);
    EXPECT_EQ(Eval<int>("Trace.late"), 10);
    EXPECT_EQ(Eval<int>("Trace.fixed"), 5);
    // Exact comparison of floating-point values is fine here because the steps are powers of two,
    // which float and double both hold without rounding.
    EXPECT_EQ(Eval<double>("Trace.dt"), boottest::kDt);
    EXPECT_EQ(Eval<double>("Trace.udt"), boottest::kDt);
    EXPECT_EQ(Eval<double>("Trace.fdt"), 1.0 / 32);
    Frames(6);
    // The count goes on from 10 to 16, so the looper stays connected between separate runs of
    // frames.
    EXPECT_EQ(Eval<int>("Trace.update"), 16);
}

TEST_F(LuaHost, FocusAndPauseReachLuaOnlyOnceStarted) {
    PackScripts(boottest::GameScripts());
    // These events come before there is a Lua state. They are dropped and not queued: the list is
    // empty after the frame, and the final list starts with Main, with no older focus or pause
    // entry after it.
    player->Focus(false);
    player->Pause(true);
    Frames(1);
    EXPECT_TRUE(Records().empty());
    ASSERT_TRUE(host->Init());
    player->Focus(false);
    player->Pause(true);
    Frames(1);
    // Resuming is signalled here as pause first, then focus, yet the expected list has "focus
    // true" before "pause false". Delivery happens in the frame and puts focus ahead of pause,
    // whatever the order of the calls.
    player->Pause(false);
    player->Focus(true);
    Frames(1);
    EXPECT_EQ(Records(), (Strings{"Main", "focus false", "pause true", "focus true", "pause false"}));
}

TEST_F(LuaHost, EventFunctionsAreFetchedOnceAfterMainLuaRan) {
    // When the top level of this Main.lua has run, OnApplicationPause exists and
    // OnApplicationFocus does not. Main then defines the one and replaces the other, which is too
    // late, since the host took its references before calling Main.
    auto scripts = boottest::GameScripts();
    scripts["Main.lua"] = R"(
        function Main()
            function OnApplicationFocus(f) HostRecord("late focus") end  -- defined after the fetch
            OnApplicationPause = function(p) HostRecord("replaced pause") end
        end
        function OnApplicationPause(p) HostRecord("pause " .. tostring(p)) end
    )";
    PackScripts(scripts);
    ASSERT_TRUE(host->Init()) << host->StartError();
    player->Focus(false);
    player->Pause(true);
    Frames(1);
    // One record is left: the pause function fetched first is still the one called, and the focus
    // event finds no function and passes without an error.
    EXPECT_EQ(Records(), Strings{"pause true"});
}

TEST_F(LuaHost, AnAttachedProfilerIsStartedAndStoppedAtTheEnd) {
    // The module compares self with its own table, so the records say "true" only if the host
    // passes the module as the first argument, as Lua's colon call does.
    auto scripts = boottest::GameScripts();
    scripts["profiler.lua"] = R"(
        local M = {}
        function M.start(self) HostRecord("profiler start " .. tostring(self == M)) end
        function M.stop(self) HostRecord("profiler stop " .. tostring(self == M)) end
        return M
    )";
    PackScripts(scripts);
    ASSERT_TRUE(host->Init());
    host->AttachProfiler();
    host->AttachProfiler();  // attached already: nothing
    player->Quit();
    Frames(1);
    // The order matters: OnApplicationQuit runs before the profiler is stopped, so quit code is
    // still covered by it. The single start entry shows that the second AttachProfiler did
    // nothing.
    EXPECT_EQ(Records(), (Strings{"Main", "profiler start true", "quit", "profiler stop true"}));
}

TEST_F(LuaHost, TheStartingSceneIsNotReportedTheNextOnesAreWithTheirBuildIndex) {
    PackScripts(boottest::GameScripts());
    ASSERT_TRUE(host->Init());
    Frames(2);
    EXPECT_EQ(Eval<int>("#Trace.levels"), 0);  // "Login", where the host started
    player->Scenes().Load("Game");
    // A frame follows each Load so that the two scene changes are reported one by one. Without it,
    // the second request could overtake the first.
    Frames(1);
    player->Scenes().Load("Splash");
    Frames(1);
    // The numbers are build indexes, not a count of loads: "Game" is 2 and "Splash" is 0, which
    // also shows that index 0 is reported like the others.
    EXPECT_EQ(Records(), (Strings{"Main", "level 2", "level 0"}));
}

TEST_F(LuaHost, QuitCallsOnApplicationQuitOnceAndLeavesNoState) {
    PackScripts(boottest::GameScripts());
    ASSERT_TRUE(host->Init());
    Frames(1);
    player->Quit();
    Frames(1);
    EXPECT_EQ(Records(), (Strings{"Main", "quit"}));
    // Quitting closes the state, so the getter returns null again, as it did before the start.
    // Callers have to check the pointer on both sides of the host's life.
    EXPECT_EQ(LuaClient::GetMainState(), nullptr);
    EXPECT_EQ(log.Count(engine::log::Type::Exception), 0u);
    auto lines = log.Messages();
    // The destroy line must appear exactly once, so the end of the host has to be reached by one
    // path or be harmless when repeated.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "LuaState destroy"), 1);
    EXPECT_EQ(lua::ScriptReader::Current(), nullptr);  // the host's reader went with the state
}

TEST_F(LuaHost, DestroyingTheHostEndsItTooAndAMissingQuitFunctionIsSkippedSilently) {
    auto scripts = boottest::GameScripts();
    // This Main.lua has no event functions at all, so the end of the host meets a missing
    // OnApplicationQuit.
    scripts["Main.lua"] = "function Main() HostRecord('Main') end\n";
    PackScripts(scripts);
    ASSERT_TRUE(host->Init());
    // Takes a reference into the state and holds it past the state's end, to check that Call then
    // returns false instead of touching a closed state.
    lua::Function kept = L().GetFunction("Main");
    // Cleared so that the comparison below covers the end alone. Being exact, it also proves that
    // the missing quit function leaves no message.
    log.Clear();
    engine::Destroy(&host->Owner());
    Frames(1);
    EXPECT_EQ(Records(), Strings{"Main"});
    EXPECT_EQ(log.Messages(), Strings{"LuaState destroy"});
    EXPECT_FALSE(kept.Call());                      // a reference that outlived the state is inert
    EXPECT_EQ(LuaClient::GetMainState(), nullptr);  // no host any more
}

TEST_F(LuaHost, GetMainStateIsNoneWithoutAHost) {
    // Removes the fixture's host, so the getter has no instance to ask. This differs from a host
    // that exists but has not started, though the returned pointer is null in both cases.
    engine::Destroy(gameManager);
    Frames(1);
    // The count is compared with its value just before the call, so fatals logged earlier do not
    // matter.
    const uint64_t fatal = VAvivozozo::Log::FatalCount();
    EXPECT_EQ(LuaClient::GetMainState(), nullptr);
    EXPECT_EQ(VAvivozozo::Log::FatalCount(), fatal + 1);  // "MonoSingleton not found."
}

TEST_F(LuaHost, SceneDestroyNotifyCallsOnSceneDestroyWithItsSceneName) {
    PackScripts(boottest::GameScripts());
    // The object belongs to the scene that is current now, "Login", and is destroyed when "Game"
    // replaces it. The component passes on the sceneName set here.
    auto* notify = engine::GameObject::Create("LoginRoot")->AddComponent<SceneDestroyNotify>();
    notify->sceneName = "Login";
    ASSERT_TRUE(host->Init());
    player->Scenes().Load("Game");
    Frames(1);
    // The old scene's objects report their destruction before the new scene's level event, so Lua
    // can clean up for the old scene first.
    EXPECT_EQ(Records(), (Strings{"Main", "scene destroyed Login", "level 2"}));
}

TEST_F(LuaHost, SceneDestroyNotifyWithoutOnSceneDestroyLogsTheMissingFunction) {
    auto scripts = boottest::GameScripts();
    // Main exists, so the start succeeds. What is missing is OnSceneDestroy, and calling it must
    // end in a log line, not in an exception thrown out of the object's destruction.
    scripts["Main.lua"] = "function Main() end\n";
    PackScripts(scripts);
    engine::GameObject::Create("LoginRoot")->AddComponent<SceneDestroyNotify>()->sceneName = "Login";
    ASSERT_TRUE(host->Init());
    player->Scenes().Load("Game");
    Frames(1);
    EXPECT_TRUE(log.Contains("Lua function 'OnSceneDestroy' does not exist"));
    EXPECT_EQ(log.Count(engine::log::Type::Exception), 0u);
}

TEST_F(LuaHost, SceneDestroyNotifyBeforeTheStartAndAfterQuitCallsNothing) {
    // "Early" goes away with the scene change below, while no Lua state exists yet. "Late" is made
    // in the next scene and is still there when the player quits.
    engine::GameObject::Create("Early")->AddComponent<SceneDestroyNotify>()->sceneName = "Early";
    player->Scenes().Load("Game");
    Frames(1);
    PackScripts(boottest::GameScripts());
    engine::GameObject::Create("Late")->AddComponent<SceneDestroyNotify>()->sceneName = "Game";
    ASSERT_TRUE(host->Init());
    player->Quit();
    Frames(1);
    EXPECT_EQ(Records(), (Strings{"Main", "quit"}));
    // A failed lookup would log the function's name, as the test before this one shows. Its
    // absence means that the call was not even tried.
    EXPECT_FALSE(log.Contains("OnSceneDestroy"));
}

TEST_F(LuaHost, TheSceneNameComesFromATemplate) {
    // The key under "fields" has to match the member name sceneName. Template data sets it, and
    // Instantiate must carry it over to the clone.
    engine::Json json = engine::json::Parse(
        R"({"name": "Marker", "components": [{"type": "SceneDestroyNotify", "fields": {"sceneName": "Match"}}]})");
    std::unique_ptr<engine::Template> tpl = engine::Template::FromJson(json);
    engine::GameObject* clone = engine::Instantiate(tpl->Root());
    ASSERT_NE(clone->GetComponent<SceneDestroyNotify>(), nullptr);
    EXPECT_EQ(clone->GetComponent<SceneDestroyNotify>()->sceneName, "Match");
}

TEST_F(LuaHost, TheLuaClientVariantKeepsTheCurrentReaderAndReadsNoBundles) {
    // The fixture's host is itself found as the LuaClient, so it is removed before a plain one is
    // created.
    engine::Destroy(gameManager);
    Frames(1);
    lua::ScriptReader reader;
    auto scripts = std::make_shared<lua::MemoryBundle>();
    // The asset carries the ".lua.bytes" ending that packed scripts have as well, so the reader
    // finds it under the same naming rule. No file and no key is involved.
    scripts->Add("Main.lua.bytes", engine::ToBytes("function Main() HostRecord('plain Main') end"));
    reader.BundleMode(true);
    reader.AddSearchBundle("lua", scripts);
    auto* client = engine::GameObject::Create("Host")->AddComponent<LuaClient>();
    ASSERT_TRUE(client->Init()) << client->StartError();
    EXPECT_EQ(lua::ScriptReader::Current(), &reader);
    EXPECT_EQ(Records(), Strings{"plain Main"});
    // The client goes before the reader, which is a local of this test. The reader has to outlive
    // the client, and must still be the current one afterwards.
    engine::Destroy(&client->Owner());
    Frames(1);
    EXPECT_EQ(lua::ScriptReader::Current(), &reader);  // not the host's to dispose
}

// ------------------------------------------------------------------------------------------ the bundle list

TEST_F(LuaHost, LineEndsAndEmptyLinesOfTheListGiveTheSameBundles) {
    PackScripts(boottest::GameScripts());
    // Mixes of LF and CRLF, with and without a final line end, and with blank lines at the start,
    // middle and end. All five have to yield the same three names.
    for (const char* text :
         {"lua\nlua_game\nlua_ui", "lua\nlua_game\nlua_ui\n", "lua\r\nlua_game\r\nlua_ui\r\n",
          "\n\nlua\r\n\r\nlua_game\nlua_ui\n\n", "lua\r\nlua_game\nlua_ui\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        WriteList(text);
        // A new reader for each text, so bundles registered in an earlier pass cannot satisfy the
        // checks. It is made before InitLuaBundle, which registers into the current reader.
        LuaResLoader reader;
        host->InitLuaBundle();
        for (const char* bundle : {"lua", "lua_game", "lua_ui"})
            EXPECT_TRUE(reader.HasSearchBundle(bundle)) << bundle;
        // These two names are what careless splitting would leave: an empty one from a blank line,
        // and "lua" with a carriage return from a CRLF list cut at the line feed alone.
        EXPECT_FALSE(reader.HasSearchBundle(""));
        EXPECT_FALSE(reader.HasSearchBundle("lua\r"));
        // Goes one step past the registration: UI/Main lies in lua_ui, so that bundle must really
        // have been opened and be readable.
        EXPECT_TRUE(reader.ReadFile("UI/Main").has_value());
    }
}

TEST_F(LuaHost, ALaterRegistrationOfANameReplacesTheEarlierAndDuplicateLinesAreHarmless) {
    PackScripts(boottest::GameScripts());
    // lua_game is listed twice. The second registration takes the place of the first, and the
    // start goes through.
    WriteList("lua\nlua_game\nlua_ui\nlua_game\n");
    ASSERT_TRUE(host->Init()) << host->StartError();
    std::vector<luapack::Script> v2 = {{"game/state.lua", engine::ToBytes("return {version = 2}")}};
    // The one script lies in the folder "game", so the pack has a single bundle and element 0 is
    // the new lua_game.
    luapack::Pack pack = luapack::Build(v2);
    engine::files::WriteAllBytes(AssetsPath() + "/lua_game", AesFast::Encrypt(pack.bundles[0].plain, Key()));
    host->AddBundle("lua_game");
    // Lua's require returns the cached table while package.loaded has an entry. Without this line
    // the result would still be version 1, read before the file was replaced.
    L().DoString("package.loaded['game.state'] = nil");
    EXPECT_EQ(Eval<int>("require('game.state').version"), 2);
}

TEST_F(LuaHost, AListedFileThatIsNotABundleIsAnEmptyEntry) {
    PackScripts(boottest::GameScripts());
    // The file decrypts properly, but its content is no bundle. That is milder than a listed file
    // that is missing or does not decrypt, which stops the start: here the name is registered with
    // nothing in it and a message is logged.
    engine::files::WriteAllBytes(AssetsPath() + "/lua_junk",
                                 AesFast::Encrypt(engine::ToBytes("not a zip"), Key()));
    WriteList("lua\nlua_game\nlua_ui\nlua_junk\n");
    ASSERT_TRUE(host->Init()) << host->StartError();
    EXPECT_TRUE(lua::ScriptReader::Current()->HasSearchBundle("lua_junk"));
    EXPECT_EQ(lua::ScriptReader::Current()->ReadFile("junk/x"), std::nullopt);
    EXPECT_TRUE(log.Contains("is not a bundle"));
}

// ------------------------------------------------------------------------------------------- start failures

struct Failure {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::function<void(boottest::LuaHostTest&)> arrange;  // after the usual game has been packed
    const char* error;                                    // a fragment of the start error
};

// The using declarations make these fixture members public, so the free helpers and the lambdas in
// the table, which are outside the class, can call them.
class StartFailure : public boottest::LuaHostTest, public testing::WithParamInterface<Failure> {
public:
    using LuaHostTest::AssetsPath;
    using LuaHostTest::Key;
    using LuaHostTest::PackScripts;
    using LuaHostTest::WriteList;
};

TEST_P(StartFailure, StopsTheStartWithTheErrorInTheLog) {
    const Failure& f = GetParam();
    PackScripts(boottest::GameScripts());
    // Read before arrange runs, because one case points the settings at a file that does not
    // exist.
    const std::string key = Key();
    f.arrange(*this);
    // Drops what packing and arranging may have logged, so the lines examined below come from the
    // start.
    log.Clear();
    EXPECT_FALSE(host->Init());
    EXPECT_EQ(host->Status(), LuaClient::StartState::Failed);
    EXPECT_NE(host->StartError().find(f.error), std::string::npos) << host->StartError();
    std::vector<engine::log::Capture::Line> lines = log.Lines();
    auto failed = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
        return l.type == engine::log::Type::Exception && l.message.starts_with("Lua host start failed: ");
    });
    ASSERT_NE(failed, lines.end());
    EXPECT_NE(failed->message.find(f.error), std::string::npos) << failed->message;
    EXPECT_EQ(std::find(Records().begin(), Records().end(), "Main"), Records().end());  // Main never ran
    // Loading "Game" would record "level 2" on a running host. A failed host must ignore scene
    // changes and stay in the Failed state.
    player->Scenes().Load("Game");
    Frames(2);
    EXPECT_EQ(std::find(Records().begin(), Records().end(), "level 2"), Records().end());  // not forwarded
    EXPECT_EQ(host->Status(), LuaClient::StartState::Failed);
    // A failed start is final for this host: Init throws as it does after a successful one, so it
    // cannot be used to try again.
    EXPECT_THROW(host->Init(), engine::InvalidOperation);
    EXPECT_FALSE(log.Contains(key));  // the key is never written anywhere
}

void Replace(boottest::LuaHostTest& t, const std::string& name, engine::ByteView bytes) {
    // The downcast is valid because the arrange functions are called with the StartFailure test
    // itself. The bytes are written as they are, so a caller that wants them to decrypt must
    // encrypt them first.
    engine::files::WriteAllBytes(static_cast<StartFailure&>(t).AssetsPath() + "/" + name, bytes);
}
void RepackMain(boottest::LuaHostTest& t, const std::string& mainText) {
    // Starts from the full set of game scripts, so Main.lua is the single difference and a failure
    // can be put down to it.
    auto scripts = boottest::GameScripts();
    scripts["Main.lua"] = mainText;
    static_cast<StartFailure&>(t).PackScripts(scripts);
}

INSTANTIATE_TEST_SUITE_P(
    LuaHost, StartFailure,
    testing::Values(
        Failure{"MissingList",
                [](auto& t) {
                    engine::files::DeleteFile(static_cast<StartFailure&>(t).AssetsPath() + "/luaconfig");
                },
                "luaconfig is missing or cannot be read"},
        Failure{"ListUnderAnotherKey",
                [](auto& t) {
                    std::vector<luapack::Script> s = {{"Main.lua", engine::ToBytes("function Main() end")}};
                    // The list itself is sound, the key alone is wrong, so the error has to come
                    // from decryption and not from the content.
                    Replace(t, "luaconfig", AesFast::Encrypt(luapack::Build(s).list, "another key"));
                },
                "luaconfig does not decrypt"},
        Failure{"DamagedList",
                [](auto& t) { Replace(t, "luaconfig", engine::ToBytes("0123456789abcdef0123")); },
                "luaconfig does not decrypt"},
        Failure{"ListThatIsNotABundle",
                [](auto& t) {
                    // Encrypted with the right key but holding bare text. Decryption passes, and
                    // the failure moves on to the next check, which wants an asset bundle.
                    Replace(t, "luaconfig",
                            AesFast::Encrypt(engine::ToBytes("lua\nlua_game\n"), StartFailure::Key()));
                },
                "luaconfig is not an asset bundle"},
        Failure{"ListWithoutItsTextAsset",
                [](auto& t) {
                    engine::bundles::BundleWriter w("luaconfig");
                    // A valid bundle whose one asset has another name, so opening it works and the
                    // lookup of "LuaConfig" is what fails.
                    w.Add("Other", engine::AssetKind::TextAsset, engine::ToBytes("lua\n"), "Other.txt");
                    Replace(t, "luaconfig", AesFast::Encrypt(w.ToBytes(), StartFailure::Key()));
                },
                "has no text asset \"LuaConfig\""},
        Failure{"ListedBundleMissing",
                [](auto& t) { static_cast<StartFailure&>(t).WriteList("lua\nlua_gone\nlua_game\nlua_ui\n"); },
                "the Lua bundle \"lua_gone\""},
        Failure{"ListedNameWithTrailingBlank",
                [](auto& t) { static_cast<StartFailure&>(t).WriteList("lua \nlua_game\nlua_ui\n"); },
                "the Lua bundle \"lua \""},
        Failure{"SmallListedBundleUnderAnotherKey",
                [](auto& t) {
                    std::vector<luapack::Script> s = {{"game/state.lua", engine::ToBytes("return {}")}};
                    Replace(t, "lua_game",
                            AesFast::Encrypt(luapack::Build(s).bundles[0].plain, "another key"));
                },
                "the Lua bundle \"lua_game\""},
        Failure{"ListedBundleUnderAnotherKey",
                [](auto& t) {
                    // Long enough for the fast form, whose head is checked before the rest is read.
                    std::vector<luapack::Script> s = {
                        {"game/state.lua", engine::ToBytes("return {}")},
                        {"game/long.lua", engine::ToBytes("return '" + boottest::Letters(5000) + "'")},
                    };
                    engine::Bytes plain = luapack::Build(s).bundles[0].plain;
                    // Guards the case itself: if the bundle shrank to 1040 bytes or less, this
                    // would no longer exercise the long form described above. The letters do not
                    // compress well, which keeps it large.
                    EXPECT_GT(plain.size(), 1040u);
                    Replace(t, "lua_game", AesFast::Encrypt(plain, "another key"));
                },
                "the Lua bundle \"lua_game\""},
        Failure{"ListedNameLeavingTheFolder",
                [](auto& t) { static_cast<StartFailure&>(t).WriteList("lua\n../outside\n"); },
                "\"../outside\", whose path leaves the asset folder"},
        Failure{"ListedAbsoluteName",
                [](auto& t) { static_cast<StartFailure&>(t).WriteList("lua\n/etc/passwd\n"); },
                "\"/etc/passwd\", whose path leaves the asset folder"},
        Failure{"ListedNameWithBackslashes",
                [](auto& t) { static_cast<StartFailure&>(t).WriteList("lua\n..\\..\\x\n"); },
                "whose path leaves the asset folder"},
        Failure{"MissingKeySetting", [](auto&) { VAvivozozo::Secrets::FilePath("/nonexistent/secrets.ini"); },
                "the setting LuaBundleKey is missing"},
        Failure{"SyntaxErrorInMain",
                [](auto& t) { RepackMain(t, "function Main() HostRecord('Main') end\nlocal x = = 1\n"); },
                "Main.lua:2:"},
        Failure{
            "ErrorWhileMainLuaRuns",
            [](auto& t) { RepackMain(t, "function Main() HostRecord('Main') end\nerror('boom at load')\n"); },
            "boom at load"},
        Failure{"ErrorInMain", [](auto& t) { RepackMain(t, "function Main() error('boom in Main') end\n"); },
                "boom in Main"},
        Failure{"MissingMain", [](auto& t) { RepackMain(t, "function NotMain() end\n"); },
                "the Lua function Main does not exist"},
        Failure{"MainThatIsNotAFunction", [](auto& t) { RepackMain(t, "Main = 42\n"); },
                "the Lua function Main does not exist"},
        Failure{"MissingMainLua",
                [](auto& t) {
                    std::vector<luapack::Script> s = {{"Other.lua", engine::ToBytes("")}};
                    // The bootstrap is included so that the start gets as far as looking for
                    // Main.lua, the one script left out.
                    luapack::AddBootstrap(s);
                    Replace(t, "lua",
                            AesFast::Encrypt(luapack::Build(s).bundles[0].plain, StartFailure::Key()));
                },
                "cannot open Main.lua: No such file or directory\n\tno file '"},
        Failure{
            "MissingModule",
            [](auto& t) { RepackMain(t, "require 'game.absent'\nfunction Main() HostRecord('Main') end\n"); },
            "module 'game.absent' not found:\n\tno field package.preload['game.absent']\n\tno file '"},
        Failure{"BindingEntryThatThrows",
                [](auto&) {
                    // A C++ exception from a binder must end as a failed start with its text in
                    // the log. It must not escape from Init.
                    lua::AddBinder("boot tests",
                                   [](lua::State&) { throw engine::InvalidOperation("binding failed"); });
                },
                "binding failed"}),
    [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

TEST_F(LuaHost, AListedBundleMissingKeepsTheEarlierLinesRegistered) {
    PackScripts(boottest::GameScripts());
    // The missing bundle stands between two good ones. Registration goes line by line and stops at
    // the first failure, so lua_game is there and lua_ui is not. "lua" is absent simply because
    // this list does not name it.
    WriteList("lua_game\nlua_gone\nlua_ui\n");
    EXPECT_FALSE(host->Init());
    lua::ScriptReader* reader = lua::ScriptReader::Current();
    // After a failed start the reader stays current, unlike after a quit, so what had been
    // registered can still be inspected.
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->HasSearchBundle("lua_game"));
    EXPECT_FALSE(reader->HasSearchBundle("lua_ui"));
    EXPECT_FALSE(reader->HasSearchBundle("lua"));
    EXPECT_TRUE(log.Contains("lua_gone"));  // the read's own error line comes first
}

}  // namespace
