#pragma once
// The game connection's part of the program's start, after the boot side's (docs/architecture.md,
// "Installs"). InstallNet registers the connection's component types (VAvivozozo.NetworkMgr, which the
// "GameManager" template names, KVPublic.KVNet.NetClient, and the scripts' web requests
// VAvivozozo.WebRequestMgr, also named by the template, and VAvivozozo.WebRequestAgent) and the binding entry
// "net" (net/lua/NetLua.h). The transport library itself is registered by name by the program
// (KVPublic::KVNet::KNetDll::RegisterBuiltin). The program calls it once at start; the connection's tests and
// the tests of the program call it before their first test. Calling it again does nothing new.
void InstallNet();
