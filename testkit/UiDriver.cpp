/*
 * Turns object paths into pointer events and reads the UI's state back as text. An action finds
 * its object, brings the canvases up to date, ray casts at the point to press, and then sends
 * events to the current event system. Refuse and Ok share m_why, while m_holding and m_heldAt
 * carry a press from Hold to Release. Handlers run during a delivery and may destroy controls or
 * the event system, so code after one fetches the system again and checks a Ref before it touches
 * the component.
 */
#include "testkit/UiDriver.h"

#include <cmath>

#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/text/Format.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;

namespace testkit {

namespace {

std::string PointText(Vec2 p) {
    return "(" + text::Shortest(p.x) + ", " + text::Shortest(p.y) + ")";
}

// The nearest enabled canvas at or above the object decides. A disabled canvas is passed over and
// the search goes on upward; without an enabled one the result is null.
const Camera* CameraOf(const GameObject& o) {
    for (const GameObject* x = &o; x; x = x->Parent())
        if (const Canvas* c = x->GetComponent<Canvas>(); c && c->Enabled()) return c->EventCamera();
    return nullptr;
}

// The search starts at the object itself, so a label inside a button yields the button. Whether
// that control is active is left to the callers.
Selectable* NearestSelectable(GameObject& o) {
    for (GameObject* x = &o; x; x = x->Parent())
        if (auto* s = x->GetComponent<Selectable>()) return s;
    return nullptr;
}

float GroupAlpha(const GameObject& o) {
    float a = 1;
    for (const GameObject* x = &o; x; x = x->Parent()) {
        bool stop = false;
        for (CanvasGroup* g : x->GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            a *= g->alpha;
            stop = stop || g->ignoreParentGroups;
        }
        // Tested after the inner loop, so every enabled group on the same object still counts
        // before the parents are cut off.
        if (stop) break;
    }
    return a;
}

// Escapes line breaks and quotes, so that a label with several lines still takes one line in Dump.
std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out + "\"";
}

}  // namespace

// ---------------------------------------------------------------- lookup

GameObject* UiDriver::Find(std::string_view path) const {
    if (m_root) return path.empty() ? m_root : m_root->Find(path);
    return scene::Find(path, true);
}

GameObject& UiDriver::Object(std::string_view path) const {
    GameObject* o = Find(path);
    if (!o) throw NotFound("ui driver: no object at '" + std::string(path) + "'");
    return *o;
}

EventSystem* UiDriver::System() {
    return EventSystem::Current();
}

bool UiDriver::Refuse(std::string why) {
    m_why = std::move(why);
    return false;
}

bool UiDriver::Ok() {
    m_why.clear();
    return true;
}

Rect UiDriver::ScreenRect(std::string_view path) const {
    GameObject& o = Object(path);
    // Layout may be out of date after changes made since the last frame, and the rectangle is read
    // from it.
    UpdateCanvases();
    RectTransform* rt = RectTransform::Of(o);
    if (!rt) throw NotFound("ui driver: '" + std::string(path) + "' has no layout rectangle");
    return rt->ScreenRect(CameraOf(o));
}

Vec2 UiDriver::PressPoint(std::string_view path) const {
    return ScreenRect(path).center();
}

// Leaves m_why alone on success; the caller sets it through Usable or Ok.
bool UiDriver::ReachPoint(GameObject& o, Vec2 point) {
    if (!System()) return Refuse("no active event system");
    if (!o.ActiveInHierarchy()) return Refuse(o.Path() + " is not active");
    std::vector<RaycastResult> hits = RaycastAll(point);
    if (hits.empty())
        return Refuse("nothing at " + PointText(point) + " takes the pointer (" + o.Path() + ")");
    // The front hit is taken as the one on top. A hit on a descendant is accepted, so a button is
    // reached even when its label takes the ray.
    GameObject* top = hits.front().gameObject.get();
    if (!top->IsChildOf(&o))
        return Refuse(o.Path() + " is covered by " + top->Path() + " at " + PointText(point));
    return true;
}

bool UiDriver::Reach(GameObject& o, Vec2& point) {
    if (!o.ActiveInHierarchy()) return Refuse(o.Path() + " is not active");
    RectTransform* rt = RectTransform::Of(o);
    if (!rt) return Refuse(o.Path() + " has no layout rectangle");
    UpdateCanvases();
    // Written before the ray cast, so the point is set even when the object proves to be covered;
    // only the result tells whether it may be used.
    point = rt->ScreenRect(CameraOf(o)).center();
    return ReachPoint(o, point);
}

// An object with no selectable on it or above it counts as usable, so plain images and labels can
// be tapped. Either outcome sets m_why.
bool UiDriver::Usable(GameObject& o) {
    Selectable* s = NearestSelectable(o);
    if (s && !(s->IsActive() && s->IsInteractable())) return Refuse(o.Path() + " is not interactable");
    return Ok();
}

// ---------------------------------------------------------------- actions

bool UiDriver::ClickObject(GameObject& o) {
    Vec2 p;
    if (!Reach(o, p)) return false;
    // Whether the tap can work is decided before it (the tap may close or destroy the control).
    bool usable = Usable(o);
    // Kept across the delivery and put back afterwards, so that the reason matches the returned
    // result whatever the handlers do with this driver.
    std::string why = m_why;
    EventSystem* es = System();
    // The first flag marks a press and the second a release; a plain move has neither. Reach has
    // already refused a null event system, but the press may remove it, so the release looks it up
    // again.
    es->ProcessPointer({-1, p, true, false, {}, {}});
    if (EventSystem* now = System()) now->ProcessPointer({-1, p, false, true, {}, {}});
    m_why = why;
    return usable;
}

bool UiDriver::Click(std::string_view path) {
    return ClickObject(Object(path));
}

// Makes no hit test, so a tap on empty space also succeeds.
bool UiDriver::ClickAt(Vec2 screen) {
    EventSystem* es = System();
    if (!es) return Refuse("no active event system");
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return Refuse("the point is not finite");
    es->ProcessPointer({-1, screen, true, false, {}, {}});
    if (EventSystem* now = System()) now->ProcessPointer({-1, screen, false, true, {}, {}});
    return Ok();
}

bool UiDriver::Hold(std::string_view path) {
    GameObject& o = Object(path);
    Vec2 p;
    if (!Reach(o, p)) return false;
    bool usable = Usable(o);
    std::string why = m_why;
    System()->ProcessPointer({-1, p, true, false, {}, {}});
    // Set even when the control is not interactable and the result is false: the press has been
    // delivered and still needs its Release.
    m_holding = true;
    m_heldAt = p;
    m_why = why;
    return usable;
}

bool UiDriver::Release(std::string_view path) {
    if (!m_holding) return Refuse("the pointer is not held");
    Vec2 p = m_heldAt;
    // Worked out before the hold is cleared: an unknown path throws here and leaves the pointer
    // held, so Release can be called again.
    if (!path.empty()) p = PressPoint(path);
    m_holding = false;
    EventSystem* es = System();
    if (!es) return Refuse("no active event system");
    es->ProcessPointer({-1, p, false, true, {}, {}});
    return Ok();
}

// A field that already has the focus is not tapped again. The Ref is checked after each step that
// runs handlers, since the tap or a change notification may destroy the field.
bool UiDriver::Type(std::string_view path, std::string_view text, bool replace) {
    GameObject& o = Object(path);
    auto* field = o.GetComponent<InputField>();
    if (!field) return Refuse(o.Path() + " has no input field");
    Ref<InputField> keep(field);
    if (!field->IsFocused()) {
        if (!ClickObject(o)) return false;
        if (!keep) return Refuse(o.Path() + " went away when tapped");
        if (!field->IsFocused()) return Refuse(o.Path() + " did not take the focus");
    }
    // Only appending moves the caret; when replacing, the text is typed with whatever selection
    // the focused field has.
    if (!replace) field->MoveTextEnd();
    field->ProcessTyped(text);
    // The text was delivered, so a field that its own handlers destroyed counts as a success.
    if (!keep) return Ok();
    // Skipped when typing itself ended the editing. Clearing the selection comes first, as a tap
    // elsewhere would do it; direct deactivation is for a field that is still focused after that.
    // The Ref is checked again because deselecting runs handlers too.
    if (field->IsFocused()) {
        if (EventSystem* es = System(); es && es->CurrentSelectedGameObject() == &o)
            es->SetSelectedGameObject(nullptr);
        if (keep && field->IsFocused()) field->DeactivateInputField();
    }
    return Ok();
}

// Indexes start at 0 and are checked before the list is opened, so a bad index changes nothing on
// the screen.
bool UiDriver::Choose(std::string_view path, int index) {
    GameObject& o = Object(path);
    auto* dd = o.GetComponent<Dropdown>();
    if (!dd) return Refuse(o.Path() + " has no dropdown");
    int count = static_cast<int>(dd->Options().size());
    if (index < 0 || index >= count)
        return Refuse(o.Path() + ": option " + std::to_string(index) + " out of range (" +
                      std::to_string(count) + " options)");
    Ref<Dropdown> keep(dd);
    if (!dd->IsExpanded()) {
        if (!ClickObject(o)) return false;
        if (!keep || !dd->IsExpanded()) return Refuse(o.Path() + " did not open its list");
    }
    GameObject* item = nullptr;
    // The colon keeps option 1 from matching the item of option 10: "Item 1:" is no prefix of
    // "Item 10:".
    std::string prefix = "Item " + std::to_string(index) + ":";
    dd->ListObject()->Visit([&](GameObject* x) {
        // The first active match is kept, even if the visit goes on after it.
        if (!item && x->ActiveSelf() && x->Name().rfind(prefix, 0) == 0) item = x;
        return !item;
    });
    if (!item) return Refuse(o.Path() + ": the open list has no item " + std::to_string(index));
    // The item passes the same hit test as other controls, so one covered at its centre is
    // refused, and nothing here closes the list then.
    return ClickObject(*item);
}

// Needs the exact text; when several options share it, the first is chosen.
bool UiDriver::Choose(std::string_view path, std::string_view option) {
    GameObject& o = Object(path);
    auto* dd = o.GetComponent<Dropdown>();
    if (!dd) return Refuse(o.Path() + " has no dropdown");
    const auto& options = dd->Options();
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].text == option) return Choose(path, static_cast<int>(i));
    return Refuse(o.Path() + " has no option \"" + std::string(option) + "\"");
}

bool UiDriver::SetToggle(std::string_view path, bool on) {
    GameObject& o = Object(path);
    auto* t = o.GetComponent<engine::ui::Toggle>();
    if (!t) return Refuse(o.Path() + " has no toggle");
    // Returns before the hit test, so a toggle already in the wanted state succeeds even when it
    // is covered or inactive.
    if (t->IsOn() == on) return Ok();
    Ref<engine::ui::Toggle> keep(t);
    if (!ClickObject(o)) return false;
    // A toggle destroyed by its own tap has no state left to compare and counts as a success.
    if (keep && t->IsOn() != on) return Refuse(o.Path() + " stayed " + (on ? "off" : "on"));
    return Ok();
}

bool UiDriver::Slide(std::string_view path, float value) {
    GameObject& o = Object(path);
    auto* s = o.GetComponent<Slider>();
    if (!s) return Refuse(o.Path() + " has no slider");
    if (!std::isfinite(value)) return Refuse("the value is not finite");
    // The handle's parent is the span the handle moves in, so it is preferred; the fill's parent
    // comes next and the slider's own rectangle last.
    RectTransform* track = s->handleRect && s->handleRect->ParentRect() ? s->handleRect->ParentRect()
                           : s->fillRect && s->fillRect->ParentRect()   ? s->fillRect->ParentRect()
                                                                        : RectTransform::Of(o);
    if (!track) return Refuse(o.Path() + " has no layout rectangle");
    // std::clamp needs its bounds in order, while the fraction below keeps the signed range, so
    // swapped limits work too: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75. Equal limits
    // give 0 instead of a division by zero.
    float lo = std::min(s->MinValue(), s->MaxValue()), hi = std::max(s->MinValue(), s->MaxValue());
    float target = std::clamp(value, lo, hi);
    float t = s->MaxValue() == s->MinValue() ? 0 : (target - s->MinValue()) / (s->MaxValue() - s->MinValue());
    bool reversed =
        s->direction == Slider::Direction::RightToLeft || s->direction == Slider::Direction::TopToBottom;
    bool horizontal =
        s->direction == Slider::Direction::LeftToRight || s->direction == Slider::Direction::RightToLeft;
    // With limits 0 and 10, the value 2.5 gives 0.25, reversed 0.75; on a horizontal track 200
    // wide starting at x = -100, the target is then x = 50.
    if (reversed) t = 1 - t;
    UpdateCanvases();
    Rect r = track->GetRect();
    Vec3 local = horizontal ? Vec3{r.x + r.width * t, r.y + r.height / 2, 0}
                            : Vec3{r.x + r.width / 2, r.y + r.height * t, 0};
    const Camera* cam = CameraOf(o);
    Vec2 to = WorldToScreenPoint(cam, track->GetTransform().TransformPoint(local));
    Vec2 from = to;
    // The drag starts at the handle's centre. Without a handle the press lands on the target
    // itself, which makes it a tap on the track.
    if (s->handleRect) from = s->handleRect->ScreenRect(cam).center();
    if (!o.ActiveInHierarchy()) return Refuse(o.Path() + " is not active");
    // Reach would test the centre of the whole slider, but the press goes to the handle, so that
    // point is tested instead.
    if (!ReachPoint(o, from)) return false;
    if (!Usable(o)) return false;
    Ref<Slider> keep(s);
    EventSystem* es = System();
    es->ProcessPointer({-1, from, true, false, {}, {}});
    if ((es = System())) es->ProcessPointer({-1, to, false, false, {}, {}});
    if ((es = System())) es->ProcessPointer({-1, to, false, true, {}, {}});
    if (!keep) return Ok();
    // The slider may not land exactly on the target. The tolerance is a thousandth of the expected
    // value, but at least 0.001: 0.2 at 200, 0.001 at 0.5. With whole numbers, a target of 2.6 is
    // expected to end at 3.
    float expected = s->WholeNumbers() ? std::round(target) : target;
    if (std::fabs(s->Value() - expected) > 1e-3f * std::max(1.0f, std::fabs(expected)))
        return Refuse(o.Path() + " ended at " + text::Shortest(s->Value()) + ", not " +
                      text::Shortest(expected));
    return Ok();
}

bool UiDriver::Drag(std::string_view path, Vec2 delta, int steps) {
    GameObject& o = Object(path);
    Vec2 p;
    if (!Reach(o, p)) return false;
    bool usable = Usable(o);
    std::string why = m_why;
    if (steps < 1) steps = 1;
    EventSystem* es = System();
    es->ProcessPointer({-1, p, true, false, {}, {}});
    // Each position is computed from the start, so rounding does not add up: a delta of 100 in 5
    // steps visits 20, 40, 60, 80 and 100. The loop ends early if a handler removes the event
    // system.
    for (int i = 1; i <= steps && (es = System()); ++i)
        es->ProcessPointer(
            {-1, p + delta * (static_cast<float>(i) / static_cast<float>(steps)), false, false, {}, {}});
    if ((es = System())) es->ProcessPointer({-1, p + delta, false, true, {}, {}});
    m_why = why;
    return usable;
}

// Sends the wheel movement with neither press nor release. Usable is not asked, so a control that
// is not interactable still gives true.
bool UiDriver::Scroll(std::string_view path, Vec2 delta) {
    GameObject& o = Object(path);
    Vec2 p;
    if (!Reach(o, p)) return false;
    System()->ProcessPointer({-1, p, false, false, delta, {}});
    return Ok();
}

// ---------------------------------------------------------------- queries

std::string UiDriver::Text(std::string_view path) const {
    GameObject& o = Object(path);
    if (auto* f = o.GetComponent<InputField>()) return f->ShownText();
    if (auto* d = o.GetComponent<Dropdown>(); d && d->captionText) return d->captionText->ShownText();
    if (auto* t = o.GetComponent<engine::ui::Text>()) return t->ShownText();
    if (auto* t = o.GetComponentInChildren<engine::ui::Text>(true)) return t->ShownText();
    throw NotFound("ui driver: '" + std::string(path) + "' shows no text");
}

// A missing object is simply not visible, where the other queries throw. A graphic answers with
// its own effective alpha; GroupAlpha serves objects without one. Being covered or off the screen
// is not considered.
bool UiDriver::Visible(std::string_view path) const {
    GameObject* o = Find(path);
    if (!o || !o->ActiveInHierarchy()) return false;
    if (auto* g = o->GetComponent<Graphic>()) return g->Enabled() && g->EffectiveAlpha() > 0;
    return GroupAlpha(*o) > 0;
}

// Makes no hit test, so a covered control can still be interactable here while Click refuses it.
bool UiDriver::Interactable(std::string_view path) const {
    GameObject& o = Object(path);
    Selectable* s = NearestSelectable(o);
    if (!s) throw NotFound("ui driver: '" + std::string(path) + "' has no selectable control");
    return s->IsActive() && s->IsInteractable();
}

std::string UiDriver::Sprite(std::string_view path) const {
    GameObject& o = Object(path);
    if (auto* img = o.GetComponent<Image>())
        return img->ActiveSprite() ? img->ActiveSprite()->Name() : std::string();
    if (auto* r = o.GetComponent<SpriteRenderer>()) return r->sprite ? r->sprite->Name() : std::string();
    throw NotFound("ui driver: '" + std::string(path) + "' has no image");
}

namespace {

// Each enabled component adds at most one bracketed part, from the first type that matches, so a
// derived class must be tested before its base. Types not listed add nothing.
std::string Summary(const GameObject& o) {
    std::string s;
    auto add = [&](const std::string& part) { s += " [" + part + "]"; };
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        Component* c = o.ComponentAt(i);
        if (!c->Enabled()) continue;
        auto disabled = [](const Selectable* sel) {
            return sel->IsInteractable() ? std::string() : " disabled";
        };
        if (auto* x = dynamic_cast<Canvas*>(c)) {
            add("Canvas order=" + std::to_string(x->sortingOrder));
        } else if (auto* x = dynamic_cast<CanvasGroup*>(c)) {
            std::string p = "Group";
            // Only settings that differ from the usual state are printed, which keeps the lines
            // short.
            if (x->alpha != 1) p += " alpha=" + text::Shortest(x->alpha);
            if (!x->interactable) p += " not-interactable";
            if (!x->blocksRaycasts) p += " passes-pointer";
            add(p);
        } else if (auto* x = dynamic_cast<engine::ui::Text*>(c)) {
            add("Text " + Quoted(x->ShownText()));
        } else if (auto* x = dynamic_cast<Image*>(c)) {
            std::string p = "Image";
            if (x->ActiveSprite()) p += " sprite=" + x->ActiveSprite()->Name();
            if (x->type == Image::Type::Filled) p += " fill=" + text::Shortest(x->FillAmount());
            if (x->EffectiveAlpha() != 1) p += " alpha=" + text::Shortest(x->EffectiveAlpha());
            add(p);
        } else if (auto* x = dynamic_cast<RawImage*>(c)) {
            add(std::string("RawImage") + (x->texture ? " texture=" + x->texture->Name() : ""));
        } else if (auto* x = dynamic_cast<Button*>(c)) {
            add("Button" + disabled(x));
        } else if (auto* x = dynamic_cast<engine::ui::Toggle*>(c)) {
            add(std::string("Toggle ") + (x->IsOn() ? "on" : "off") + disabled(x));
        } else if (auto* x = dynamic_cast<InputField*>(c)) {
            add("InputField " + Quoted(x->ShownText()) +
                (x->contentType == InputField::ContentType::Password ? " password" : "") + disabled(x));
        } else if (auto* x = dynamic_cast<Dropdown*>(c)) {
            add("Dropdown value=" + std::to_string(x->Value()) + disabled(x));
        } else if (auto* x = dynamic_cast<Slider*>(c)) {
            add("Slider " + text::Shortest(x->Value()) + disabled(x));
        } else if (auto* x = dynamic_cast<ScrollRect*>(c)) {
            Vec2 n = x->NormalizedPosition();
            add("ScrollView " + PointText(n));
        }
    }
    return s;
}

void DumpTree(const GameObject& o, int depth, std::string& out) {
    // An inactive object hides its whole subtree, so dumping a path to one gives an empty string.
    if (!o.ActiveInHierarchy()) return;
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += o.Name() + Summary(o) + "\n";
    for (size_t i = 0; i < o.ChildCount(); ++i)
        DumpTree(*o.Child(i), depth + 1, out);
}

}  // namespace

std::string UiDriver::Dump(std::string_view path) const {
    std::string out;
    UpdateCanvases();
    if (!path.empty() || m_root) {
        DumpTree(Object(path), 0, out);
        return out;
    }
    std::vector<const GameObject*> roots;
    // Nested canvases are left out because they already appear in the tree of their root canvas.
    for (Canvas* c : scene::FindAll<Canvas>())
        if (c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(&c->Owner());
    for (const GameObject* r : roots)
        DumpTree(*r, 0, out);
    return out;
}

}  // namespace testkit
