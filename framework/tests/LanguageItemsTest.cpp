// The localised UI items: what each one shows, refreshes at every language change in creation order, items
// destroyed before a switch, sprites taken through the resource manager and handed back, the launch image of
// the boot-time loader, items without their widget, and items coming from templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkInstall.h"
#include "framework/language/LanguageImageItem.h"
#include "framework/language/LanguageInputItem.h"
#include "framework/language/LanguageLaunchImageItem.h"
#include "framework/language/LanguageMgr.h"
#include "framework/language/LanguageResourceItem.h"
#include "framework/language/LanguageSpriteItem.h"
#include "framework/language/LanguageTextItem.h"
#include "framework/tests/LanguageFixture.h"

namespace {

using namespace VAvivozozo;

// Shared by all JournalItem components, because the engine creates them and no journal can be
// passed in. SetUp empties it, so that lines from one test don't reach the next.
std::vector<std::string> g_journal;

// An item that writes "<object>=<value>" for every change it is told of.
class JournalItem : public LanguageItemBase {
protected:
    // The value arrives already looked up: an item "one" under the key "hello" writes "one=你好",
    // and one whose key is in no table writes the key itself.
    void OnLanguageChange(const std::string& value) override {
        g_journal.push_back(Owner().Name() + "=" + value);
    }
};

class LanguageItemsTest : public langtest::LanguageTest {
protected:
    // The base fixture is set up first. JournalItem is local to this test, so its type is
    // registered here and not with the framework's own items.
    void SetUp() override {
        LanguageTest::SetUp();
        g_journal.clear();
        engine::RegisterComponent<JournalItem>();
    }

    // An active object with the widget W and the item I on it, in that order, keyed before it is created.
    template <class W, class I>
    I* MakeItem(const std::string& name, const std::string& key) {
        engine::GameObject* g = Make(name);
        // While the object is inactive, its components are attached but not yet created. Without
        // this the item would register and refresh with an empty key before the key below is set.
        g->SetActive(false);
        // Tests pass void for W when the item needs no widget. Otherwise the widget is added
        // first, so it is already there when the item is created.
        if constexpr (!std::is_void_v<W>) g->AddComponent<W>();
        I* item = g->AddComponent<I>();
        item->key = key;
        g->SetActive(true);  // created now: registered and refreshed
        return item;
    }
    // The folder has to be on disk before InitManifest runs. Tests that show sprites or use
    // templates call this before they make the objects.
    void Bundles() {
        Downloaded().Write();
        mgr->InitManifest();
    }
    static std::string SpriteName(const engine::Sprite* s) { return s ? s->Name() : std::string("none"); }
    // Gives the reference count of the first live asset with this name. A result of 0 can mean
    // that the asset is loaded without references or that it isn't loaded, and callers can't tell
    // which.
    int Count(const std::string& sprite) {
        for (ABResource* r : mgr->LiveResources())
            for (ABAsset* a : r->Assets())
                if (a->Name() == sprite) return a->RefCount();
        return 0;
    }
};

TEST_F(LanguageItemsTest, ASwitchRefreshesLiveItemsInCreationOrder) {
    auto* one = MakeItem<void, JournalItem>("one", "hello");
    MakeItem<void, JournalItem>("two", "shared");
    // This key is in neither language's table. The lookup falls back to the key, so the item still
    // gets a refresh with a value, and the miss is logged once.
    auto* three = MakeItem<void, JournalItem>("three", "missing key");
    EXPECT_EQ(g_journal, (std::vector<std::string>{"one=你好", "two=built-in CN", "three=missing key"}));
    EXPECT_EQ(logs->Count("language key = missing key not find value !"), 1u);
    g_journal.clear();

    LanguageMgr::CurrentLanguage("zh-TW");
    EXPECT_EQ(g_journal, (std::vector<std::string>{"one=妳好", "two=built-in TW", "three=missing key"}));
    g_journal.clear();
    // Setting the code already held is no switch: the journal, emptied just above, stays empty.
    LanguageMgr::CurrentLanguage("zh-TW");
    EXPECT_TRUE(g_journal.empty());

    // Destroyed before the next switch: at once, and at the end of a frame.
    engine::DestroyImmediate(&one->Owner());
    engine::Destroy(&three->Owner());
    // Destroy only takes effect when the frame ends. Without this step "three" would still be
    // registered and the count below would be 2.
    Step();
    EXPECT_EQ(LanguageMgr::ItemCount(), 1u);
    // This goes back to the other code, since a switch to the current one would refresh nothing
    // and the check would prove nothing about "two".
    LanguageMgr::CurrentLanguage("zh-CN");
    EXPECT_EQ(g_journal, (std::vector<std::string>{"two=built-in CN"}));
}

TEST_F(LanguageItemsTest, AnItemRegisteredTwiceAndDestroyedIsNoLongerRefreshed) {
    auto* item = MakeItem<void, JournalItem>("twice", "hello");
    // MakeItem has registered the item once already, so this adds a second entry for the same
    // item. ForceReset then refreshes it once per entry, which gives 2 lines.
    LanguageMgr::Register(item);
    g_journal.clear();
    LanguageMgr::ForceReset();
    EXPECT_EQ(g_journal.size(), 2u);
    engine::DestroyImmediate(&item->Owner());  // its destruction takes one registration out
    g_journal.clear();
    // One entry for the destroyed item is left over at this point. The walk must not call it, and
    // the count read afterwards is 0.
    LanguageMgr::ForceReset();
    EXPECT_TRUE(g_journal.empty());
    EXPECT_EQ(LanguageMgr::ItemCount(), 0u);
}

TEST_F(LanguageItemsTest, SetKeyStoresTheKeyAndAlwaysRefreshes) {
    auto* item = MakeItem<void, JournalItem>("keyed", "hello");
    g_journal.clear();
    // The key is the same as before, yet the item refreshes. This is where the first of the two
    // journal lines comes from.
    item->SetKey("hello");
    item->SetKey("shared");
    EXPECT_EQ(item->Key(), "shared");
    EXPECT_EQ(g_journal, (std::vector<std::string>{"keyed=你好", "keyed=built-in CN"}));
}

TEST_F(LanguageItemsTest, TextAndInputItemsShowTheirText) {
    auto* text = MakeItem<engine::ui::Text, LanguageTextItem>("Title", "hello");
    auto* input = MakeItem<engine::ui::InputField, LanguageInputItem>("Name", "shared");
    auto* label = text->Owner().GetComponent<engine::ui::Text>();
    auto* field = input->Owner().GetComponent<engine::ui::InputField>();
    int changes = 0;
    // The listener is attached after the field got its first text, so only later changes count.
    // The switch to zh-TW is the single one: SetKey below touches the label's item, not the
    // field's.
    field->onValueChanged.AddListener([&](const std::string&) { ++changes; });
    EXPECT_EQ(label->GetText(), "你好");
    EXPECT_EQ(field->Text(), "built-in CN");
    LanguageMgr::CurrentLanguage("zh-TW");
    EXPECT_EQ(label->GetText(), "妳好");
    EXPECT_EQ(field->Text(), "built-in TW");
    // No bundles are laid out in this test, so the switch began with an empty table and the zh-CN
    // text of "lines" is gone. The lookup gives back the key.
    text->SetKey("lines");
    EXPECT_EQ(label->GetText(), "lines");  // not in the zh-TW table
    EXPECT_EQ(changes, 1);
}

TEST_F(LanguageItemsTest, AnEmptyKeyShowsNothingAndOnlyTheLaunchItemLogs) {
    Bundles();
    auto* text = MakeItem<engine::ui::Text, LanguageTextItem>("Text", "");
    auto* input = MakeItem<engine::ui::InputField, LanguageInputItem>("Input", "");
    auto* image = MakeItem<engine::ui::Image, LanguageImageItem>("Image", "");
    auto* sprite = MakeItem<engine::ui::SpriteRenderer, LanguageSpriteItem>("Sprite", "");
    EXPECT_EQ(text->Owner().GetComponent<engine::ui::Text>()->GetText(), "");
    EXPECT_EQ(input->Owner().GetComponent<engine::ui::InputField>()->Text(), "");
    EXPECT_EQ(image->Owner().GetComponent<engine::ui::Image>()->sprite.get(), nullptr);
    EXPECT_EQ(sprite->Owner().GetComponent<engine::ui::SpriteRenderer>()->sprite.get(), nullptr);
    // Checked before the launch item is made, because that one does log an error for an empty key.
    EXPECT_TRUE(logs->Errors().empty());

    // The launch image keeps what it showed.
    engine::GameObject* g = Make("Launch");
    g->SetActive(false);
    auto* launchImage = g->AddComponent<engine::ui::Image>();
    // Taken straight from the boot-time loader and put on the widget by hand, so that there is a
    // sprite the item could wrongly clear.
    engine::Sprite* shown = ResourceLoader::Load<engine::Sprite>("ui", "flag_tw");
    launchImage->sprite = shown;
    // The key is left empty on purpose. The refresh happens at SetActive, and the logged line ends
    // right after "value = ".
    g->AddComponent<LanguageLaunchImageItem>();
    g->SetActive(true);
    EXPECT_EQ(launchImage->sprite.get(), shown);
    EXPECT_EQ(logs->Errors(), std::vector<std::string>{"language load sprite failed ! because value = "});
}

TEST_F(LanguageItemsTest, ImageAndSpriteItemsHoldOneReferenceOnTheSpriteTheyShow) {
    Bundles();
    auto* image = MakeItem<engine::ui::Image, LanguageImageItem>("Flag", "flag");
    auto* renderer = MakeItem<engine::ui::SpriteRenderer, LanguageSpriteItem>("WorldFlag", "flag");
    auto* widget = image->Owner().GetComponent<engine::ui::Image>();
    auto* world = renderer->Owner().GetComponent<engine::ui::SpriteRenderer>();
    EXPECT_EQ(SpriteName(widget->sprite.get()), "flag_cn");
    EXPECT_EQ(SpriteName(world->sprite.get()), "flag_cn");
    // Two items show the same sprite and each holds one reference, hence 2.
    EXPECT_EQ(Count("flag_cn"), 2);

    // If a refresh kept its earlier reference, three rounds for two items would bring the count to
    // 2 + 3 * 2 = 8.
    for (int i = 0; i < 3; ++i)
        LanguageMgr::ForceReset();  // the same sprite again: still one reference each
    EXPECT_EQ(Count("flag_cn"), 2);

    LanguageMgr::CurrentLanguage("zh-TW");
    EXPECT_EQ(SpriteName(widget->sprite.get()), "flag_tw");
    EXPECT_EQ(SpriteName(world->sprite.get()), "flag_tw");
    EXPECT_EQ(Count("flag_cn"), 0);
    EXPECT_EQ(Count("flag_tw"), 2);
    // ObjectCount counts distinct objects, not references: flag_tw has two references but is one
    // object.
    EXPECT_EQ(mgr->ObjectCount(), 1u);  // one shared sprite handed out

    // A malformed reference shows no sprite and gives the previous one back.
    image->SetKey("hello");
    EXPECT_EQ(widget->sprite.get(), nullptr);
    // The image item gave its reference back when its reference text turned out malformed. The one
    // left belongs to the world flag.
    EXPECT_EQ(Count("flag_tw"), 1);

    // Destroyed items give their sprites back: the bundle is released (parked).
    engine::DestroyImmediate(&image->Owner());
    engine::DestroyImmediate(&renderer->Owner());
    EXPECT_EQ(mgr->ObjectCount(), 0u);
    // With the last reference gone the bundle leaves the live set but isn't dropped: it is found
    // among the waiting ones instead.
    EXPECT_EQ(mgr->FindResource("ui"), nullptr);
    EXPECT_NE(mgr->FindWaitingResource("ui"), nullptr);
}

TEST_F(LanguageItemsTest, TheLaunchImageComesFromTheBootLoaderUncounted) {
    Bundles();
    // "launch" is a well-formed "bundle@sprite" reference. "bad" has two separators and can't be
    // split into a bundle and a sprite.
    ShipBuiltIn("zh-CN", R"({"launch": "ui@flag_cn", "bad": "ui@flag@cn"})");
    ShipBuiltIn("zh-TW", R"({"launch": "ui@flag_tw", "bad": "ui@flag@cn"})");
    auto* item = MakeItem<engine::ui::Image, LanguageLaunchImageItem>("LaunchImage", "launch");
    auto* widget = item->Owner().GetComponent<engine::ui::Image>();
    EXPECT_EQ(SpriteName(widget->sprite.get()), "flag_cn");
    // The sprite is on the widget while the resource manager has nothing handed out. It sits in
    // the boot loader's cache, so there is no reference to give back.
    EXPECT_EQ(mgr->ObjectCount(), 0u);
    EXPECT_EQ(ResourceLoader::CachedCount(), 1u);
    LanguageMgr::CurrentLanguage("zh-TW");
    EXPECT_EQ(SpriteName(widget->sprite.get()), "flag_tw");
    logs->Clear();
    item->SetKey("bad");
    // Unlike LanguageImageItem, which clears its widget on a malformed reference, the launch item
    // keeps the last good sprite.
    EXPECT_EQ(SpriteName(widget->sprite.get()), "flag_tw");
    EXPECT_EQ(logs->Errors(),
              std::vector<std::string>{"language load sprite failed ! because value = ui@flag@cn"});
}

TEST_F(LanguageItemsTest, AnItemWithoutItsWidgetLogsOnceAndDoesNothing) {
    // The keys used here exist in the tables, so the absent widget is the only reason for showing
    // nothing. Each add function sets the key while the object is still inactive.
    const struct {
        const char* type;
        std::function<void(engine::GameObject&)> add;
        const char* line;
    } cases[] = {
        {"text", [](engine::GameObject& g) { g.AddComponent<LanguageTextItem>()->key = "hello"; },
         "LanguageTextItem on Bare has no text widget: nothing is shown"},
        {"input", [](engine::GameObject& g) { g.AddComponent<LanguageInputItem>()->key = "hello"; },
         "LanguageInputItem on Bare has no input field: nothing is shown"},
        {"image", [](engine::GameObject& g) { g.AddComponent<LanguageImageItem>()->key = "flag"; },
         "LanguageImageItem on Bare has no image widget: nothing is shown"},
        {"sprite", [](engine::GameObject& g) { g.AddComponent<LanguageSpriteItem>()->key = "flag"; },
         "LanguageSpriteItem on Bare has no sprite renderer: nothing is shown"},
        {"launch", [](engine::GameObject& g) { g.AddComponent<LanguageLaunchImageItem>()->key = "flag"; },
         "LanguageLaunchImageItem on Bare has no image widget: nothing is shown"},
    };
    Bundles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        logs->Clear();
        engine::GameObject* g = Make("Bare");
        g->SetActive(false);
        c.add(*g);
        g->SetActive(true);
        // A second refresh after the one at creation. The log must still hold a single line, so
        // the item may not complain at each refresh.
        LanguageMgr::ForceReset();
        EXPECT_EQ(logs->Errors(), std::vector<std::string>{c.line});
        EXPECT_EQ(mgr->ObjectCount(), 0u);  // no sprite taken for nothing
        // Destroyed at once, so that the next case's ForceReset doesn't walk over this item too.
        engine::DestroyImmediate(g);
    }
}

TEST_F(LanguageItemsTest, ItemsOfATemplateRegisterWhenClonedAndGoWithTheClone) {
    // The template has to join the folder before Bundles() writes it. The key comes from the
    // "fields" object, so it is set before the cloned item is created.
    abs.Bundle("dialogs").Template("Dialog", R"({"children": [
        {"name": "Title", "components": [{"type": "engine.ui.Text"},
            {"type": "VAvivozozo.LanguageTextItem", "fields": {"key": "hello"}}]},
        {"name": "Hidden", "active": false, "components": [{"type": "engine.ui.Text"},
            {"type": "VAvivozozo.LanguageTextItem", "fields": {"key": "shared"}}]}]})");
    Bundles();
    engine::GameObject* dialog = mgr->LoadPrefab("dialogs", "Dialog");
    ASSERT_NE(dialog, nullptr);
    auto* title = dialog->Find("Title")->GetComponent<engine::ui::Text>();
    EXPECT_EQ(title->GetText(), "你好");
    EXPECT_EQ(LanguageMgr::ItemCount(), 1u);  // the inactive one is not created yet
    LanguageMgr::CurrentLanguage("zh-TW");
    EXPECT_EQ(title->GetText(), "妳好");
    EXPECT_TRUE(mgr->FreeObj(dialog));
    Step();  // the clone goes at the end of the frame
    EXPECT_EQ(LanguageMgr::ItemCount(), 0u);
    // Nothing is expected here: the switch only has to run through with the clone and its item
    // gone.
    LanguageMgr::CurrentLanguage("zh-CN");
}

TEST_F(LanguageItemsTest, TheFrameworkInstallRegistersTheItemTypes) {
    InstallFramework();
    // These are the names a template's "type" uses. Five carry the namespace, while
    // LanguageResourceItem is looked up without one.
    for (const char* type :
         {"VAvivozozo.LanguageTextItem", "VAvivozozo.LanguageInputItem", "VAvivozozo.LanguageImageItem",
          "VAvivozozo.LanguageSpriteItem", "VAvivozozo.LanguageLaunchImageItem", "LanguageResourceItem"})
        EXPECT_NE(engine::FindComponentFactory(type), nullptr) << type;
}

}  // namespace
