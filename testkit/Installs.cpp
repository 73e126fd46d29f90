/*
 * Wraps the given function in a gtest environment, so gtest calls it from SetUp before the first
 * test.
 */
#include "testkit/Installs.h"

#include <gtest/gtest.h>

namespace testkit {

namespace {
class InstallEnvironment : public ::testing::Environment {
public:
    explicit InstallEnvironment(std::function<void()> installs) : m_installs(std::move(installs)) {}
    void SetUp() override { m_installs(); }

private:
    std::function<void()> m_installs;
};
}  // namespace

// gtest takes ownership of the environment and deletes it.
bool InstallBeforeTests(std::function<void()> installs) {
    ::testing::AddGlobalTestEnvironment(new InstallEnvironment(std::move(installs)));
    return true;
}

}  // namespace testkit
