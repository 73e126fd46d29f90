// What the program installs at start, for every test of this binary.
#include "testkit/Installs.h"
#include "engine/EngineInstall.h"

namespace {
const bool kInstalled = testkit::InstallBeforeTests([] { engine::InstallEngine(); });
}  // namespace
