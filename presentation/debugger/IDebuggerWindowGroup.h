#pragma once
// VAvivozozo::IDebuggerWindowGroup: one level of the debug console's page tree, a row of tabs. Its entries
// are (name, page) pairs in registration order, the order of the tabs; an entry may itself be a group.
// Paths are names joined by "/" (DebuggerWindowGroup.h gives the rules). Pages are shared with whoever made
// them. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/debugger/IDebuggerWindow.h"

namespace VAvivozozo {

class IDebuggerWindowGroup : public IDebuggerWindow {
public:
    virtual int DebuggerWindowCount() const = 0;
    virtual int SelectedIndex() const = 0;
    virtual void SelectedIndex(int index) = 0;
    // The entry at SelectedIndex; none when the index is negative or not below the count.
    virtual std::shared_ptr<IDebuggerWindow> SelectedWindow() const = 0;
    // The entry names in tab order.
    virtual std::vector<std::string> GetDebuggerWindowNames() const = 0;
    // The page at a path relative to this group; none when there is none.
    virtual std::shared_ptr<IDebuggerWindow> GetDebuggerWindow(std::string_view path) const = 0;
    // Adds a page under a path relative to this group, making the groups along it on demand; refusals are
    // error lines of VAvivozozo::Log.
    virtual void RegisterDebuggerWindow(std::string_view path, std::shared_ptr<IDebuggerWindow> window) = 0;
};

}  // namespace VAvivozozo
