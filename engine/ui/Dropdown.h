#pragma once
// A dropdown: a list of options, the chosen one (its value), the caption that shows it, and the list a click
// opens. The list is a clone of the dropdown's child "Template" made as the child "Dropdown List", drawn on
// its own canvas above everything, with one item per option cloned from the template's toggle; a full-screen
// "Blocker" under the root canvas closes it when clicked.
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

class Dropdown : public Selectable,
                 public IPointerClickHandler,
                 public ISubmitHandler,
                 public ICancelHandler {
public:
    struct OptionData {
        std::string text;
        Ref<Sprite> image;
        void Reflect(FieldVisitor& v);
    };

    Ref<RectTransform> templateRect;  // the list template (the child "Template" when none is set)
    Ref<ui::Text> captionText;
    Ref<Image> captionImage;
    Ref<ui::Text> itemText;  // inside the template's item
    Ref<Image> itemImage;
    UiEvent<int> onValueChanged;

    const std::vector<OptionData>& Options() const { return m_options; }
    // Replaces the options and refreshes the caption (the value is kept, clamped to the new options).
    void Options(std::vector<OptionData> options);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& options);
    // No options, value 0, caption refreshed; nothing is notified.
    void ClearOptions();

    int Value() const { return m_value; }
    // Clamped to the options; when it changes, the caption is refreshed first, then the change is notified.
    void Value(int value) { Set(value, true); }
    void SetValueWithoutNotify(int value) { Set(value, false); }
    // The caption shows the chosen option's text and image (empty without options).
    void RefreshShownValue();

    // Opens the list (refused when inactive, not interactable, already open or without a valid template).
    void Show();
    void Hide();
    bool IsExpanded() const { return m_list.get() != nullptr; }
    GameObject* ListObject() const { return m_list.get(); }

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void OnCancel(BaseEventData& e) override;
    void Reflect(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDisabled() override;

private:
    void Set(int value, bool notify);
    void OnSelectItem(Toggle* toggle);
    std::vector<OptionData> m_options;
    int m_value = 0;
    Ref<GameObject> m_list;
    Ref<GameObject> m_blocker;
    std::vector<Ref<Toggle>> m_items;
};

}  // namespace engine::ui
