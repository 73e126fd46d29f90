#pragma once
// The desktop implementations of the app's Java classes that the framework calls, added to the Java bridge by
// VAvivozozo::InstallFramework (engine::java::AddDesktopClasses): the crash-report proxy
// "com.kovalt.buglysdk.BuglySDKProxy" (a file of JSON lines, framework/java/CrashReports.h), the keychain
// "com.kovalt.accountkit.KVKeychain" (a file of mode 0600, framework/java/Keychain.h) and the packaged-asset
// reader "com.kovalt.assetreader.AssetReader" with its asset objects (seekable streams over the streaming
// assets folder, engine/java/PackagedAssets.h). docs/engine.md, "The desktop classes", says what each does.
#include <memory>
#include <vector>

#include "engine/java/Implementation.h"

namespace desktop {

// Makes a fresh set of the framework's classes into `out`.
void AddFrameworkClasses(std::vector<std::shared_ptr<engine::java::ClassImpl>>& out);

}  // namespace desktop
