// The SDK's localisation bridge: the escaping of keys and texts, the translation through the package in use,
// and the bundle manager that lets the package load templates from the game's bundles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "framework/sdk/i18n/Converter.h"
#include "framework/sdk/i18n/CustomBundlesManager.h"
#include "framework/sdk/i18n/LocalizationPackage.h"
#include "framework/sdk/i18n/Misc.h"
#include "testkit/framework/ResourceFixture.h"

namespace {

using namespace KVPublic::I18N;

// The texts here avoid a backslash directly before n or t, the one case that does not survive the
// round trip and has its own test below. A backslash before a blank, before another letter or at
// the very end is doubled by Process and halved again by ReverseProcess.
TEST(I18NConverter, ProcessThenReverseProcessGivesTheTextBack) {
    for (const char* text : {"", "plain", "two\nlines", "tab\there", "lone \\ backslash", "end\\",
                             "\\\\double", "mixed\\a\n\t\\", "\n\n\t\t"})
        EXPECT_EQ(Converter::ReverseProcess(Converter::Process(text)), text) << text;
    EXPECT_EQ(Converter::Process("a\\b\nc\td"), "a\\\\b\\nc\\td");
}

// Process turns the four characters a, backslash, n, b into five by doubling the backslash.
// ReverseProcess has to halve the doubled backslash before it looks for escapes: the halved one
// then stands before the n and the pair becomes a newline. The result is three characters, so a
// text with a literal backslash-n does not come back as it was.
TEST(I18NConverter, ABackslashBeforeNOrTComesBackAsTheControlCharacter) {
    EXPECT_EQ(Converter::Process("a\\nb"), "a\\\\nb");
    EXPECT_EQ(Converter::ReverseProcess(Converter::Process("a\\nb")), "a\nb");
    EXPECT_EQ(Converter::ReverseProcess(Converter::Process("a\\tb")), "a\tb");
}

// A package that knows a few terms and records what it is asked.
class ScriptedPackage : public ILocalizationPackage {
public:
    void AddResourceBundleManager(std::shared_ptr<IResourceBundleManager> manager) override {
        managers.push_back(std::move(manager));
    }
    std::optional<std::string> GetTranslation(std::string_view term, const TranslationOptions& o) override {
        // Recorded before the lookup, so terms that turn out to be unknown count as asked too.
        terms.emplace_back(term);
        options = o;
        // The known term is spelled with a backslash and an n, so it matches only if the caller
        // escaped the newline in its key first.
        if (term == "Hello\\nWorld") return std::string("Bonjour\\nle monde\\t!");
        // A term that is known but has an empty translation, as against nullopt for an unknown
        // one. GetLan gives an empty string for both.
        if (term == "Empty") return std::string();
        return std::nullopt;
    }
    std::vector<std::shared_ptr<IResourceBundleManager>> managers;
    std::vector<std::string> terms;
    TranslationOptions options;
};

class I18NMisc : public ::testing::Test {
protected:
    void TearDown() override {
        LocalizationPackage::Install(nullptr);
        LocalizationPackage::StandIn().Clear();
    }
};

TEST_F(I18NMisc, TheStandInKnowsNoTermsAndKeepsItsManagers) {
    EXPECT_EQ(Misc::GetLan("Hello"), "");
    EXPECT_EQ(Misc::GetLan(""), "");
    Misc::Init();
    ASSERT_EQ(LocalizationPackage::StandIn().ResourceBundleManagers().size(), 1u);
    EXPECT_NE(
        dynamic_cast<CustomBundlesManager*>(LocalizationPackage::StandIn().ResourceBundleManagers()[0].get()),
        nullptr);
}

TEST_F(I18NMisc, GetLanEscapesTheKeyAndUnescapesTheTranslation) {
    auto package = std::make_shared<ScriptedPackage>();
    LocalizationPackage::Install(package);
    EXPECT_EQ(Misc::GetLan("Hello\nWorld"), "Bonjour\nle monde\t!");
    // One query, its key 12 characters long: the newline became two characters.
    EXPECT_EQ(package->terms, std::vector<std::string>{"Hello\\nWorld"});
    EXPECT_TRUE(package->options.fixForRightToLeft);
    EXPECT_EQ(package->options.maxLineLengthForRightToLeft, 0);
    EXPECT_TRUE(package->options.ignoreNumbersInRightToLeft);
    EXPECT_FALSE(package->options.applyParameters);
    EXPECT_EQ(package->options.overrideLanguage, "");
    EXPECT_EQ(Misc::GetLan("Unknown"), "");
    EXPECT_EQ(Misc::GetLan("Empty"), "");
    EXPECT_EQ(Misc::GetLan(""), "");
    // The three terms are the escaped greeting, Unknown and Empty.
    EXPECT_EQ(package->terms.size(), 3u);  // an empty key asks nothing
    Misc::Init();
    EXPECT_EQ(package->managers.size(), 1u);
    EXPECT_TRUE(LocalizationPackage::StandIn().ResourceBundleManagers().empty());
}

class CustomBundlesManagerTest : public restest::ResourceTest {};

TEST_F(CustomBundlesManagerTest, ATemplateOfThePublicResourcesOfTheAskedType) {
    testkit::AssetFolder abs;
    abs.Bundle("PublicResources").Template("Panel", R"({"children": [{"name": "Title"}]})");
    abs.Write();
    mgr->InitManifest();
    CustomBundlesManager bundles;
    engine::GameObject* panel = bundles.LoadFromBundle<engine::GameObject>("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "Panel");
    // The loaded panel is counted by the manager until FreeObj hands it back.
    EXPECT_EQ(mgr->ObjectCount(), 1u);
    EXPECT_TRUE(mgr->FreeObj(panel));

    // Of another type: the clone goes back to the manager and is destroyed.
    static engine::Ref<engine::Object> clone;
    // The predicate receives the clone and refuses it, since a plain game object is not a Text.
    // The reference is static so that the lambda can reach it without a capture, and it lets the
    // test watch what becomes of the refused clone.
    EXPECT_EQ(bundles.LoadFromBundle("Panel",
                                     [](const engine::Object* o) {
                                         clone = const_cast<engine::Object*>(o);
                                         return dynamic_cast<const engine::ui::Text*>(o) != nullptr;
                                     }),
              nullptr);
    // The manager drops the clone from its count at once, but the object itself still exists until
    // the next Step destroys it.
    EXPECT_EQ(mgr->ObjectCount(), 0u);
    ASSERT_NE(clone.get(), nullptr);
    Step();
    EXPECT_EQ(clone.get(), nullptr);
    EXPECT_EQ(bundles.LoadFromBundle<engine::ui::Text>("Panel"), nullptr);
    EXPECT_EQ(bundles.LoadFromBundle<engine::GameObject>("Missing"), nullptr);
}

}  // namespace
