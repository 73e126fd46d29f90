/*
 * Keeps a list of options with one chosen index, mirrors the choice in a caption, and builds a
 * pop-up list on demand. A click or submit runs Show, which clones the hidden template, fills one
 * toggle per option and puts a click-catching blocker beneath. A toggle's listener leads to
 * OnSelectItem, which turns the toggle's place in m_items into the new value and then calls Hide.
 * Object creation and change events can run outside code, so the dropdown watches itself through a
 * Ref around them.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

namespace {

// The slash path from `ancestor` down to `o` ("" for the ancestor itself); false when `o` is not below it.
bool PathBelow(const GameObject& ancestor, const GameObject& o, std::string& path) {
    std::vector<const GameObject*> chain;
    for (const GameObject* x = &o; x && x != &ancestor; x = x->Parent())
        chain.push_back(x);
    if (chain.empty()) {
        path.clear();
        return true;
    }
    // Walking off the root leaves a last object without a parent, so this test tells an unrelated
    // object from a real descendant.
    if (chain.back()->Parent() != &ancestor) return false;
    path.clear();
    // The chain runs from the object upwards, so it is read backwards: Label, Item, Content
    // becomes Content/Item/Label.
    for (size_t i = chain.size(); i-- > 0;) {
        if (!path.empty()) path += '/';
        path += chain[i]->Name();
    }
    return true;
}

// The object at `path` below `root` ("" is the root itself).
GameObject* Below(GameObject& root, const std::string& path) {
    return path.empty() ? &root : root.Find(path);
}

// The blocker uses one less than this, 29999, so the list draws over it and takes the pointer
// first.
constexpr int kListSortingOrder = 30000;

}  // namespace

void Dropdown::OptionData::Reflect(FieldVisitor& v) {
    v.Field("text", text);
    v.Field("image", image);
}

void Dropdown::Options(std::vector<OptionData> options) {
    m_options = std::move(options);
    // With three options left, a value of 4 becomes 2. The empty case is split off because
    // std::clamp needs its upper bound not below the lower one, and here that bound would be -1.
    m_value = m_options.empty() ? 0 : std::clamp(m_value, 0, static_cast<int>(m_options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        m_options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    m_options.insert(m_options.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    m_options.clear();
    m_value = 0;
    RefreshShownValue();
}

void Dropdown::Set(int value, bool notify) {
    int v = m_options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(m_options.size()) - 1);
    if (v == m_value) return;
    m_value = v;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(m_value);
}

void Dropdown::RefreshShownValue() {
    // The index is not checked here, so m_value must be in range whenever there are options;
    // callers that shrink the list adjust it first.
    const OptionData* data = m_options.empty() ? nullptr : &m_options[static_cast<size_t>(m_value)];
    if (captionText) captionText->SetText(data ? data->text : std::string());
    if (captionImage) {
        captionImage->sprite = data ? data->image : Ref<Sprite>();
        captionImage->Enabled(captionImage->sprite.get() != nullptr);
    }
}

void Dropdown::OnCreate() {
    Selectable::OnCreate();
    if (!templateRect)
        if (GameObject* t = Owner().Find("Template")) templateRect = RectTransform::Of(*t);
    if (templateRect && templateRect->Owner().ActiveSelf()) templateRect->Owner().SetActive(false);
    RefreshShownValue();
}

void Dropdown::OnDisabled() {
    Hide();
    Selectable::OnDisabled();
}

void Dropdown::Show() {
    if (!IsActive() || !IsInteractable() || m_list) return;
    if (!templateRect) {
        log::Error("Dropdown " + Owner().Path() +
                   ": the dropdown template is not assigned (no child \"Template\").");
        return;
    }
    GameObject& tmpl = templateRect->Owner();
    Toggle* itemToggle = tmpl.GetComponentInChildren<Toggle>(true);
    std::string itemPath, textPath, imagePath;
    // The item must lie strictly below the template, because its parent becomes the container for
    // the clones, and both need a RectTransform for the layout further down.
    if (!itemToggle || &itemToggle->Owner() == &tmpl || !PathBelow(tmpl, itemToggle->Owner(), itemPath) ||
        !RectTransform::Of(itemToggle->Owner()) || !itemToggle->Owner().Parent() ||
        !RectTransform::Of(*itemToggle->Owner().Parent())) {
        log::Error("Dropdown " + Owner().Path() +
                   ": the dropdown template is not valid; it must have a child object with a Toggle serving "
                   "as the item.");
        return;
    }
    GameObject& itemTemplate = itemToggle->Owner();
    // A clone has the same shape as its source, so a path measured in the template finds the
    // matching label or image in each item.
    bool hasText = itemText && PathBelow(itemTemplate, itemText->Owner(), textPath);
    bool hasImage = itemImage && PathBelow(itemTemplate, itemImage->Owner(), imagePath);

    // Instantiate may run code that destroys this dropdown; the Ref turns null then, and Show
    // stops before touching its members.
    Ref<Dropdown> self(this);
    GameObject* list = Instantiate(tmpl, &Owner());
    if (!self || !list) return;
    list->Name("Dropdown List");
    Canvas* canvas = list->GetOrAddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = kListSortingOrder;
    list->GetOrAddComponent<GraphicRaycaster>();
    list->GetOrAddComponent<CanvasGroup>();
    m_list = list;
    list->SetActive(true);

    GameObject* item = Below(*list, itemPath);
    GameObject* content = item->Parent();
    RectTransform* itemRt = RectTransform::Of(*item);
    float itemHeight = itemRt->Size().y;
    m_items.clear();
    for (size_t i = 0; i < m_options.size(); ++i) {
        const OptionData& option = m_options[i];
        GameObject* clone = Instantiate(*item, content);
        if (!self || !clone) return;
        clone->Name("Item " + std::to_string(i) + ": " + option.text);
        clone->SetActive(true);
        if (hasText)
            if (GameObject* t = Below(*clone, textPath))
                if (auto* label = t->GetComponent<ui::Text>()) label->SetText(option.text);
        if (hasImage)
            if (GameObject* im = Below(*clone, imagePath))
                if (auto* image = im->GetComponent<Image>()) {
                    image->sprite = option.image;
                    image->Enabled(option.image.get() != nullptr);
                }
        Toggle* t = clone->GetComponent<Toggle>();
        // Marks the current option before the listener is attached and without notifying, so
        // opening the list does not count as a choice.
        t->SetIsOnWithoutNotify(static_cast<int>(i) == m_value);
        Ref<Toggle> tref(t);
        t->onValueChanged.AddListener([self, tref](bool) {
            if (self && tref) self->OnSelectItem(tref.get());
        });
        m_items.push_back(tref);
    }
    item->SetActive(false);
    // The content holds the items stacked from its top; a list taller than its content shrinks to it.
    float n = static_cast<float>(m_items.size());
    if (RectTransform* c = RectTransform::Of(*content)) {
        Vec2 sd = c->SizeDelta();
        // Changing the size delta by the missing amount changes the size by as much: three items
        // of 20 in a content of 28 add 32 and give 60. A list 150 high then loses the extra 90.
        c->SizeDelta({sd.x, sd.y + itemHeight * n - c->Size().y});
        if (RectTransform* lr = RectTransform::Of(*list)) {
            float extra = lr->Size().y - c->Size().y;
            if (extra > 0) lr->SizeDelta({lr->SizeDelta().x, lr->SizeDelta().y - extra});
        }
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i]) continue;
        RectTransform* rt = RectTransform::Of(m_items[i]->Owner());
        rt->AnchorMin({rt->AnchorMin().x, 0});
        rt->AnchorMax({rt->AnchorMax().x, 0});
        rt->SizeDelta({rt->SizeDelta().x, itemHeight});
        // With three items of height 20 and a pivot of 0.5, the first sits at 50, the second at 30
        // and the last at 10.
        float y = itemHeight * (n - 1 - static_cast<float>(i)) + itemHeight * rt->Pivot().y;
        rt->AnchoredPosition({rt->AnchoredPosition().x, y});
    }

    // A full-screen blocker just under the list closes it when something else is clicked.
    Canvas* own = Owner().GetComponentInParent<Canvas>();
    if (own) {
        GameObject* blocker = GameObject::Create("Blocker", &own->RootCanvas()->Owner());
        auto* rt = blocker->AddComponent<RectTransform>();
        rt->AnchorMin({0, 0});
        rt->AnchorMax({1, 1});
        rt->SizeDelta({0, 0});
        rt->AnchoredPosition({0, 0});
        auto* bc = blocker->AddComponent<Canvas>();
        bc->overrideSorting = true;
        bc->sortingOrder = kListSortingOrder - 1;
        blocker->AddComponent<GraphicRaycaster>();
        blocker->AddComponent<Image>()->color = Color::Clear();
        auto* button = blocker->AddComponent<Button>();
        button->transition = Transition::None;
        button->onClick.AddListener([self] {
            if (self) self->Hide();
        });
        m_blocker = blocker;
    }
}

// Also runs when nothing is open, for example from OnDisabled, so each part is checked for itself.
// Objects are deactivated before Destroy so that they stop drawing and taking hits at once.
void Dropdown::Hide() {
    if (GameObject* b = m_blocker.get()) {
        b->SetActive(false);
        Destroy(b);
    }
    m_blocker = nullptr;
    if (GameObject* l = m_list.get()) {
        l->SetActive(false);
        Destroy(l);
    }
    bool wasOpen = m_list.get() != nullptr || !m_items.empty();
    m_list = nullptr;
    m_items.clear();
    if (wasOpen && IsActive()) Select();
}

void Dropdown::OnSelectItem(Toggle* toggle) {
    // Clicking the option already chosen flips its toggle off; it is put back silently, and the
    // list still closes.
    if (!toggle->IsOn()) toggle->SetIsOnWithoutNotify(true);
    int index = -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == toggle) index = static_cast<int>(i);
    if (index < 0) return;
    // A value listener may destroy the dropdown, so it is checked before closing.
    Ref<Dropdown> self(this);
    Value(index);
    if (self) Hide();
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) Show();
}

void Dropdown::OnSubmit(BaseEventData&) {
    Show();
}

void Dropdown::OnCancel(BaseEventData&) {
    Hide();
}

void Dropdown::Reflect(FieldVisitor& v) {
    Selectable::Reflect(v);
    v.Field("template", templateRect);
    v.Field("captionText", captionText);
    v.Field("captionImage", captionImage);
    v.Field("itemText", itemText);
    v.Field("itemImage", itemImage);
    v.Field("options", m_options);
    v.Field("value", m_value);
    v.Field("onValueChanged", onValueChanged.persistent);
}

}  // namespace engine::ui
