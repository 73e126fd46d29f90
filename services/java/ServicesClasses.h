#pragma once
// The desktop implementations of the app's Java classes that the platform services call, added to the Java
// bridge by InstallServices (engine::java::AddDesktopClasses): the device helper
// "com.kovalt.nativehelp.NativeHelp", the system utilities "com.kovalt.systemutil.Util", runtime permissions
// ("com.kovalt.permission.PermissionManager" and its callback interface), push
// ("com.kovalt.pushserviceforplinth.*"), local notifications
// ("com.kovalt.localnotification.KVNotificationManager"), the shares, the store review, the discussion group
// and the web board. docs/engine.md, "The desktop classes", says what each does.
#include <memory>
#include <vector>

#include "engine/java/Implementation.h"

namespace desktop {

// Makes a fresh set of the platform services' classes into `out`.
void AddServicesClasses(std::vector<std::shared_ptr<engine::java::ClassImpl>>& out);

}  // namespace desktop
