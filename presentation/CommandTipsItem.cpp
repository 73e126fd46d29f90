/*
 * Links one row's label and button to the console: a click passes from the button's listener
 * through OnClick to the console's SetCommand, which fills in the line without running it.
 */
#include "presentation/CommandTipsItem.h"

#include "engine/Fields.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "presentation/CommandManager.h"

void CommandTipsItem::SetDesc(const std::string& desc) {
    if (engine::ui::Text* text = descText.get()) text->SetText(desc);
}

void CommandTipsItem::OnClick() {
    if (CommandManager* manager = CommandManager::Instance()) manager->SetCommand(m_DefaultCommand);
}

void CommandTipsItem::OnCreate() {
    // The listener holds a Ref to the row and tests it at the click, so a click that arrives after
    // the row is gone does nothing.
    if (engine::ui::Button* b = button.get())
        b->onClick.AddListener([self = engine::Ref<CommandTipsItem>(this)] {
            if (self) self->OnClick();
        });
}

void CommandTipsItem::OnDestroyed() {
    if (engine::ui::Button* b = button.get()) b->onClick.RemoveAllListeners();
    button = nullptr;
}

void CommandTipsItem::Reflect(engine::FieldVisitor& v) {
    v.Field("m_DefaultCommand", m_DefaultCommand);
    v.Field("descText", descText);
    v.Field("button", button);
}
