#pragma once
// The widgets' texts (KVPublic::OlSdk::Plinth::UI::Common). Toast shows a text for 3 seconds, translated
// first (AccountTexts::GetLan) unless told otherwise.
//
// CooldownLabel is the label of a cooldown button: Take keeps the label's text as it is at Reg; Start writes
// "已发送"; Update "<n>" and the suffix ("秒后重试"), written only when n changes; End puts the kept text
// back, then lets the label's template translator (when it has one) translate its authored key again, so a
// label taken before it was translated ends translated.
#include <string>
#include <string_view>

namespace engine::ui {
class Text;
}

namespace KVPublic::OlSdk::Plinth::UI::Common {

void Toast(std::string_view text, bool translate = true);

class CooldownLabel {
public:
    explicit CooldownLabel(std::string_view suffix) : m_suffix(suffix) {}
    void Take(engine::ui::Text* label);
    void Start(engine::ui::Text* label);
    void Update(engine::ui::Text* label, int seconds);
    void End(engine::ui::Text* label);

private:
    std::string_view m_suffix;
    std::string m_rawText;
    int m_shown = -1;
};

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
