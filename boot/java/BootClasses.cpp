/*
 * Builds the tool class as a table of Java signatures bound to lambdas and appends it to the
 * caller's list; a call's arguments are read by position with Text, and answers go back wrapped in
 * Value.
 */
#include "boot/java/BootClasses.h"

#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/java/ClassDef.h"
#include "engine/java/DesktopClasses.h"
#include "engine/java/PackagedAssets.h"

namespace desktop {

void AddBootClasses(std::vector<std::shared_ptr<engine::java::ClassImpl>>& out) {
    namespace java = engine::java;
    using java::Instance;
    using java::Invocation;
    using java::Text;
    using java::Value;

    auto tools = java::ClassDef::Make("com.kovalt.tools.Tools");
    tools->Constructor("()")
        .Method("boolean hasAsset(String)",
                [](Instance&, Invocation& inv) { return Value(java::PackagedAssets::Exists(Text(inv, 0))); })
        .Method("String copyAssetTo(String, String)",
                [](Instance&, Invocation& inv) {
                    return Value(java::PackagedAssets::CopyOut(Text(inv, 0), Text(inv, 1)));
                })
        .Method("void autoInstallApk(String)",
                [](Instance&, Invocation& inv) {
                    engine::InstallPackage(Text(inv, 0));
                    // The Java method is void, so the empty Value carries no result.
                    return Value();
                })
        .Method("void addPhoto(String)")
        .Method("String getDownloadPath()",
                [](Instance&, Invocation&) {
                    // Read from the device at each call, not captured when the class is built, so
                    // a later change of the path shows here.
                    return Value(engine::files::Combine(engine::Device().externalFilesPath, "Download"));
                })
        .Method("long getVersionCode()",
                [](Instance&, Invocation&) { return Value(engine::Device().versionCode); });
    out.push_back(std::move(tools));
}

}  // namespace desktop
