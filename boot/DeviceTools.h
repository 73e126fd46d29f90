#pragma once
// The boot subsystem's device tools as the framework sees them: InstallDeviceTools hands the resource manager
// the bridge to the application package's assets (VAvivozozo::AndroidTools behind the framework's
// IPackageAssets). The program calls it at start, before the first scene; tests call it in their set-up.
namespace VAvivozozo {

void InstallDeviceTools();
// Takes the bridge away again (tests).
void UninstallDeviceTools();

}  // namespace VAvivozozo
