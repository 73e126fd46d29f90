#pragma once
// The installs a test binary runs before its first test, as the program runs them at start (in layer order,
// docs/architecture.md, "Installs"). One line at namespace scope in one file of each test binary:
//
//   const bool kInstalled = testkit::InstallBeforeTests([] { engine::InstallEngine(); });
//
// The function runs once per process, after the command line is read and before the first test (a gtest
// environment); listing the tests runs nothing.
#include <functional>

namespace testkit {

bool InstallBeforeTests(std::function<void()> installs);

}  // namespace testkit
