#pragma once
// CommandTipsItem: one tip row of the command console. When it wakes it wires its button's click to OnClick,
// which puts the row's default command line into the console's input; when destroyed it removes every click
// listener of the button and drops it. Main thread only.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

class CommandTipsItem : public engine::Component {
public:
    engine::Ref<engine::ui::Text> descText;
    engine::Ref<engine::ui::Button> button;

    void SetDesc(const std::string& desc);
    void SetDefaultCommand(const std::string& defaultCommand) { m_DefaultCommand = defaultCommand; }
    const std::string& DefaultCommand() const { return m_DefaultCommand; }
    void OnClick();

    void Reflect(engine::FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    std::string m_DefaultCommand;
};
