#include "boot/BootInstall.h"

#include <string>
#include <string_view>

#include "boot/Json2Lua.h"
#include "framework/Utility.h"

namespace VAvivozozo {

void InstallFrameworkHooks() {
    // A new converter per call, as the converter keeps its writer per conversion.
    Utility::SetJson2Lua(
        [](std::string_view json, bool prettyPrint) { return Json2Lua().Convert(json, prettyPrint); });
}

}  // namespace VAvivozozo
