// The boss library dialog: adding entries through the picker (named after their boss type, unique ids, the
// new one open for editing), the rows' layout and highlight, the name and life inputs, the trigger events
// (their first type, condition, skill and removal), removing entries with their placements, and the dialog
// as a modal that blocks the board and refreshes the overlay and the placement control when it closes.
#include <gtest/gtest.h>

#include "leveleditor/tests/BossPanelsFixture.h"

namespace leveltest {
namespace {

using LevelEditor::BossLibObjectItem;
using LevelEditor::BossSkillEventObjectItem;

// Drives the boss library dialog through clicks and typing, then compares the level's boss data
// with what the rows show. Tests that need existing entries put them into the level before
// OpenLevel() and then show the dialog. The settings pane works on one edited entry, which an edit
// button or a newly added entry selects. Changes go into the level's data at once, while the
// board's overlay and the placement control catch up only when the dialog closes.
const engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};
const engine::Color kWhite{1, 1, 1, 1};

class BossLib : public BossPanels {
protected:
    static constexpr const char* kDialog = "Editor/BossLib";
    // Rows are addressed by their number in the list, counted from 0. After a removal the same
    // path therefore means the next entry.
    static std::string EntryPath(size_t n, const std::string& part) {
        return std::string(kDialog) + "/bossListView/bossListContainer/BossLibObjectItem_" +
               std::to_string(n) + "/" + part;
    }
    BossLibObjectItem& EntryRow(size_t n) { return *Library().BossObjectList().at(n).get(); }
    BossSkillEventObjectItem& EventRow(size_t n) { return *Library().SkillTriggerObjectList().at(n).get(); }
    std::string EventPath(size_t n, const std::string& part) {
        return std::string(kDialog) +
               "/settingPanel/triggerEventListView/triggerEventListContainer/BossSkillEventObjectItem_" +
               std::to_string(n) + "/" + part;
    }
    void ShowLibrary() {
        Library().Show();
        Frames(1);
    }
    // Adds the entry through the picker as a user would, which also leaves the new entry selected
    // for editing.
    void AddBoss(const std::string& typeId) {
        Click(std::string(kDialog) + "/bttnAddBoss");
        Pick(typeId);
    }
    // Asks for visibility through all parents, so it is also false while the dialog itself is
    // hidden.
    bool PaneShown() { return Library().settingPanel->ActiveInHierarchy(); }
    engine::Color Background(BossLibObjectItem& row) {
        return row.Owner().GetComponent<engine::ui::Image>()->color;
    }
};

TEST_F(BossLib, AddingAnEntryNamesItAfterItsTypeAndOpensItForEditing) {
    OpenLevel();
    EXPECT_FALSE(Library().IsShown()) << "hidden until opened";
    ShowLibrary();
    ASSERT_TRUE(Library().IsShown());
    EXPECT_FALSE(PaneShown()) << "nothing edited yet";
    // The dialog must be the last child of its parent. Indices start at 0, so the last one is the
    // child count less one.
    EXPECT_EQ(static_cast<size_t>(Library().Owner().SiblingIndex()),
              Library().Owner().Parent()->ChildCount() - 1);

    Click(std::string(kDialog) + "/bttnAddBoss");
    // The keys are boss type ids as text. They are not sorted by number: 7 comes first because the
    // catalogue lists it first.
    EXPECT_EQ(Picker().Keys(), (std::vector<std::string>{"7", "3", "4"}))
        << "every boss type, catalogue order";
    Pick("7");
    ASSERT_EQ(Bosses().bossLib.size(), 1u);
    // Refers to the entry itself and not to its slot in the list, so it stays valid when the list
    // grows below.
    const BossLibObjectConfig& dragon = *Bosses().bossLib[0];
    // Only a non-zero id is required here; the value itself is not fixed, so the test does not
    // depend on how ids are made.
    EXPECT_NE(dragon.id, 0);
    EXPECT_EQ(dragon.name, "Dragon");
    EXPECT_EQ(dragon.type, "dragon");
    EXPECT_EQ(dragon.bossTypeId, 7);
    EXPECT_EQ(dragon.life, 0);
    EXPECT_TRUE(dragon.skillEventList.empty());
    ASSERT_TRUE(PaneShown());
    EXPECT_EQ(Text(std::string(kDialog) + "/settingPanel/inputFieldDisplayName"), "Dragon");
    EXPECT_EQ(Text(std::string(kDialog) + "/settingPanel/inputFieldLife"), "0");
    EXPECT_EQ(Library().SelectedBossObjectItem(), &EntryRow(0));
    EXPECT_EQ(Background(EntryRow(0)), kGrey);

    // A second entry of the same type: its own id, its own row, now the one edited.
    AddBoss("7");
    ASSERT_EQ(Bosses().bossLib.size(), 2u);
    // Placements refer to an entry by its id, so two entries of one type must never share one.
    EXPECT_NE(Bosses().bossLib[0]->id, Bosses().bossLib[1]->id);
    // The container is one row taller than its rows: (2 + 1) * 75 = 225. One entry gives 150, as
    // the removal test shows.
    EXPECT_EQ(Height(Library().bossListContainer), 225);
    for (size_t n = 0; n < 2; ++n) {
        auto* rect = engine::ui::RectTransform::Of(EntryRow(n).Owner());
        EXPECT_EQ(rect->AnchorMin(), engine::Vec2(0, 1));
        EXPECT_EQ(rect->AnchorMax(), engine::Vec2(1, 1));
        // The rows hang from the top edge and stretch over the full width. Each lies 75 below the
        // one before, so the second is at -75.
        EXPECT_EQ(rect->AnchoredPosition(), engine::Vec2(0, -75.f * static_cast<float>(n)));
        EXPECT_EQ(ui.Text(EntryPath(n, "selectButton")), "Dragon");
    }
    EXPECT_EQ(Library().SelectedBossObjectItem(), &EntryRow(1));

    // The edit button moves the highlight.
    ASSERT_TRUE(ui.Click(EntryPath(0, "editButton"))) << ui.Why();
    Frames(1);
    // Both the row's background and its select button carry the highlight, and the row that was
    // edited before must lose it on both.
    EXPECT_EQ(Background(EntryRow(0)), kGrey);
    EXPECT_EQ(EntryRow(0).selectButton->Owner().GetComponent<engine::ui::Image>()->color, kGrey);
    EXPECT_EQ(Background(EntryRow(1)), kWhite);
    EXPECT_EQ(EntryRow(1).selectButton->Owner().GetComponent<engine::ui::Image>()->color, kWhite);
}

TEST_F(BossLib, TheNameAndLifeInputsWriteTheEditedEntryAtEveryChange) {
    level.bossInfoConfig->bossLib = {Entry(100, "Dragon", 7), Entry(200, "Imp", 3)};
    OpenLevel();
    ShowLibrary();
    ASSERT_TRUE(ui.Click(EntryPath(1, "editButton"))) << ui.Why();
    Frames(1);
    const std::string pane = std::string(kDialog) + "/settingPanel/";
    // The quotes check that a name is taken as typed, in the data and on the row.
    ASSERT_TRUE(ui.Type(pane + "inputFieldDisplayName", "Imp \"king\"")) << ui.Why();
    EXPECT_EQ(Bosses().bossLib[1]->name, "Imp \"king\"");
    // The row's label follows while typing, without closing or reopening the dialog.
    EXPECT_EQ(ui.Text(EntryPath(1, "selectButton")), "Imp \"king\"");
    EXPECT_EQ(Bosses().bossLib[0]->name, "Dragon") << "only the edited entry";

    ASSERT_TRUE(ui.Type(pane + "inputFieldLife", "120")) << ui.Why();
    EXPECT_EQ(Bosses().bossLib[1]->life, 120);
    // Clears earlier messages, so the one found below can only come from typing the minus sign.
    log.Clear();
    ASSERT_TRUE(ui.Type(pane + "inputFieldLife", "-")) << ui.Why();
    EXPECT_EQ(Bosses().bossLib[1]->life, 120) << "a lone minus sign keeps the life";
    EXPECT_TRUE(log.Contains("BossLibManager: life is not an integer: \"-\""));
    // Typing reports each change, so this passes through a lone "-" first. That step must keep the
    // old life and must not block the -5 that follows.
    ASSERT_TRUE(ui.Type(pane + "inputFieldLife", "-5")) << ui.Why();
    EXPECT_EQ(Bosses().bossLib[1]->life, -5);
    EXPECT_EQ(Bosses().bossLib[0]->life, 0);
}

TEST_F(BossLib, TriggerEventsTakeTheFirstTypeAndAreEditedAndRemovedThroughTheirRows) {
    auto fireball = std::make_shared<BossSkillConfig>();
    fireball->id = 500;
    fireball->displayName = "Fireball";
    auto freeze = std::make_shared<BossSkillConfig>();
    freeze->id = 600;
    freeze->displayName = "Freeze";
    level.bossInfoConfig->skillLib = {fireball, freeze};
    level.bossInfoConfig->bossLib = {Entry(100, "Dragon", 7)};
    OpenLevel();
    ShowLibrary();
    Library().OnAddTriggerEventClick();  // its button is hidden with the pane
    EXPECT_TRUE(Bosses().bossLib[0]->skillEventList.empty()) << "no entry edited: nothing added";

    ASSERT_TRUE(ui.Click(EntryPath(0, "editButton"))) << ui.Why();
    Frames(1);
    log.Clear();
    for (int i = 0; i < 3; ++i)
        Click(std::string(kDialog) + "/settingPanel/bttnAddTriggerEvent");
    // A reference to the entry's live list, so the checks after the removal see the new content
    // without fetching it again.
    const auto& events = Bosses().bossLib[0]->skillEventList;
    ASSERT_EQ(events.size(), 3u);
    ASSERT_EQ(Library().SkillTriggerObjectList().size(), 3u);
    // The height is 35 + 60 per row, so 215 for three rows and 155 for two. The rows start at -35
    // and go down in steps of 60.
    EXPECT_EQ(Height(Library().triggerEventListContainer), 215);
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(Position(EventRow(n).Owner()), engine::Vec2(5, -35.f - 60.f * static_cast<float>(n)));
        // The type is filled in when the row is shown, as the first entry of the dropdown. Showing
        // an event without a type therefore changes the data.
        EXPECT_EQ(events[n]->eventTypeId, 11) << "the first event type, once shown";
        EXPECT_EQ(events[n]->eventCondition, 0);
        EXPECT_EQ(events[n]->skillId, 0);
        EXPECT_EQ(ui.Text(EventPath(n, "inputFieldCondition")), "0");
    }
    // A skill id of 0 means that no skill is chosen, and the row reports this in the log.
    EXPECT_TRUE(log.Contains("No Set Skill"));

    ASSERT_TRUE(ui.Choose(EventPath(1, "dropdownType"), "Turn")) << ui.Why();
    // The event stores the id of the chosen type, 12, and not its position in the dropdown.
    EXPECT_EQ(events[1]->eventTypeId, 12);
    ASSERT_TRUE(ui.Type(EventPath(1, "inputFieldCondition"), "30")) << ui.Why();
    EXPECT_EQ(events[1]->eventCondition, 30);
    ASSERT_TRUE(ui.Type(EventPath(1, "inputFieldCondition"), "3x")) << ui.Why();
    EXPECT_EQ(events[1]->eventCondition, 3) << "\"3x\" is no integer: the \"3\" typed before it stays";

    ASSERT_TRUE(ui.Click(EventPath(1, "bttnSelectSkill"))) << ui.Why();
    Frames(1);
    // The picker now offers the skill library, keyed by skill id, and not the boss types it shows
    // for a new entry.
    EXPECT_EQ(Picker().Keys(), (std::vector<std::string>{"500", "600"}));
    Pick("600");
    EXPECT_EQ(events[1]->skillId, 600);
    EXPECT_EQ(ui.Text(EventPath(1, "bttnSelectSkill")), "Freeze");
    // The pick must reach only the event whose button opened the picker.
    EXPECT_EQ(events[0]->skillId, 0);

    // Holds the event itself, because removing the first one moves it from position 1 to 0 and an
    // index would no longer prove which event was left.
    auto second = events[1];
    ASSERT_TRUE(ui.Click(EventPath(0, "bttnRemove"))) << ui.Why();
    Frames(1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], second);
    ASSERT_EQ(Library().SkillTriggerObjectList().size(), 2u);
    EXPECT_EQ(Height(Library().triggerEventListContainer), 155);
    EXPECT_EQ(Position(EventRow(0).Owner()), engine::Vec2(5, -35));
    // The rows are addressed by their new numbers, so row 0 must now show the values of the former
    // second event.
    EXPECT_EQ(ui.Text(EventPath(0, "bttnSelectSkill")), "Freeze");
    EXPECT_EQ(ui.Text(EventPath(0, "inputFieldCondition")), "3");
}

TEST_F(BossLib, AnEventWhoseSkillIsGoneKeepsItsIdAndSaysSo) {
    auto entry = Entry(100, "Dragon", 7);
    auto event = std::make_shared<BossSkillEventConfig>();
    event->eventTypeId = 12;
    event->eventCondition = 4;
    event->skillId = 777;  // no such skill
    entry->skillEventList = {event};
    level.bossInfoConfig->bossLib = {entry};
    OpenLevel();
    ShowLibrary();
    log.Clear();
    ASSERT_TRUE(ui.Click(EntryPath(0, "editButton"))) << ui.Why();
    Frames(1);
    EXPECT_TRUE(log.Contains("No Set Skill"));
    // A failed lookup must not reset the id to 0; simply opening an entry for editing would
    // otherwise lose data.
    EXPECT_EQ(event->skillId, 777);
    EXPECT_EQ(event->eventTypeId, 12) << "a catalogue type is shown, not replaced";
    EXPECT_EQ(ui.Text(EventPath(0, "inputFieldCondition")), "4");
}

TEST_F(BossLib, RemovingAnEntryRemovesItsPlacementsAndClearsTheSelection) {
    level.bossInfoConfig->bossLib = {Entry(100, "Dragon", 7), Entry(200, "Imp", 3)};
    // The placements of entry 100 stand on both sides of the one for entry 200, so the removal has
    // to go through the whole list and not stop at the first match.
    level.bossInfoConfig->bossList = {Placement(100, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}),
                                      Placement(200, {{4, 4}}),
                                      Placement(100, {{3, 0}, {4, 0}, {3, 1}, {4, 1}})};
    OpenLevel();
    ASSERT_EQ(Manager().BossItems().size(), 3u);
    ShowLibrary();

    // Removing another entry than the edited one also ends the editing.
    ASSERT_TRUE(ui.Click(EntryPath(1, "editButton"))) << ui.Why();
    Frames(1);
    // The edited entry is the other one, yet the selection is cleared as well. The user has to
    // press edit again to go on.
    ASSERT_TRUE(ui.Click(EntryPath(0, "removeButton"))) << ui.Why();
    Frames(1);
    ASSERT_EQ(Bosses().bossLib.size(), 1u);
    EXPECT_EQ(Bosses().bossLib[0]->id, 200);
    ASSERT_EQ(Bosses().bossList.size(), 1u) << "both placements of the removed entry";
    EXPECT_EQ(Bosses().bossList[0]->libId, 200);
    EXPECT_EQ(Library().SelectedBossObjectItem(), nullptr);
    EXPECT_FALSE(PaneShown());
    ASSERT_EQ(Library().BossObjectList().size(), 1u);
    EXPECT_EQ(Height(Library().bossListContainer), 150);
    EXPECT_EQ(Manager().BossItems().size(), 3u) << "the overlay follows when the dialog closes";

    // Removing the edited entry hides the pane.
    ASSERT_TRUE(ui.Click(EntryPath(0, "editButton"))) << ui.Why();
    Frames(1);
    ASSERT_TRUE(PaneShown());
    ASSERT_TRUE(ui.Click(EntryPath(0, "removeButton"))) << ui.Why();
    Frames(1);
    EXPECT_TRUE(Bosses().bossLib.empty());
    EXPECT_TRUE(Bosses().bossList.empty());
    EXPECT_FALSE(PaneShown());

    // Closing rebuilds the boss overlay from the placement list, which is empty by now, so the
    // views left over from before go too.
    Click(std::string(kDialog) + "/bttnClose");
    EXPECT_EQ(Manager().BossItems().size(), 0u);
}

TEST_F(BossLib, TheOpenDialogBlocksTheBoardAndClosingRefreshesThePlacementControl) {
    level.bossInfoConfig->bossLib = {Entry(100, "Dragon", 7)};
    level.bossInfoConfig->bossList = {Placement(100, {{0, 0}, {1, 0}, {0, 1}, {1, 1}})};
    OpenLevel();
    // Selects a cell under the boss before the dialog opens. The checks below need it, both for
    // the unchanged selection and for the name on the placement control.
    ClickCell(0, 0);
    ShowLibrary();
    EXPECT_TRUE(Manager().isBlockInput);
    // If this click reached the board, the selection would no longer be (0,0) alone.
    ClickCell(3, 3);
    EXPECT_EQ(Selection(), std::vector<std::string>{"(0,0)"}) << "board clicks are ignored";
    EXPECT_FALSE(ui.Click("Editor/BossSetting/bttnRoot/bttnClearBoss")) << "the panels behind are covered";
    EXPECT_NE(ui.Why().find("covered by Editor/BossLib"), std::string::npos) << ui.Why();

    // The picker opened from the dialog closes with its own block only.
    Click(std::string(kDialog) + "/bttnAddBoss");
    // Picker and dialog both block the board. Closing the inner one must not lift the block that
    // the outer one still holds.
    Click("Editor/TypeSelect/closeButton");
    EXPECT_TRUE(Manager().isBlockInput) << "the dialog is still open";

    ASSERT_TRUE(ui.Click(EntryPath(0, "editButton"))) << ui.Why();
    Frames(1);
    ASSERT_TRUE(ui.Type(std::string(kDialog) + "/settingPanel/inputFieldDisplayName", "Red dragon"))
        << ui.Why();
    Click(std::string(kDialog) + "/bttnClose");
    EXPECT_FALSE(Library().IsShown());
    EXPECT_FALSE(Manager().isBlockInput);
    // The control shows the entry's name for the boss on the selected cell, so the new name proves
    // that closing made it read the library again.
    EXPECT_EQ(Text("Editor/BossSetting/bttnRoot/bttnSelectBoss"), "Red dragon")
        << "the placement control refreshed";

    ShowLibrary();
    EXPECT_EQ(Library().SelectedBossObjectItem(), nullptr) << "opening again starts with no selection";
    EXPECT_FALSE(PaneShown());
    // The highlight must go together with the selection, although this row was the edited one when
    // the dialog closed.
    EXPECT_EQ(Background(EntryRow(0)), kWhite);
}

}  // namespace
}  // namespace leveltest
