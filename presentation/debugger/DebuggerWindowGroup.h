#pragma once
// VAvivozozo::DebuggerWindowGroup: a level of the debug console's page tree (IDebuggerWindowGroup).
//
// Paths: the first "/" splits a path into a first segment and the rest; a path without one, or whose only
// "/" ends it, is one name ("a/" is a name, "/a" is the empty segment then "a"). Names compare exactly.
//
// Registering a page under a path: an empty path is the error "Path is invalid."; a name already taken in
// this group is "Debugger window has been registered."; a first segment naming a page that is not a group is
// "Debugger window has been registered, can not create debugger window group."; a first segment naming no
// entry becomes a new empty group at the end, which takes the rest. Errors are lines of VAvivozozo::Log and
// change nothing. Looking up and selecting follow the same split; selecting sets indexes only.
//
// OnEnter, OnLeave and OnUpdate go to the selected entry; Initialize and OnDraw do nothing (the console draws
// the tabs); Shutdown shuts every entry down in order and empties the group. A new group selects its first
// entry without an OnEnter. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "presentation/debugger/IDebuggerWindowGroup.h"

namespace VAvivozozo {

class DebuggerWindowGroup : public IDebuggerWindowGroup {
public:
    int DebuggerWindowCount() const override { return static_cast<int>(m_DebuggerWindows.size()); }
    int SelectedIndex() const override { return m_SelectedIndex; }
    void SelectedIndex(int index) override { m_SelectedIndex = index; }
    std::shared_ptr<IDebuggerWindow> SelectedWindow() const override;
    std::vector<std::string> GetDebuggerWindowNames() const override { return m_DebuggerWindowNames; }
    std::shared_ptr<IDebuggerWindow> GetDebuggerWindow(std::string_view path) const override;
    void RegisterDebuggerWindow(std::string_view path, std::shared_ptr<IDebuggerWindow> window) override;
    // Selects the entries along the path; true when the whole path was found (a missing name keeps the index
    // of its level).
    bool SelectDebuggerWindow(std::string_view path);

    void Initialize(std::span<const std::any> args) override {}
    void Shutdown() override;
    void OnEnter() override;
    void OnLeave() override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnDraw() override {}

private:
    int Find(std::string_view name) const;  // index of the first entry of that name, -1 when none
    std::shared_ptr<IDebuggerWindow> InternalGetDebuggerWindow(std::string_view name) const;
    bool InternalSelectDebuggerWindow(std::string_view name);
    void RefreshDebuggerWindowNames();

    std::vector<std::pair<std::string, std::shared_ptr<IDebuggerWindow>>> m_DebuggerWindows;
    int m_SelectedIndex = 0;
    std::vector<std::string> m_DebuggerWindowNames;
};

}  // namespace VAvivozozo
