#pragma once
// VAvivozozo::ConsoleWindow: the debug console's first page (tab "Console"). It captures every engine log
// line of every thread into a ConsoleBuffer (the most recent MaxLine, 300 unless the scene data says
// otherwise) and shows them as coloured, time-stamped toggles under a header of a clear button, a scroll
// lock and one filter per kind with its count; the toggled line's message and stack trace show below with a
// copy button.
//
// Kinds: the engine's plain lines are "Info", warnings "Warning", errors and asserts "Error", exceptions
// "Fatal". A line reads "<color=#rrggbbaa>" + the capture time in DateTimeFormat + the message + "</color>"
// (GetLogString), with the colour of its kind as lower-case hexadecimal bytes.
//
// Capture: Initialize subscribes one handler to the engine log's threaded event, which sees each line once,
// on the thread that wrote it (main thread included). The main-thread event is not used: it hands lines of
// other threads to the main thread a second time. The handler holds the buffer by a shared pointer, so a line
// in flight on another thread while Shutdown unsubscribes still lands in a live buffer.
//
// Settings: the scroll lock and the four filters are kept under the keys below through SettingManager
// (1 or 0), read at Initialize and written in OnUpdate when they changed. The selected line is a sequence
// number: a selected line that other threads' lines push out of the buffer, or that a filter hides, is no
// longer selected at the next pass.
//
// Everything but the capture runs on the main thread.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Math.h"
#include "presentation/debugger/ConsoleBuffer.h"
#include "presentation/debugger/IDebuggerWindow.h"
#include "presentation/debugger/LogNode.h"

namespace engine {
class FieldVisitor;
}

namespace VAvivozozo {

class ConsoleWindow : public IDebuggerWindow {
public:
    static constexpr const char* LockScrollKey = "Debugger.Console.LockScroll";
    static constexpr const char* InfoFilterKey = "Debugger.Console.InfoFilter";
    static constexpr const char* WarningFilterKey = "Debugger.Console.WarningFilter";
    static constexpr const char* ErrorFilterKey = "Debugger.Console.ErrorFilter";
    static constexpr const char* FatalFilterKey = "Debugger.Console.FatalFilter";
    static constexpr const char* DefaultDateTimeFormat = "[HH:mm:ss.fff] ";

    ConsoleWindow();
    ~ConsoleWindow() override;

    void Initialize(std::span<const std::any> args) override;
    void Shutdown() override;
    void OnEnter() override {}
    void OnLeave() override {}
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnDraw() override;

    void Clear() { m_Logs->Clear(); }
    void RefreshCount();
    std::string GetLogString(const LogNode& logNode) const;
    engine::Color32 GetLogStringColor(engine::log::Type logType) const;
    // The capture handler: any thread.
    void OnLogMessageReceivedThreaded(const std::string& logMessage, const std::string& stackTrace,
                                      engine::log::Type logType);

    bool LockScroll() const { return m_LockScroll; }
    void LockScroll(bool value) { m_LockScroll = value; }
    int MaxLine() const { return m_Logs->MaxLine(); }
    void MaxLine(int value) { m_Logs->MaxLine(value); }
    const std::string& DateTimeFormat() const { return m_DateTimeFormat; }
    // Empty: lines without a time stamp. A pattern FormatDate refuses is an error line, and the lines then
    // carry no time stamp.
    void DateTimeFormat(std::string_view value);
    bool InfoFilter() const { return m_InfoFilter; }
    void InfoFilter(bool value) { m_InfoFilter = value; }
    bool WarningFilter() const { return m_WarningFilter; }
    void WarningFilter(bool value) { m_WarningFilter = value; }
    bool ErrorFilter() const { return m_ErrorFilter; }
    void ErrorFilter(bool value) { m_ErrorFilter = value; }
    bool FatalFilter() const { return m_FatalFilter; }
    void FatalFilter(bool value) { m_FatalFilter = value; }
    engine::Color32 InfoColor() const { return m_InfoColor; }
    void InfoColor(engine::Color32 value) { SetColor(m_InfoColor, value); }
    engine::Color32 WarningColor() const { return m_WarningColor; }
    void WarningColor(engine::Color32 value) { SetColor(m_WarningColor, value); }
    engine::Color32 ErrorColor() const { return m_ErrorColor; }
    void ErrorColor(engine::Color32 value) { SetColor(m_ErrorColor, value); }
    engine::Color32 FatalColor() const { return m_FatalColor; }
    void FatalColor(engine::Color32 value) { SetColor(m_FatalColor, value); }
    // As of the last RefreshCount.
    int InfoCount() const { return m_Counts.info; }
    int WarningCount() const { return m_Counts.warning; }
    int ErrorCount() const { return m_Counts.error; }
    int FatalCount() const { return m_Counts.fatal; }

    // The lines now, oldest first, and the selected one's sequence number.
    std::vector<std::shared_ptr<const LogNode>> Logs() const { return m_Logs->Snapshot(); }
    std::optional<uint64_t> SelectedNode() const { return m_SelectedNode; }

    // The scene-data fields: lock, line limit, time format, filters and colours (each colour a record of
    // bytes r, g, b, a).
    void Reflect(engine::FieldVisitor& v);

    // "rrggbbaa", two lower-case hexadecimal digits a byte.
    static std::string HexText(engine::Color32 color);

private:
    bool Shown(engine::log::Type type) const;
    void SetColor(engine::Color32& field, engine::Color32 value);
    // The display texts of the snapshot's lines, made once per line (and again after a format or colour
    // change) and kept in the snapshot's order.
    const std::vector<std::pair<uint64_t, std::string>>& DisplayTexts(
        const std::vector<std::shared_ptr<const LogNode>>& lines);

    std::shared_ptr<ConsoleBuffer> m_Logs;
    engine::log::Token m_Subscription = 0;
    engine::Vec2 m_LogScrollPosition;
    engine::Vec2 m_StackScrollPosition;
    ConsoleBuffer::Counts m_Counts;
    std::optional<uint64_t> m_SelectedNode;
    bool m_LastLockScroll = true;
    bool m_LastInfoFilter = true;
    bool m_LastWarningFilter = true;
    bool m_LastErrorFilter = true;
    bool m_LastFatalFilter = true;

    bool m_LockScroll = true;
    std::string m_DateTimeFormat = DefaultDateTimeFormat;
    bool m_InfoFilter = true;
    bool m_WarningFilter = true;
    bool m_ErrorFilter = true;
    bool m_FatalFilter = true;
    engine::Color32 m_InfoColor{255, 255, 255, 255};
    engine::Color32 m_WarningColor{255, 235, 4, 255};
    engine::Color32 m_ErrorColor{255, 0, 0, 255};
    engine::Color32 m_FatalColor{178, 51, 51, 255};

    // Display texts: (sequence, text) in snapshot order, valid for m_TextsStamp == m_FormatStamp.
    std::vector<std::pair<uint64_t, std::string>> m_Texts, m_NextTexts;
    uint64_t m_FormatStamp = 1;
    uint64_t m_TextsStamp = 0;
};

}  // namespace VAvivozozo
