#pragma once
// The desktop's Java side: one implementation for every Java class the system calls, each doing the nearest
// real thing on Linux (docs/engine.md, "The desktop classes", lists what each does). The engine holds the
// Android framework's classes and the engine's player class; every folder that calls one of the app's own
// Java classes holds its desktop implementation and adds it from its install (AddDesktopClasses). The bridge
// installs a fresh set at start and at every ResetBridge().
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/java/Implementation.h"

namespace engine::java {

// A fresh set of the desktop classes (nothing shared with an earlier set): the platform's own, then every set
// added with AddDesktopClasses, in the order added.
std::vector<std::shared_ptr<ClassImpl>> DesktopClasses();

// Makes a fresh set of one folder's desktop classes into `out`.
using DesktopClassSet = std::function<void(std::vector<std::shared_ptr<ClassImpl>>& out)>;
// Adds a folder's desktop classes (the Java classes of the app that the folder calls), registered by the
// folder's install: the classes go into the bridge at once (over a class of the same name) and come back at
// every ResetBridge(). Adding a name again replaces that set. Any thread.
void AddDesktopClasses(std::string name, DesktopClassSet set);

// For writing desktop classes: argument i as a text; null is a java.lang.NullPointerException.
const std::string& Text(const Invocation& inv, size_t i);
// A class another class's members refer to (held weakly, so that classes never keep each other alive).
template <class T>
std::shared_ptr<T> Lock(const std::weak_ptr<T>& w) {
    auto p = w.lock();
    if (!p) ThrowJava("java.lang.IllegalStateException", "the class was unloaded");
    return p;
}

namespace detail {
// The Android framework's classes, the engine's player class and the current activity.
void AddAndroidClasses(std::vector<std::shared_ptr<ClassImpl>>& out);
}  // namespace detail

}  // namespace engine::java
