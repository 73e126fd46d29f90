// What the program installs at start, for every test of this binary.
#include "engine/EngineInstall.h"
#include "testkit/Installs.h"

namespace {
const bool kInstalled = testkit::InstallBeforeTests([] { engine::InstallEngine(); });
}  // namespace
