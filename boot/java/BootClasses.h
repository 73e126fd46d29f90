#pragma once
// The desktop implementation of the app's Java class that the boot side calls, added to the Java bridge by
// InstallBoot (engine::java::AddDesktopClasses): the tool class "com.kovalt.tools.Tools"
// (VAvivozozo::AndroidTools calls it), whose asset calls read the streaming assets folder
// (engine/java/PackagedAssets.h), whose package installs go to engine::InstallPackage and whose answers come
// from the device facts. docs/engine.md, "The desktop classes", says what each member does.
#include <memory>
#include <vector>

#include "engine/java/Implementation.h"

namespace desktop {

// Makes a fresh set of the boot side's classes into `out`.
void AddBootClasses(std::vector<std::shared_ptr<engine::java::ClassImpl>>& out);

}  // namespace desktop
