/*
 * Drives the command console: it lists the commands as tip rows and runs the line typed into the
 * input field. OnCreate binds the engine messages, and OnFirstFrame fills the name table and the
 * rows. Execute trims the line, splits it into name and arguments and looks the name up in that
 * table, so commands are found only after the first frame. The trimming helpers work on UTF-8
 * bytes.
 */
#include "presentation/CommandManager.h"

#include <string_view>
#include <vector>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/text/Text.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "presentation/CommandTipsItem.h"

namespace {

// Length of the white space character (Unicode White_Space) starting at text[i], in bytes; 0 when there is
// none. Console lines typed with an input method may carry full-width or no-break spaces.
size_t SpaceAt(std::string_view text, size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return engine::text::IsBlank(static_cast<char>(c)) ? 1 : 0;
    // Gives 0 past the end of the text, so a sequence cut short matches none of the patterns below
    // and nothing is read out of bounds.
    auto byte = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    if (c == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;  // U+0085, U+00A0
    if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;    // U+1680
    if (c == 0xE2 && byte(1) == 0x80) {
        unsigned char b = byte(2);
        if ((b >= 0x80 && b <= 0x8A) || b == 0xA8 || b == 0xA9 || b == 0xAF)
            return 3;  // U+2000-200A, 2028, 2029, 202F
    }
    if (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;  // U+3000
    return 0;
}

// Finds the white space character that ends just before end by trying starts one to three bytes
// back; the length found must reach exactly to end. For a full-width space, E3 80 80, the starts
// at the two 80 bytes give 0 and the start at E3 gives 3.
size_t SpaceEndingAt(std::string_view text, size_t end) {
    for (size_t len = 1; len <= 3 && len <= end; ++len)
        if (SpaceAt(text, end - len) == len) return len;
    return 0;
}

// Returns a view into the caller's text, which must outlive it. Text that is all white space gives
// an empty view.
std::string_view TrimSpace(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end) {
        size_t n = SpaceAt(text, begin);
        if (!n) break;
        begin += n;
    }
    while (end > begin) {
        size_t n = SpaceEndingAt(text, end);
        if (!n) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

void CommandManager::OnCreate() {
    // The base OnCreate may destroy this component, so members are touched again only after the
    // reference has been checked.
    engine::Ref<CommandManager> self(this);
    MonoSingleton<CommandManager>::OnCreate();
    if (!self) return;  // a duplicate made before the player runs is gone at once
    engine::KeepAcrossSceneLoads(&Owner());
    OnMessage("Execute", [this](const std::string&) { Execute(); });
    OnMessage("Open", [this](const std::string&) { Open(); });
    OnMessage("Close", [this](const std::string&) { Close(); });
}

void CommandManager::OnFirstFrame() {
    BuildCommandList();
}

void CommandManager::BuildCommandList() {
    m_Methods.clear();
    engine::GameObject* row = cmdTipsGO.get();
    engine::ui::RectTransform* container = cmdTipsContainer.get();
    if (!row || !container)
        engine::log::Warning("CommandManager: the tip row template or its container is not set; no tip rows");
    int n = 0;
    for (const CommandExecutor::Command& command : CommandExecutor::Commands()) {
        // Filled even when no rows can be made, so typed commands still work without the tip list.
        // The pointers lead into the static table of CommandExecutor::Commands().
        m_Methods[command.name] = &command;
        if (!row || !container) continue;
        engine::GameObject* copy = engine::Instantiate(*row, &container->Owner());
        if (!copy) continue;
        if (auto* rect = copy->GetComponent<engine::ui::RectTransform>()) {
            engine::Vec2 p = rect->AnchoredPosition();
            // Rows are 50 units apart, starting 30 below the anchor: row 0 is at y = -30, row 1 at
            // -80.
            rect->AnchoredPosition({p.x, -50.0f * static_cast<float>(n) - 30.0f});
        }
        if (auto* item = copy->GetComponent<CommandTipsItem>()) {
            item->SetDefaultCommand(command.info.DefaultCmd());
            item->SetDesc(command.info.Desc());
        }
        // Counts only rows really made, so a failed copy leaves no gap.
        ++n;
    }
    if (container) {
        engine::Vec2 size = container->SizeDelta();
        // Sizes the container to its rows: one row gives 50 * 1 + 20 = 70, none gives 20. The
        // width is kept.
        container->SizeDelta({size.x, 50.0f * static_cast<float>(n) + 20.0f});
    }
}

void CommandManager::Open() {
    if (engine::GameObject* go = inputGO.get()) go->SetActive(true);
}

void CommandManager::Close() {
    if (engine::GameObject* go = inputGO.get()) go->SetActive(false);
}

void CommandManager::SetCommand(const std::string& cmd) {
    if (engine::ui::InputField* field = inputField.get()) field->Text(cmd);
}

void CommandManager::Execute() {
    engine::ui::InputField* field = inputField.get();
    if (!field) {
        engine::log::Warning("CommandManager: the input field is not set");
        return;
    }
    const std::string text = field->Text();
    engine::log::Warning("Execute Command : " + text);
    if (text.empty()) return;
    std::vector<std::string> pieces = engine::text::SplitText(TrimSpace(text), ':');
    const std::string& name = pieces[0];
    auto it = m_Methods.find(name);
    if (it == m_Methods.end()) {
        engine::log::Warning("Command not found : " + name);
        return;
    }
    std::vector<std::string> arguments;
    // Arguments are taken only when the line has exactly one colon. "SendToServer:giveme" gives
    // one argument, "giveme", and "SendToServer:a,b" gives two. With no colon, or with a second
    // one as in "SendToServer:a:b", the list stays empty.
    if (pieces.size() == 2) arguments = engine::text::SplitText(pieces[1], ',');
    // Invoke throws engine::ArgumentError on a wrong count, and nothing here catches it, so it
    // reaches whoever called Execute.
    it->second->Invoke(arguments);
}

void CommandManager::Reflect(engine::FieldVisitor& v) {
    v.Field("inputGO", inputGO);
    v.Field("inputField", inputField);
    v.Field("cmdTipsGO", cmdTipsGO);
    v.Field("cmdTipsContainer", cmdTipsContainer);
}
