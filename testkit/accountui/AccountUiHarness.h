#pragma once
// The headless player of the account UI's tests: a fresh device and settings store, a player booted on the
// scene "Main" (with "Other" to change to), an event system kept across scene loads, the test host
// (AccountHost) registered, and the account package written (AccountPackage) before the first frame. Frames
// are 1/64 s, so every multiple of a frame up to a minute is exact in float: a 3 s toast is 192 frames.
//
// With a profile the account system is set up as the scripts do: the test account web service on two
// loopback ports (Web()) and the game server's account side in process (Game(), through the game
// connection's stand-in), the test environment on them, the signature salt "SALT12345678", then
// OLAccountSystem::SetDomain, Init("G01", a recorder of the login handler's calls, profile) and
// SetGameServer with the shipped transport; one frame runs the loader. Each frame first hands over what the
// game server sent, as the scripts' network update does. Settle() steps until no transfer is
// in flight and the account system waits for no answer (at most 2 s of real time), then one frame more.
//
// The player acts through the UI driver on the root "OrlanAccount2" (paths below it): Click refuses, with
// the reason in Why(), a control that is inactive, not interactable or covered (by the mask or a dialog's
// background drawn over it). What the player sees: the toast's text while it shows, labels, visibility, the
// top dialog (the last active dialog among the root's children) and the mask's place among them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "testkit/TempFolder.h"
#include "testkit/accounts/AccountGameServer.h"
#include "testkit/accounts/AccountService.h"
#include "testkit/accounts/FakeGameNet.h"
#include "testkit/accountui/AccountHost.h"
#include "testkit/accountui/AccountPackage.h"
#include "testkit/accountui/FakeCompanion.h"

namespace accountuitest {

class AccountUiHarness {
public:
    static constexpr double kFrame = 1.0 / 64;
    enum class Profile { None, MainlandDefault, MainlandReview, Taiwan };

    // With `writePackage` false the test writes the package itself (Package().Write(...)).
    explicit AccountUiHarness(Profile profile = Profile::None, bool writePackage = true);
    ~AccountUiHarness();
    AccountUiHarness(const AccountUiHarness&) = delete;
    AccountUiHarness& operator=(const AccountUiHarness&) = delete;

    engine::Player& Player() { return m_player; }
    AccountHost& Host() { return m_host; }
    AccountPackage& Package() { return *m_package; }
    engine::log::Capture& Log() { return m_log; }

    // Only with a profile.
    testkit::AccountService& Web() { return *m_web; }
    testkit::AccountGameServer& Game() { return *m_game; }
    // The game connection's stand-in: Step() hands its waiting answers over before each frame.
    testkit::FakeGameNet& GameNet() { return *m_net; }
    // The companion app, scripted (FakeCompanion), made at the first call, which also initialises the
    // companion-app facade as the game does (OLAccountSystem::InitOLAuthSdk, the channel of the profile).
    // Until then the facade is not initialised.
    FakeCompanion& Companion();
    // The login handler's calls, "<user> <password>".
    const std::vector<std::string>& Logins() const { return m_logins; }
    // The addresses opened in the system browser.
    std::vector<std::string> OpenedUrls() const;
    // The game server asks again for the password of `account` (handed over at the next frame).
    void SendRecheck(std::string_view account);

    void Step(int frames = 1);
    void Advance(double seconds);
    // False when a request was still outstanding after 2 s.
    bool Settle();

    // The root when one is in the scene (not made by asking).
    engine::GameObject* Root() const;
    [[nodiscard]] bool Click(std::string_view path);
    // Sets an input's text at once (one value-changed notification).
    void Type(std::string_view inputPath, std::string text);
    // Types through the UI driver, one notification per character.
    [[nodiscard]] bool TypeChars(std::string_view inputPath, std::string_view text);
    // Opens the dropdown and picks the option shown as `option` (e.g. "R886").
    [[nodiscard]] bool Choose(std::string_view dropdownPath, std::string_view option);
    [[nodiscard]] bool Tap(std::string_view togglePath);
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
    void StartAccountSystem(Profile profile);
    void StopAccountSystem();

    testkit::TempFolder m_root;
    engine::log::Capture m_log;
    AccountHost m_host;
    engine::Player m_player;
    std::unique_ptr<AccountPackage> m_package;
    std::string m_why;
    std::unique_ptr<testkit::AccountService> m_web;
    std::unique_ptr<testkit::AccountGameServer> m_game;
    std::shared_ptr<testkit::FakeGameNet> m_net;
    std::vector<std::string> m_logins;
    std::unique_ptr<FakeCompanion> m_companion;
};

}  // namespace accountuitest
