/*
 * Puts up one reusable launch dialog and reports what it shows to BootStatus. Open finds or clones
 * the dialog object and returns its component, on which the caller sets text, captions and
 * actions. Click listeners look up the stored action at click time, so actions can change without
 * rewiring. Opening and the text and button setters request a report, made later in the Draw phase
 * from the widgets themselves. Close drops the actions and hides the object for the next Open.
 */
#include "boot/launch/LaunchTip.h"

#include <memory>

#include "boot/BootStatus.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/log/Log.h"
#include "framework/resources/ResourceMgr.h"

namespace {

// Searches again whenever the cached reference is empty, so a widget that was not found is looked
// for at every call.
template <class T>
T* Cached(engine::Ref<T>& cache, const engine::GameObject& owner, const char* path) {
    if (T* t = cache.get()) return t;
    engine::GameObject* o = owner.Find(path);
    cache = o ? o->GetComponent<T>() : nullptr;
    return cache.get();
}

// A clone of the dialog template under the canvas, or null (with an error line) when it does not load.
engine::GameObject* CloneDialog(engine::GameObject* canvas) {
    VAvivozozo::ResourceMgr& mgr = VAvivozozo::ResourceMgr::Instance();
    engine::GameObject* clone = nullptr;
    // With a manifest the template comes from the bundle only; a failed load there does not fall
    // back to the built-in one.
    if (!mgr.ContainsManifest()) {
        if (auto* t = engine::resources::Load<engine::Template>(LaunchTip::kBuiltInTemplate))
            clone = t->Instantiate(canvas);
    } else {
        clone = mgr.LoadPrefab(LaunchTip::kBundle, LaunchTip::kBundleTemplate, canvas);
    }
    if (!clone) {
        VAvivozozo::Log::Error("Unable to load the launch dialog template");
        return nullptr;
    }
    // The next Open finds it by this name whatever the template's root is called.
    clone->Name(LaunchTip::kDialogName);
    return clone;
}

}  // namespace

// A dialog already in the scene is reused with the text it last had, so callers set their own.
// Returns null when the canvas or the template is missing.
LaunchTip* LaunchTip::Open() {
    engine::GameObject* tip = engine::scene::Find(kDialogPath, true);
    if (!tip) {
        engine::GameObject* canvas = engine::scene::Find(kCanvasPath);
        if (!canvas) {
            VAvivozozo::Log::Error("Unable to find tip canvas");
            return nullptr;
        }
        tip = CloneDialog(canvas);
        if (!tip) return nullptr;
    }
    tip->SetActive(true);
    LaunchTip* dialog = tip->GetOrAddComponent<LaunchTip>();
    dialog->AnnounceAtDraw();
    return dialog;
}

// A missing text or button group leaves that part empty. Inactive buttons are skipped, and a
// button without a text widget is listed by its object name.
BootStatus::Dialog LaunchTip::ReadDialog(const engine::GameObject& dialog) {
    BootStatus::Dialog shown;
    shown.title = dialog.Name();
    if (engine::GameObject* text = dialog.Find(kTextPath))
        if (auto* t = text->GetComponent<engine::ui::Text>()) shown.text = t->GetText();
    if (engine::GameObject* buttons = dialog.Find("Buttons")) {
        for (size_t i = 0; i < buttons->ChildCount(); ++i) {
            engine::GameObject* b = buttons->Child(i);
            if (!b->ActiveSelf() || !b->GetComponent<engine::ui::Button>()) continue;
            auto* caption = b->GetComponentInChildren<engine::ui::Text>(true);
            shown.buttons.push_back(caption ? caption->GetText() : b->Name());
        }
    }
    return shown;
}

// Joins a run of changes into one report: when Open, SetText and SetBtnLeft follow each other
// before the next Draw, the first sets the pending flag and the other two return here. Without a
// player the flag stays clear, so a later change can still schedule.
void LaunchTip::AnnounceAtDraw() {
    engine::Player* player = engine::Player::Current();
    if (_announcePending || !player) return;
    _announcePending = true;
    // A system that runs once: it reports the dialog as its opener left it, then takes itself out.
    auto token = std::make_shared<uint64_t>(0);
    engine::Ref<LaunchTip> self = this;
    *token = player->AddSystem(
        engine::SystemPhase::Draw,
        [self, token, player] {
            // The id exists only once AddSystem has returned, so it is read through the shared
            // slot. Removal precedes the early returns, so none of them leaves the system
            // registered.
            player->RemoveSystem(*token);
            LaunchTip* tip = self.get();
            if (!tip) return;
            tip->_announcePending = false;
            // A dialog hidden since the request is not reported; the flag is already clear, so
            // reopening can ask anew.
            if (!tip->Owner().ActiveInHierarchy()) return;
            BootStatus::Dialog shown = ReadDialog(tip->Owner());
            std::string described = shown.Describe();
            if (described == tip->_announced) return;
            tip->_announced = std::move(described);
            BootStatus::DialogShown(std::move(shown));
        },
        "launch dialog report");
}

engine::ui::Text* LaunchTip::TextWidget() {
    return Cached(_text, Owner(), kTextPath);
}
engine::ui::Button* LaunchTip::CloseButton() {
    return Cached(_btn_close, Owner(), kClosePath);
}
engine::ui::Button* LaunchTip::LeftButton() {
    return Cached(_btn_Left, Owner(), kLeftPath);
}
engine::ui::Button* LaunchTip::CenterButton() {
    return Cached(_btn_center, Owner(), kCenterPath);
}
engine::ui::Button* LaunchTip::RightButton() {
    return Cached(_btn_right, Owner(), kRightPath);
}

void LaunchTip::SetText(std::string_view tip) {
    if (engine::ui::Text* t = TextWidget()) t->SetText(std::string(tip));
    AnnounceAtDraw();
}

// The action is stored even when the button is missing, and replaces the previous one, so a click
// runs only the latest.
void LaunchTip::SetButton(engine::ui::Button* button, std::string_view name, Action onClick, Action& slot) {
    if (button) {
        button->Owner().SetActive(true);
        if (auto* caption = button->Owner().GetComponentInChildren<engine::ui::Text>(true))
            caption->SetText(std::string(name));
    }
    slot = std::move(onClick);
    AnnounceAtDraw();
}

void LaunchTip::SetBtnLeft(std::string_view name, Action onClick) {
    SetButton(LeftButton(), name, std::move(onClick), _onLeftBtnClick);
}
void LaunchTip::SetBtnCenter(std::string_view name, Action onClick) {
    SetButton(CenterButton(), name, std::move(onClick), _onCenterBtnClick);
}
void LaunchTip::SetBtnRight(std::string_view name, Action onClick) {
    SetButton(RightButton(), name, std::move(onClick), _onRightBtnClick);
}
void LaunchTip::SetClose(Action onClick) {
    _onCloseClick = std::move(onClick);
}

void LaunchTip::Close() {
    SetDefault();
    Owner().SetActive(false);
    _announced.clear();  // opened again, it is reported again
}

// The text and the close button's visibility stay as they are; the other three buttons remain
// hidden until SetButton activates them.
void LaunchTip::SetDefault() {
    for (engine::ui::Button* b : {LeftButton(), CenterButton(), RightButton()})
        if (b) b->Owner().SetActive(false);
    _onCloseClick = nullptr;
    _onLeftBtnClick = nullptr;
    _onCenterBtnClick = nullptr;
    _onRightBtnClick = nullptr;
}

void LaunchTip::DestroySelf() {
    engine::Destroy(this);
}

// A copy runs, so that an action may close the dialog (which clears the stored one) while it runs.
void LaunchTip::Run(const Action& action) {
    // An empty action tests false, so clicking a button without one does nothing.
    if (Action copy = action) copy();
}
void LaunchTip::OnCloseClick() {
    Run(_onCloseClick);
}
void LaunchTip::OnBtnLeftClick() {
    Run(_onLeftBtnClick);
}
void LaunchTip::OnBtnCenterClick() {
    Run(_onCenterBtnClick);
}
void LaunchTip::OnBtnRightClick() {
    Run(_onRightBtnClick);
}

void LaunchTip::OnFirstFrame() {
    engine::Ref<LaunchTip> self = this;
    auto wire = [&self](engine::ui::Button* b, void (LaunchTip::*click)()) {
        if (b)
            b->onClick.AddListener([self, click] {
                // The button holds this listener and may outlive the component; the reference is
                // then empty and the click is ignored.
                if (LaunchTip* t = self.get()) (t->*click)();
            });
    };
    wire(CloseButton(), &LaunchTip::OnCloseClick);
    wire(LeftButton(), &LaunchTip::OnBtnLeftClick);
    wire(CenterButton(), &LaunchTip::OnBtnCenterClick);
    wire(RightButton(), &LaunchTip::OnBtnRightClick);
}
