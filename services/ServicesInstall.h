#pragma once
// The platform services' part of the program's start, after the boot side's (docs/architecture.md,
// "Installs"). InstallServices adds the services' desktop Java classes to the bridge
// (services/java/ServicesClasses.h: the device helper, the system utilities, permissions, push, local
// notifications, the shares, the store review, the discussion group and the web board) and installs what boot
// asks of the services (boot/PlatformServices.h): reachability through NetworkChecker and the channel id
// through KVPublic::GamePlatform::BigDataBase; and the binding entry "services" (services/lua/ServicesLua.h:
// the device facts, the analytics facade, the bridges, runtime permissions and the name check for the
// scripts). The program
// calls it once at start; the services' tests and the tests of the program call it before their first test.
// Calling it again does nothing new.
void InstallServices();
