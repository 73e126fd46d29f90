// The language tables: code resolution, the bundle table with the built-in one merged over it, lookups and
// their unescaping, missing keys, sprite references, the registered items and language switches, and the
// failures with their fallbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Errors.h"
#include "engine/io/Settings.h"
#include "framework/FrameworkInstall.h"
#include "framework/SettingManager.h"
#include "framework/language/LanguageMgr.h"
#include "framework/tests/LanguageFixture.h"

namespace {

using VAvivozozo::LanguageMgr;
using VAvivozozo::LogLevel;

// A plain item that writes each refresh into a journal.
class JournalItem : public ILanguageItem {
public:
    // The journal is kept by reference, so it must outlive the item. The tests declare it ahead of
    // their items for that reason.
    JournalItem(std::string name, std::vector<std::string>& journal)
        : m_name(std::move(name)), m_journal(journal) {}
    void Refresh() override {
        // The name is written before the callback runs. Refreshes caused by the callback therefore
        // appear after it: if a registers "late" in its callback, the journal reads "a", "late".
        m_journal.push_back(m_name);
        if (onRefresh) onRefresh();
    }
    // Optional. Tests use it to change the registrations in the middle of a walk, and while it is
    // empty a refresh only writes the name.
    std::function<void()> onRefresh;

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

class LanguageMgrTest : public langtest::LanguageTest {};

// ---- the code

struct CodeCase {
    const char* what;
    // Null and "" are different cases: "" is really stored, and the resolution then goes on to the
    // game constants as if nothing were there.
    const char* stored;     // under LANGUAGE_SAVE_CODE; null: nothing stored
    const char* constants;  // GameConstant.json; null: no asset
    const char* code;       // CurrentLanguage
    // zh-CN is 0 and zh-TW is 1. A code outside the supported ones, such as "en-US", gives -1 but
    // stays the current language.
    int index;              // CurrentCodeIndex
    // The code with an underscore in place of the dash: "zh-TW" becomes "zh_TW".
    const char* pub;        // GetPubCurrentLanguage
    const char* logged;     // an error line of the resolution, or null
};

TEST_F(LanguageMgrTest, TheCodeComesFromTheStoreThenTheGameConstants) {
    const CodeCase cases[] = {
        {"nothing stored", nullptr, R"({"DefaultLanguageCode": "zh-CN"})", "zh-CN", 0, "zh_CN", nullptr},
        {"the default", nullptr, R"({"DefaultLanguageCode": "zh-TW"})", "zh-TW", 1, "zh_TW", nullptr},
        {"stored wins", "zh-TW", R"({"DefaultLanguageCode": "zh-CN"})", "zh-TW", 1, "zh_TW", nullptr},
        {"an unsupported code", "en-US", R"({"DefaultLanguageCode": "zh-CN"})", "en-US", -1, "en_US",
         nullptr},
        {"an empty stored code", "", R"({"DefaultLanguageCode": "zh-TW"})", "zh-TW", 1, "zh_TW", nullptr},
        {"no constants", nullptr, nullptr, "zh-CN", 0, "zh_CN",
         "GameConstant is missing: the language is zh-CN"},
        {"no default", nullptr, R"({"payChannel": 5})", "zh-CN", 0, "zh_CN",
         "GameConstant has no DefaultLanguageCode: the language is zh-CN"},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The code is resolved once and then held, so without a reset each case would see the
        // first one's result.
        LanguageMgr::Reset();
        logs->Clear();
        engine::settings::DeleteAll();
        if (c.stored) engine::settings::SetString(LanguageMgr::LANGUAGE_SAVE_CODE, c.stored);
        // The constants object left by the previous case has to go, or its default code would be
        // used again and not the one this case ships.
        if (VAvivozozo::GameConstant* g = VAvivozozo::GameConstant::Instance()) engine::DestroyImmediate(g);
        const std::string file = engine::Device().dataPath + "/Resources/GameConstant.json";
        if (c.constants)
            ShipConstants(c.constants);
        else
            engine::files::DeleteFile(file);
        EXPECT_EQ(LanguageMgr::CurrentLanguage(), c.code);
        EXPECT_EQ(LanguageMgr::CurrentCodeIndex(), c.index);
        EXPECT_EQ(LanguageMgr::GetPubCurrentLanguage(), c.pub);
        if (c.logged) {
            EXPECT_EQ(logs->Errors(), std::vector<std::string>{c.logged});
        } else {
            EXPECT_TRUE(logs->Errors().empty());
        }
        // Resolved once: later changes of the store are not seen.
        engine::settings::SetString(LanguageMgr::LANGUAGE_SAVE_CODE, "zh-XX");
        EXPECT_EQ(LanguageMgr::CurrentLanguage(), c.code);
    }
}

TEST_F(LanguageMgrTest, AnUnsupportedCodeNamesTheTableSources) {
    // "en" is not among the supported codes, but its tables exist in both places. Only the
    // existence of the tables matters for lookups, so no fallback and no error occur.
    ShipBuiltIn("en", R"({"hello": "hello", "shared": "built-in EN"})");
    Downloaded().Bundle("MultiLanguage").Text("en", R"({"downloaded": "from the bundle EN"})");
    abs.Write();
    mgr->InitManifest();
    engine::settings::SetString(LanguageMgr::LANGUAGE_SAVE_CODE, "en");
    EXPECT_EQ(LanguageMgr::GetValue("hello"), "hello");
    EXPECT_EQ(LanguageMgr::GetValue("downloaded"), "from the bundle EN");
    EXPECT_EQ(LanguageMgr::CurrentLanguage(), "en");
    EXPECT_EQ(LanguageMgr::CurrentCodeIndex(), -1);
    EXPECT_TRUE(logs->Errors().empty()) << testing::PrintToString(logs->Errors());
}

TEST_F(LanguageMgrTest, ACodeWithoutABuiltInTableFallsBackToTheDefault) {
    ShipConstants(R"({"DefaultLanguageCode": "zh-TW"})");
    engine::settings::SetString(LanguageMgr::LANGUAGE_SAVE_CODE, "en");
    // Reading the code doesn't look for a table. The fallback happens in the next line's lookup,
    // which builds the table and changes the current code with it.
    EXPECT_EQ(LanguageMgr::CurrentLanguage(), "en");  // resolved, no table built yet
    EXPECT_EQ(LanguageMgr::GetValue("hello"), "妳好");
    EXPECT_EQ(LanguageMgr::CurrentLanguage(), "zh-TW");
    EXPECT_EQ(LanguageMgr::GetPubCurrentLanguage(), "zh_TW");
    EXPECT_EQ(logs->Count("language en has no built-in table: the language is zh-TW"), 1u);

    // A default without a table either: "zh-CN".
    LanguageMgr::Reset();
    // The store still holds "en", so after the reset the chain is en, then fr, then zh-CN. The
    // logged line names the first and the last of them, not fr.
    ShipConstants(R"({"DefaultLanguageCode": "fr"})");
    if (VAvivozozo::GameConstant* g = VAvivozozo::GameConstant::Instance()) engine::DestroyImmediate(g);
    EXPECT_EQ(LanguageMgr::GetValue("hello"), "你好");
    EXPECT_EQ(LanguageMgr::CurrentLanguage(), "zh-CN");
    EXPECT_EQ(logs->Count("language en has no built-in table: the language is zh-CN"), 1u);

    // No table for any of them: the lookup raises, once; the table stays empty afterwards.
    LanguageMgr::Reset();
    engine::resources::Reset();
    // zh-CN is the last fallback, so without its file no candidate is left: neither en nor fr has
    // a table. The error names en, the code resolved at the start, not the last one tried.
    engine::files::DeleteFile(engine::Device().dataPath + "/Resources/MultiLanguage/zh-CN.json");
    try {
        LanguageMgr::GetValue("hello");
        ADD_FAILURE() << "no built-in table, yet no error";
    } catch (const engine::NotFound& e) {
        EXPECT_STREQ(e.what(), "the built-in language table MultiLanguage/en is missing");
    }
    // The failed build isn't tried again. This lookup finds an empty table and returns the key
    // like for any other miss.
    EXPECT_EQ(LanguageMgr::GetValue("hello"), "hello");
}

// ---- building the table

TEST_F(LanguageMgrTest, BeforeTheManifestOnlyTheBuiltInTableThenTheBundleIsMergedOnce) {
    EXPECT_EQ(LanguageMgr::GetValue("hello"), "你好");
    EXPECT_EQ(LanguageMgr::GetValue("shared"), "built-in CN");
    // No manifest file is there yet, so the bundle merge hasn't been attempted. It stays open for
    // a later lookup.
    EXPECT_FALSE(LanguageMgr::AbOpen());
    EXPECT_EQ(LanguageMgr::GetValue("downloaded"), "downloaded");

    // The resource update lays out the asset folder: the next lookup merges the bundle's table, once.
    Downloaded().Write();
    mgr->InitManifest();
    EXPECT_EQ(LanguageMgr::GetValue("downloaded"), "from the bundle CN");
    EXPECT_TRUE(LanguageMgr::AbOpen());
    EXPECT_EQ(LanguageMgr::GetValue("shared"),
              "built-in CN");  // the built-in table is merged over the bundle's
    EXPECT_EQ(LanguageMgr::GetValue("hello"), "你好");
    // A snapshot after the merge: the bundle file was opened once. The five lookups below must
    // leave that number as it is.
    const engine::FileCounters read = Counters("multilanguage");
    EXPECT_EQ(read.opens, 1);
    for (int i = 0; i < 5; ++i)
        LanguageMgr::GetValue("downloaded");
    EXPECT_EQ(Counters("multilanguage").opens, read.opens);
    // The text asset went back to the resource manager.
    EXPECT_EQ(mgr->ObjectCount(), 0u);
}

TEST_F(LanguageMgrTest, ADirectMergeMakesTheBundleWinUntilTheNextForcedRebuild) {
    Downloaded().Write();
    mgr->InitManifest();
    EXPECT_EQ(LanguageMgr::GetValue("shared"), "built-in CN");
    // The table exists already, so this puts the bundle's texts over it and "shared" changes to
    // the bundle's. ForceReset then builds again in the usual order, with the built-in texts on
    // top.
    EXPECT_TRUE(LanguageMgr::LoadABLanguage());
    EXPECT_EQ(LanguageMgr::GetValue("shared"), "bundle CN");
    LanguageMgr::ForceReset();
    EXPECT_EQ(LanguageMgr::GetValue("shared"), "built-in CN");
}

TEST_F(LanguageMgrTest, ADirectMergeBeforeAnyLookupResolvesTheCodeFirst) {
    Downloaded().Write();
    mgr->InitManifest();
    EXPECT_TRUE(LanguageMgr::LoadABLanguage());
    EXPECT_EQ(LanguageMgr::CurrentLanguage(), "zh-CN");
    // Reads the table directly. GetValue would build it first and hide what the direct merge alone
    // had put there.
    EXPECT_EQ(LanguageMgr::Languages()->Find("downloaded")->value(), "from the bundle CN");
    // The first lookup builds the table: the built-in texts are merged over the bundle's.
    EXPECT_EQ(LanguageMgr::GetValue("builtin"), "only built-in");
    EXPECT_EQ(LanguageMgr::GetValue("downloaded"), "from the bundle CN");
    EXPECT_EQ(LanguageMgr::GetValue("shared"), "bundle CN");  // the direct merge came last
}

TEST_F(LanguageMgrTest, ASwitchMergesTheNewLanguageOverTheOldTable) {
    Downloaded().Write();
    mgr->InitManifest();
    EXPECT_EQ(LanguageMgr::GetValue("builtin"), "only built-in");
    // Each new text replaces the one under the same key, so "hello", "shared" and "downloaded" all
    // change. "builtin" has no zh-TW text to replace it.
    LanguageMgr::CurrentLanguage("zh-TW");
    EXPECT_EQ(LanguageMgr::GetValue("hello"), "妳好");
    EXPECT_EQ(LanguageMgr::GetValue("shared"), "built-in TW");
    EXPECT_EQ(LanguageMgr::GetValue("downloaded"), "from the bundle TW");
    // A key only the old language had keeps its old text (the bundle's table is merged into the table held).
    EXPECT_EQ(LanguageMgr::GetValue("builtin"), "only built-in");
    // Not persisted.
    EXPECT_FALSE(engine::settings::HasKey(LanguageMgr::LANGUAGE_SAVE_CODE));
    LanguageMgr::SaveLanguage();
    EXPECT_EQ(engine::settings::GetString(LanguageMgr::LANGUAGE_SAVE_CODE), "zh-TW");

    // Without a manifest a switch starts from an empty table.
    LanguageMgr::Reset();
    // SaveLanguage above stored zh-TW. Without removing it, this part would start in zh-TW and the
    // switch further down would do nothing.
    engine::settings::DeleteKey(LanguageMgr::LANGUAGE_SAVE_CODE);
    // The manifest file decides whether a switch keeps the old table. With it gone, "builtin" has
    // no text in zh-TW and the lookup gives back its key.
    engine::files::DeleteFile(VAvivozozo::ResourceMgr::ManifestPath());
    EXPECT_EQ(LanguageMgr::GetValue("builtin"), "only built-in");
    LanguageMgr::CurrentLanguage("zh-CN");  // the code held already: nothing happens
    EXPECT_EQ(LanguageMgr::GetValue("builtin"), "only built-in");
    LanguageMgr::CurrentLanguage("zh-TW");
    EXPECT_EQ(LanguageMgr::GetValue("builtin"), "builtin");
}

// ---- lookups

TEST_F(LanguageMgrTest, LookupsOfMissingEmptyNullAndOtherValues) {
    EXPECT_EQ(LanguageMgr::GetValue("no such key"), "no such key");
    EXPECT_EQ(logs->Errors(), std::vector<std::string>{"language key = no such key not find value !"});
    logs->Clear();
    EXPECT_EQ(LanguageMgr::GetValue(""), "");
    // A null counts as a text that is there but empty. It gives "" and no error, while a missing
    // key gives the key and logs.
    EXPECT_EQ(LanguageMgr::GetValue("nothing"), "");     // a JSON null
    EXPECT_EQ(LanguageMgr::GetValue("count"), "5");      // another value: its compact JSON text
    EXPECT_EQ(LanguageMgr::GetValue("HELLO"), "HELLO");  // keys are case-sensitive
    EXPECT_EQ(LanguageMgr::GetValue("lines"), "a\nb\tc");
    // The whole list is compared, so this also shows that the empty key, the null, the number and
    // the escaped text logged nothing.
    EXPECT_EQ(logs->Errors(), std::vector<std::string>{"language key = HELLO not find value !"});
}

TEST_F(LanguageMgrTest, TableSourcesTakeAnyJsonValueAndTheLaterDuplicate) {
    // The table starts with the UTF-8 byte order mark, which must not break the parsing. "a"
    // stands in it twice, and the later value wins.
    ShipBuiltIn("zh-CN",
                "\xEF\xBB\xBF"
                R"({"a": "first", "a": "second", "t": true, "o": {"x": [1, 2]},
                                             "esc": "q\"\u4e2d", "lf": "x\ny"})");
    EXPECT_EQ(LanguageMgr::GetValue("a"), "second");
    EXPECT_EQ(LanguageMgr::GetValue("t"), "true");
    // Objects and arrays come back as compact JSON: the blank in "[1, 2]" is dropped.
    EXPECT_EQ(LanguageMgr::GetValue("o"), R"({"x":[1,2]})");
    EXPECT_EQ(LanguageMgr::GetValue("esc"), "q\"中");
    EXPECT_EQ(LanguageMgr::GetValue("lf"), "x\ny");
}

// The order matters. Three backslashes and an n: the first two collapse into one, which leaves two
// and the n, and the last backslash with the n becomes a line feed, so one backslash and a line
// feed remain. Four backslashes give two, since collapsed pairs aren't scanned again. A backslash
// before any other letter, or alone at the end, stays.
TEST(LanguageUnescape, PairsFirstThenLineFeedsThenTabs) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"a\\nb", "a\nb"},       {"a\\\\nb", "a\nb"}, {"a\\tb", "a\tb"},  {"a\\\\\\\\b", "a\\\\b"},
        {"a\\\\\\nb", "a\\\nb"}, {"a\\qb", "a\\qb"},  {"plain", "plain"}, {"\\", "\\"},
        {"\\\\t\\n", "\t\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageMgr::ReverseProcess(c.stored), c.shown) << c.stored;
}

// ---- failures

TEST_F(LanguageMgrTest, AFailedBundleMergeIsLoggedOnceAndKeepsTheBuiltInTexts) {
    const struct {
        const char* what;
        const char* table;  // the bundle's zh-CN, or null: the asset is missing
        // Searched for inside the logged line, after the fixed prefix that names the table and the
        // bundle.
        const char* reason;
    } cases[] = {
        {"malformed JSON", "{\"shared\": ", "JSON text malformed"},
        {"not an object", "[1, 2]", "a language table is a JSON object of texts"},
        {"asset missing", nullptr, "the asset is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageMgr::Reset();
        logs->Clear();
        testkit::AssetFolder folder;
        auto& bundle = folder.Bundle("MultiLanguage");
        if (c.table) bundle.Text("zh-CN", c.table);
        // The other language's text is always there, so in the null case the bundle itself exists
        // and only its zh-CN asset is missing.
        bundle.Text("zh-TW", langtest::kBundleTW);
        folder.Write();
        // Recycle comes before the new manifest is read, so that the bundle of the previous case
        // isn't served again in place of the files just written.
        mgr->Recycle();
        mgr->InitManifest();
        EXPECT_EQ(LanguageMgr::GetValue("shared"), "built-in CN");
        // The merge counts as done although it failed. Later lookups don't repeat it, which keeps
        // the log to one line.
        EXPECT_TRUE(LanguageMgr::AbOpen());
        EXPECT_EQ(LanguageMgr::GetValue("downloaded"), "downloaded");
        EXPECT_EQ(LanguageMgr::GetValue("hello"), "你好");
        // Only the merge lines are counted, because the missing key "downloaded" logs an error of
        // its own.
        size_t merges = 0;
        for (const std::string& line : logs->Errors())
            if (line.rfind("language table zh-CN of bundle MultiLanguage not merged: ", 0) == 0) {
                ++merges;
                EXPECT_NE(line.find(c.reason), std::string::npos) << line;
            }
        EXPECT_EQ(merges, 1u);
        // A direct call reports the failure by its result and doesn't throw. The check after it
        // shows that a failed merge leaves no asset handed out.
        EXPECT_FALSE(LanguageMgr::LoadABLanguage());
        EXPECT_EQ(mgr->ObjectCount(), 0u);
    }
}

TEST_F(LanguageMgrTest, AMalformedBuiltInTableIsRaisedToTheLookup) {
    // A broken built-in table is an error for the caller, whereas a broken bundle table is only
    // logged: without the built-in texts there is nothing to fall back on.
    ShipBuiltIn("zh-CN", "{\"hello\": ");
    EXPECT_THROW(LanguageMgr::GetValue("hello"), engine::FormatError);
    // This is valid JSON but a string, not an object, so it passes the parser and fails at the
    // table's own check. The message then names the language too.
    ShipBuiltIn("zh-TW", "\"text\"");
    LanguageMgr::Reset();
    engine::resources::Reset();
    engine::settings::SetString(LanguageMgr::LANGUAGE_SAVE_CODE, "zh-TW");
    try {
        LanguageMgr::GetValue("hello");
        ADD_FAILURE() << "no error";
    } catch (const engine::FormatError& e) {
        EXPECT_STREQ(e.what(),
                     "the built-in language table MultiLanguage/zh-TW: a language table is a JSON object "
                     "of texts");
    }
}

TEST_F(LanguageMgrTest, BeforeTheResourceManagersManifestTheMergeFailsOnce) {
    Downloaded().Write();  // the file is there, InitManifest has not run
    // The manifest file exists, so the lookup tries the merge, and the manager has no manifest
    // loaded to serve it. The failure is logged and the built-in text still comes back.
    EXPECT_EQ(LanguageMgr::GetValue("shared"), "built-in CN");
    EXPECT_EQ(
        logs->Count("language table zh-CN of bundle MultiLanguage not merged: AssetBundleManifest is null"),
        1u);
    // The start-up routine merges once the manifest is loaded.
    mgr->InitManifest();
    EXPECT_TRUE(LanguageMgr::LoadABLanguage());
    EXPECT_EQ(LanguageMgr::GetValue("downloaded"), "from the bundle CN");
}

// ---- sprites

TEST_F(LanguageMgrTest, SpriteReferencesAreLoadedCountedAndFreed) {
    Downloaded().Write();
    mgr->InitManifest();
    // Goes through the table: "flag" gives the reference text, and that is split at "@" into the
    // bundle and the sprite name.
    engine::Sprite* flag = LanguageMgr::GetSpriteByKey("flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->Name(), "flag_cn");
    // The bundle part is written in capitals and still gives the same sprite. This call takes a
    // second reference, so two FreeSprite calls are needed below.
    engine::Sprite* again = LanguageMgr::GetSprite("UI@flag_cn");
    EXPECT_EQ(again, flag);
    EXPECT_EQ(mgr->AssetOf(flag)->RefCount(), 2);
    LanguageMgr::FreeSprite(flag);
    LanguageMgr::FreeSprite(again);
    EXPECT_EQ(mgr->ObjectCount(), 0u);
    EXPECT_EQ(mgr->FindResource("ui"), nullptr);
    EXPECT_NE(mgr->FindWaitingResource("ui"), nullptr);  // parked, not unloaded at once

    logs->Clear();
    // An empty reference means no sprite is wanted, so it isn't logged. The malformed ones in the
    // loop are.
    EXPECT_EQ(LanguageMgr::GetSprite(""), nullptr);
    EXPECT_TRUE(logs->Errors().empty());
    // No separator, one too many, and separators only: a reference needs exactly one "@".
    for (const char* bad : {"ui/flag_cn", "ui@flag@cn", "@@"}) {
        logs->Clear();
        EXPECT_EQ(LanguageMgr::GetSprite(bad), nullptr);
        EXPECT_EQ(logs->Errors(), std::vector<std::string>{
                                      std::string("language load sprite failed ! because value = ") + bad});
    }
    // Well-formed, but the sprite or the bundle doesn't exist. The result is null and nothing is
    // thrown.
    EXPECT_EQ(LanguageMgr::GetSprite("ui@no_such_sprite"), nullptr);
    EXPECT_EQ(LanguageMgr::GetSprite("nobundle@flag"), nullptr);
    LanguageMgr::FreeSprite(nullptr);
}

// ---- registered items

TEST_F(LanguageMgrTest, RegisteredItemsRefreshAtOnceAndAtEverySwitchInOrder) {
    std::vector<std::string> journal;
    JournalItem a("a", journal), b("b", journal), c("c", journal);
    LanguageMgr::Register(&a);
    LanguageMgr::Register(&b);
    LanguageMgr::Register(&c);
    // A second registration isn't merged with the first: it refreshes the item at once and adds
    // another entry at the end of the order.
    LanguageMgr::Register(&a);  // twice
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c", "a"}));
    journal.clear();
    LanguageMgr::CurrentLanguage("zh-TW");
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "c", "a"}));
    journal.clear();
    LanguageMgr::CurrentLanguage("zh-TW");  // the same code: nothing
    EXPECT_TRUE(journal.empty());
    // Takes out the earliest entry, so the order changes from a, b, c, a to b, c, a.
    LanguageMgr::Unregister(&a);  // the first of the two
    LanguageMgr::ForceReset();
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "c", "a"}));
    journal.clear();
    LanguageMgr::Unregister(&a);
    LanguageMgr::Unregister(&a);  // no longer registered: nothing
    LanguageMgr::Unregister(nullptr);
    LanguageMgr::ForceReset();
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(LanguageMgr::ItemCount(), 2u);
    // Registering null is an error, while unregistering null above is ignored.
    EXPECT_THROW(LanguageMgr::Register(nullptr), engine::ArgumentError);
    // The items are locals and the manager holds their addresses, so they must be taken out before
    // they go out of scope.
    LanguageMgr::Unregister(&b);
    LanguageMgr::Unregister(&c);
}

TEST_F(LanguageMgrTest, ItemsChangingTheRegistrationsDuringASwitch) {
    std::vector<std::string> journal;
    JournalItem a("a", journal), b("b", journal), c("c", journal), late("late", journal);
    LanguageMgr::Register(&a);
    LanguageMgr::Register(&b);
    LanguageMgr::Register(&c);
    journal.clear();
    // a takes b out and registers another; b is skipped, the new one was refreshed by its registration only.
    bool aOnce = true, cOnce = true;
    a.onRefresh = [&] {
        // Lets the change happen in the first refresh only. In the later walks a just writes its
        // name.
        if (!std::exchange(aOnce, false)) return;
        LanguageMgr::Unregister(&b);
        LanguageMgr::Register(&late);
    };
    // The walk writes "a", and the callback's registration adds "late" at once. b is gone and is
    // skipped, then c follows. The entry of "late" was added during the walk, so it isn't visited
    // again.
    LanguageMgr::CurrentLanguage("zh-TW");
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "late", "c"}));
    journal.clear();
    // An item taking itself out and back in is refreshed once in this walk.
    c.onRefresh = [&] {
        if (!std::exchange(cOnce, false)) return;
        LanguageMgr::Unregister(&c);
        LanguageMgr::Register(&c);
    };
    // The entries are a, c, late. The first "c" comes from the walk and the second from
    // registering again inside the callback. The new entry at the end waits for the next walk,
    // which therefore gives a, late, c.
    LanguageMgr::ForceReset();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "c", "c", "late"}));
    journal.clear();
    LanguageMgr::ForceReset();
    EXPECT_EQ(journal, (std::vector<std::string>{"a", "late", "c"}));
    for (ILanguageItem* i : std::vector<ILanguageItem*>{&a, &late, &c})
        LanguageMgr::Unregister(i);
}

TEST_F(LanguageMgrTest, TheSettingsToggleSwitchesTheLanguageTables) {
    VAvivozozo::InstallFramework();
    std::vector<std::string> journal;
    JournalItem a("a", journal);
    LanguageMgr::Register(&a);
    // The toggle goes to the other of the two codes: from zh-CN to zh-TW here, and back with the
    // second call.
    VAvivozozo::SettingManager::ChangeLanguage();
    EXPECT_EQ(LanguageMgr::CurrentLanguage(), "zh-TW");
    EXPECT_EQ(LanguageMgr::GetValue("hello"), "妳好");
    VAvivozozo::SettingManager::ChangeLanguage();
    EXPECT_EQ(LanguageMgr::CurrentLanguage(), "zh-CN");
    // One refresh from the registration and one for each of the two switches.
    EXPECT_EQ(journal.size(), 3u);
    LanguageMgr::Unregister(&a);
}

}  // namespace
