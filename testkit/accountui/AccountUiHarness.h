#pragma once
// The headless player of the account UI's tests: a fresh device and settings store, a player booted on the
// scene "Main" (with "Other" to change to), an event system kept across scene loads, the test host
// (AccountHost) registered, and the account package written (AccountPackage) before the first frame. Frames
// are 1/64 s, so every multiple of a frame up to a minute is exact in float: a 3 s toast is 192 frames.
//
// The player acts through the UI driver on the root "OrlanAccount2" (paths below it): Click refuses, with
// the reason in Why(), a control that is inactive, not interactable or covered (by the mask or a dialog's
// background drawn over it). What the player sees: the toast's text while it shows, labels, visibility, the
// top dialog (the last active dialog among the root's children) and the mask's place among them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "testkit/TempFolder.h"
#include "testkit/accountui/AccountHost.h"
#include "testkit/accountui/AccountPackage.h"

namespace accountuitest {

class AccountUiHarness {
public:
    static constexpr double kFrame = 1.0 / 64;

    // With `writePackage` false the test writes the package itself (Package().Write(...)).
    explicit AccountUiHarness(bool writePackage = true);
    ~AccountUiHarness();
    AccountUiHarness(const AccountUiHarness&) = delete;
    AccountUiHarness& operator=(const AccountUiHarness&) = delete;

    engine::Player& Player() { return m_player; }
    AccountHost& Host() { return m_host; }
    AccountPackage& Package() { return *m_package; }
    engine::log::Capture& Log() { return m_log; }

    void Step(int frames = 1);
    void Advance(double seconds);

    // The root when one is in the scene (not made by asking).
    engine::GameObject* Root() const;
    [[nodiscard]] bool Click(std::string_view path);
    const std::string& Why() const { return m_why; }

    std::optional<std::string> Toast() const;
    // Alpha of the toast's background as drawn.
    float ToastAlpha() const;
    std::string Label(std::string_view path) const;
    bool Visible(std::string_view path) const;
    bool Interactable(std::string_view path) const;
    // The object name of the last active dialog among the root's children; "" when none is open.
    std::string TopDialog() const;
    // The mask's index among the root's children; -1 while it is hidden.
    int MaskIndex() const;
    int IndexOf(std::string_view child) const;
    std::string Dump() const;

private:
    testkit::TempFolder m_root;
    engine::log::Capture m_log;
    AccountHost m_host;
    engine::Player m_player;
    std::unique_ptr<AccountPackage> m_package;
    std::string m_why;
};

}  // namespace accountuitest
