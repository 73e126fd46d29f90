/*
 * Captures log lines from any thread into a shared buffer and draws them as a filtered, selectable
 * list with a detail pane. Lines enter through the handler that Initialize subscribes; OnDraw
 * takes them out as a snapshot and turns them into coloured texts through a cache. The cache is
 * keyed by line sequence and by m_FormatStamp, so code that changes a colour or the time format
 * has to raise the stamp. Switches change in OnDraw but reach the settings only in OnUpdate.
 */
#include "presentation/debugger/ConsoleWindow.h"

#include <limits>

#include "engine/Errors.h"
#include "engine/Fields.h"
#include "engine/device/Device.h"
#include "engine/text/Format.h"
#include "engine/ui/ImGui.h"
#include "framework/SettingManager.h"
#include "framework/log/Log.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
using engine::log::Type;
using engine::text::Format;

namespace {

engine::text::DateParts PartsOf(const engine::clock::LocalTime& t) {
    return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond};
}

void ReflectColor(engine::FieldVisitor& v, std::string_view name, engine::Color32& color) {
    if (!v.BeginRecord(name)) return;
    v.Field("r", color.r);
    v.Field("g", color.g);
    v.Field("b", color.b);
    v.Field("a", color.a);
    v.EndRecord();
}

}  // namespace

ConsoleWindow::ConsoleWindow() : m_Logs(std::make_shared<ConsoleBuffer>(300)) {}

ConsoleWindow::~ConsoleWindow() {
    if (m_Subscription) engine::log::Unsubscribe(m_Subscription);
}

// Dropping an earlier subscription first lets this run twice without each line being captured
// twice.
void ConsoleWindow::Initialize(std::span<const std::any>) {
    if (m_Subscription) engine::log::Unsubscribe(m_Subscription);
    m_Subscription = engine::log::SubscribeThreaded(
        [buffer = m_Logs](const std::string& message, const std::string& stack, Type type) {
            buffer->Append(type, message, stack, engine::clock::LocalNow());
        });
    // Each switch and its last-stored twin start equal, so the first OnUpdate writes nothing back
    // unless a switch was changed in between.
    m_LockScroll = m_LastLockScroll = SettingManager::GetBool(LockScrollKey, true);
    m_InfoFilter = m_LastInfoFilter = SettingManager::GetBool(InfoFilterKey, true);
    m_WarningFilter = m_LastWarningFilter = SettingManager::GetBool(WarningFilterKey, true);
    m_ErrorFilter = m_LastErrorFilter = SettingManager::GetBool(ErrorFilterKey, true);
    m_FatalFilter = m_LastFatalFilter = SettingManager::GetBool(FatalFilterKey, true);
}

// Unsubscribing comes before Clear so that new lines stop before the list is emptied; the zeroed
// token keeps the destructor from unsubscribing a second time.
void ConsoleWindow::Shutdown() {
    if (m_Subscription) engine::log::Unsubscribe(m_Subscription);
    m_Subscription = 0;
    Clear();
}

void ConsoleWindow::OnLogMessageReceivedThreaded(const std::string& logMessage, const std::string& stackTrace,
                                                 Type logType) {
    m_Logs->Append(logType, logMessage, stackTrace, engine::clock::LocalNow());
}

void ConsoleWindow::OnUpdate(float, float) {
    // Turning the info filter off gives one SetBool with false; later frames find value and last
    // equal and return at once.
    auto store = [](bool value, bool& last, const char* key) {
        if (value == last) return;
        last = value;
        SettingManager::SetBool(key, value);
    };
    store(m_LockScroll, m_LastLockScroll, LockScrollKey);
    store(m_InfoFilter, m_LastInfoFilter, InfoFilterKey);
    store(m_WarningFilter, m_LastWarningFilter, WarningFilterKey);
    store(m_ErrorFilter, m_LastErrorFilter, ErrorFilterKey);
    store(m_FatalFilter, m_LastFatalFilter, FatalFilterKey);
}

void ConsoleWindow::RefreshCount() {
    m_Counts = m_Logs->Count();
}

// The default white is for types without a colour of their own. The buffer keeps asserts as
// errors, so those lines come out in the error colour.
engine::Color32 ConsoleWindow::GetLogStringColor(Type logType) const {
    switch (logType) {
        case Type::Error:
            return m_ErrorColor;
        case Type::Warning:
            return m_WarningColor;
        case Type::Plain:
            return m_InfoColor;
        case Type::Exception:
            return m_FatalColor;
        default:
            return {255, 255, 255, 255};
    }
}

// Two digits per byte keep the leading zero: the default warning colour 255, 235, 4, 255 gives
// ffeb04ff.
std::string ConsoleWindow::HexText(engine::Color32 c) {
    return Format("{0:x2}{1:x2}{2:x2}{3:x2}", c.r, c.g, c.b, c.a);
}

std::string ConsoleWindow::GetLogString(const LogNode& logNode) const {
    std::string stamp;
    if (!m_DateTimeFormat.empty()) {
        try {
            stamp = engine::text::FormatDate(PartsOf(logNode.LogTime()), m_DateTimeFormat);
        } catch (const engine::Error&) {
            // Refused patterns were reported when set; the line goes without a stamp.
        }
    }
    return "<color=#" + HexText(GetLogStringColor(logNode.LogType())) + ">" + stamp + logNode.LogMessage() +
           "</color>";
}

// The value is kept even when the trial run on a default date throws, so GetLogString has to catch
// the same error for each line it builds.
void ConsoleWindow::DateTimeFormat(std::string_view value) {
    m_DateTimeFormat = std::string(value);
    ++m_FormatStamp;
    if (m_DateTimeFormat.empty()) return;
    try {
        engine::text::FormatDate({}, m_DateTimeFormat);
    } catch (const engine::Error& e) {
        Log::Error("Console date time format \"" + m_DateTimeFormat + "\" is refused: " + e.what());
    }
}

void ConsoleWindow::SetColor(engine::Color32& field, engine::Color32 value) {
    field = value;
    ++m_FormatStamp;
}

bool ConsoleWindow::Shown(Type type) const {
    switch (type) {
        case Type::Error:
            return m_ErrorFilter;
        case Type::Warning:
            return m_WarningFilter;
        case Type::Plain:
            return m_InfoFilter;
        case Type::Exception:
            return m_FatalFilter;
        default:
            return true;
    }
}

// Walks the cache and the snapshot side by side, which needs both in ascending sequence order.
// With 5, 6, 7 cached and 6, 7, 8 in the snapshot, 5 is skipped, the texts of 6 and 7 are moved
// over and only 8 is formatted. The result has one entry per line at the same index, and the
// reference holds until the next call.
const std::vector<std::pair<uint64_t, std::string>>& ConsoleWindow::DisplayTexts(
    const std::vector<std::shared_ptr<const LogNode>>& lines) {
    // The stamps start at 0 and 1, so the first pass counts as stale and builds its texts.
    bool valid = m_TextsStamp == m_FormatStamp;
    m_NextTexts.clear();
    size_t j = 0;
    for (const auto& line : lines) {
        uint64_t seq = line->Sequence();
        while (j < m_Texts.size() && m_Texts[j].first < seq)
            ++j;
        if (valid && j < m_Texts.size() && m_Texts[j].first == seq)
            m_NextTexts.emplace_back(seq, std::move(m_Texts[j].second));
        else
            m_NextTexts.emplace_back(seq, GetLogString(*line));
    }
    m_Texts.swap(m_NextTexts);
    m_TextsStamp = m_FormatStamp;
    return m_Texts;
}

void ConsoleWindow::OnDraw() {
    RefreshCount();

    gui::BeginHorizontal();
    // Clearing before the snapshot is taken empties the list in this same pass; the counts in the
    // labels were read earlier and catch up on the next one.
    if (gui::Button("Clear All", {gui::Width(100)})) Clear();
    m_LockScroll = gui::Toggle(m_LockScroll, "Lock Scroll", {gui::Width(90)});
    gui::FlexibleSpace();
    m_InfoFilter = gui::Toggle(m_InfoFilter, Format("Info ({0})", m_Counts.info), {gui::Width(90)});
    m_WarningFilter =
        gui::Toggle(m_WarningFilter, Format("Warning ({0})", m_Counts.warning), {gui::Width(90)});
    m_ErrorFilter = gui::Toggle(m_ErrorFilter, Format("Error ({0})", m_Counts.error), {gui::Width(90)});
    m_FatalFilter = gui::Toggle(m_FatalFilter, Format("Fatal ({0})", m_Counts.fatal), {gui::Width(90)});
    gui::EndHorizontal();

    // The pass works on a copy of the list: lines other threads log meanwhile show from the next pass.
    std::vector<std::shared_ptr<const LogNode>> lines = m_Logs->Snapshot();
    const auto& texts = DisplayTexts(lines);
    std::shared_ptr<const LogNode> selected;

    gui::BeginVertical("box");
    // Asks for the furthest offset on every pass, so the newest line, drawn last, stays in view
    // and a manual scroll does not last.
    if (m_LockScroll) m_LogScrollPosition.y = std::numeric_limits<float>::max();
    m_LogScrollPosition = gui::BeginScrollView(m_LogScrollPosition);
    // Stays false when the selected line is clicked off, filtered out or dropped from the buffer
    // and no other line is on; the selection is then reset after the loop.
    bool lineOn = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const LogNode& line = *lines[i];
        if (!Shown(line.LogType())) continue;
        bool isSelected = m_SelectedNode == line.Sequence();
        if (gui::Toggle(isSelected, texts[i].second)) {
            lineOn = true;
            // A newly clicked line takes over at once: an old selection further down now compares
            // unequal and is drawn off, and one further up is replaced in selected.
            if (!isSelected) {
                m_SelectedNode = line.Sequence();
                m_StackScrollPosition = {};
            }
            if (m_SelectedNode == line.Sequence()) selected = lines[i];
        }
    }
    if (!lineOn) m_SelectedNode.reset();
    gui::EndScrollView();
    gui::EndVertical();

    gui::BeginVertical("box");
    m_StackScrollPosition = gui::BeginScrollView(m_StackScrollPosition, {gui::Height(100)});
    if (m_SelectedNode && selected) {
        gui::BeginHorizontal();
        gui::Label("<color=#" + HexText(GetLogStringColor(selected->LogType())) + "><b>" +
                   selected->LogMessage() + "</b></color>");
        if (gui::Button("COPY", {gui::Width(60), gui::Height(30)}))
            engine::Device().clipboard = selected->LogMessage() + "\n\n" + selected->StackTrack();
        gui::EndHorizontal();
        gui::Label(selected->StackTrack());
    }
    gui::EndScrollView();
    gui::EndVertical();
}

void ConsoleWindow::Reflect(engine::FieldVisitor& v) {
    v.Field("m_LockScroll", m_LockScroll);
    // The limit and the format go through copies so that reading ends in the setters: MaxLine
    // hands the limit to the buffer, and DateTimeFormat tries the pattern out.
    int maxLine = MaxLine();
    v.Field("m_MaxLine", maxLine);
    std::string format = m_DateTimeFormat;
    v.Field("m_DateTimeFormat", format);
    v.Field("m_InfoFilter", m_InfoFilter);
    v.Field("m_WarningFilter", m_WarningFilter);
    v.Field("m_ErrorFilter", m_ErrorFilter);
    v.Field("m_FatalFilter", m_FatalFilter);
    ReflectColor(v, "m_InfoColor", m_InfoColor);
    ReflectColor(v, "m_WarningColor", m_WarningColor);
    ReflectColor(v, "m_ErrorColor", m_ErrorColor);
    ReflectColor(v, "m_FatalColor", m_FatalColor);
    if (v.Reading()) {
        MaxLine(maxLine);
        if (format != m_DateTimeFormat) DateTimeFormat(format);
        // ReflectColor writes the colours directly, past SetColor, so the cached texts have to be
        // made stale here.
        ++m_FormatStamp;
    }
}

}  // namespace VAvivozozo
