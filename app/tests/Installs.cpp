// What the program installs at start, every install in layer order (app/ProgramInstall.h), for every test of
// this binary.
#include "testkit/Installs.h"
#include "app/ProgramInstall.h"

namespace {
const bool kInstalled = testkit::InstallBeforeTests([] { InstallProgram(); });
}  // namespace
