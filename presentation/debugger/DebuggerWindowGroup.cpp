/*
 * Keeps one level of a page tree as an ordered vector of named entries and handles paths by
 * recursion: a path is cut at its first slash, this level resolves the segment, and the nested
 * group gets the rest. Registering, looking up and selecting share that split and the same linear
 * name search. The frame callbacks go through the selected index, which is checked against the
 * count on use, so they do nothing when no entry is there. A separate list of names mirrors the
 * entries and is rebuilt after they change.
 */
#include "presentation/debugger/DebuggerWindowGroup.h"

#include <optional>

#include "framework/log/Log.h"

namespace VAvivozozo {

namespace {

// Both views point into the caller's path, so they are valid only as long as that text;
// registering copies the segment into a std::string before storing it.
struct Split {
    std::string_view segment;
    std::string_view rest;
};

// The first segment and the rest; none when the path is one name.
std::optional<Split> SplitPath(std::string_view path) {
    // "a/b/c" gives "a" and "b/c". The rest is never empty because a slash in last place does not
    // split, so the recursive calls below never receive an empty path.
    size_t slash = path.find('/');
    if (slash == std::string_view::npos || slash == path.size() - 1) return std::nullopt;
    return Split{path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::shared_ptr<IDebuggerWindow> DebuggerWindowGroup::SelectedWindow() const {
    // A negative index (the property takes any value) selects nothing, like one past the end.
    if (m_SelectedIndex < 0 || m_SelectedIndex >= DebuggerWindowCount()) return nullptr;
    return m_DebuggerWindows[static_cast<size_t>(m_SelectedIndex)].second;
}

// Recurses through the group interface, so any implementation of it can sit along the path; an
// entry that is missing or not a group ends the search with null.
std::shared_ptr<IDebuggerWindow> DebuggerWindowGroup::GetDebuggerWindow(std::string_view path) const {
    if (path.empty()) return nullptr;
    std::optional<Split> split = SplitPath(path);
    if (!split) return InternalGetDebuggerWindow(path);
    auto group = std::dynamic_pointer_cast<IDebuggerWindowGroup>(InternalGetDebuggerWindow(split->segment));
    return group ? group->GetDebuggerWindow(split->rest) : nullptr;
}

void DebuggerWindowGroup::RegisterDebuggerWindow(std::string_view path,
                                                 std::shared_ptr<IDebuggerWindow> window) {
    if (path.empty()) {
        Log::Error("Path is invalid.");
        return;
    }
    std::optional<Split> split = SplitPath(path);
    if (!split) {
        // Refusing duplicates here keeps names unique within a level, which lets Find stop at its
        // first match.
        if (Find(path) >= 0) {
            Log::Error("Debugger window has been registered.");
            return;
        }
        m_DebuggerWindows.emplace_back(std::string(path), std::move(window));
        RefreshDebuggerWindowNames();
        return;
    }
    if (Find(split->segment) >= 0) {
        auto group =
            std::dynamic_pointer_cast<IDebuggerWindowGroup>(InternalGetDebuggerWindow(split->segment));
        if (!group) {
            Log::Error("Debugger window has been registered, can not create debugger window group.");
            return;
        }
        group->RegisterDebuggerWindow(split->rest, std::move(window));
        return;
    }
    auto group = std::make_shared<DebuggerWindowGroup>();
    // The group is stored as a shared pointer before the rest is registered, so both refer to the
    // same object and the new page appears in the tree.
    m_DebuggerWindows.emplace_back(std::string(split->segment), group);
    RefreshDebuggerWindowNames();
    group->RegisterDebuggerWindow(split->rest, std::move(window));
}

bool DebuggerWindowGroup::SelectDebuggerWindow(std::string_view path) {
    if (path.empty()) return false;
    std::optional<Split> split = SplitPath(path);
    if (!split) return InternalSelectDebuggerWindow(path);
    // Casts to the concrete class, unlike the lookup, because selecting by path is not part of the
    // group interface.
    auto group = std::dynamic_pointer_cast<DebuggerWindowGroup>(InternalGetDebuggerWindow(split->segment));
    if (!group) return false;
    // This level switches before the deeper one is tried: for "a/b" with no "b" inside "a", "a"
    // ends up selected and the result is false.
    InternalSelectDebuggerWindow(split->segment);
    return group->SelectDebuggerWindow(split->rest);
}

void DebuggerWindowGroup::Shutdown() {
    // Entries may be null, since registration accepts a null window; nested groups pass the
    // shutdown on to their own entries.
    for (auto& [name, window] : m_DebuggerWindows)
        if (window) window->Shutdown();
    m_DebuggerWindows.clear();
    RefreshDebuggerWindowNames();
}

void DebuggerWindowGroup::OnEnter() {
    if (auto selected = SelectedWindow()) selected->OnEnter();
}

void DebuggerWindowGroup::OnLeave() {
    if (auto selected = SelectedWindow()) selected->OnLeave();
}

void DebuggerWindowGroup::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    if (auto selected = SelectedWindow()) selected->OnUpdate(elapseSeconds, realElapseSeconds);
}

int DebuggerWindowGroup::Find(std::string_view name) const {
    for (size_t i = 0; i < m_DebuggerWindows.size(); ++i)
        if (m_DebuggerWindows[i].first == name) return static_cast<int>(i);
    return -1;
}

// Null can mean either that the name is missing or that its entry holds no window.
std::shared_ptr<IDebuggerWindow> DebuggerWindowGroup::InternalGetDebuggerWindow(std::string_view name) const {
    int at = Find(name);
    return at >= 0 ? m_DebuggerWindows[static_cast<size_t>(at)].second : nullptr;
}

bool DebuggerWindowGroup::InternalSelectDebuggerWindow(std::string_view name) {
    int at = Find(name);
    if (at < 0) return false;
    m_SelectedIndex = at;
    return true;
}

// Must run after every change to the entries, or the names handed out no longer line up with the
// indexes.
void DebuggerWindowGroup::RefreshDebuggerWindowNames() {
    m_DebuggerWindowNames.clear();
    for (const auto& [name, window] : m_DebuggerWindows)
        m_DebuggerWindowNames.push_back(name);
}

}  // namespace VAvivozozo
