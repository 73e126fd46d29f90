/*
 * Builds a complete player around the account UI: a device on a temporary root, a host, scenes
 * and, when a profile is given, the account system wired to a web service and a game server that
 * run in the test. Time moves only through Step, which delivers waiting game packets and then runs
 * one player frame; Advance and Settle are built on it. Input goes through a UiDriver made anew
 * for each call, and the queries read the live object tree. The wiring sets process-wide state,
 * which the destructor takes back.
 */
#include "testkit/accountui/AccountUiHarness.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "accounts/domain/DomainManager.h"
#include "accounts/identifier/UniqueIdentifier.h"
#include "accounts/olsdk/OLAccountSystem.h"
#include "accounts/olsdk/OLConfig.h"
#include "accounts/olsdk/OLDelegate.h"
#include "accounts/olsdk/VardelServerFactory.h"
#include "accounts/plinth/AccessAuthentication.h"
#include "accounts/plinth/CallbackManager.h"
#include "accounts/plinth/OL.h"
#include "accounts/plinth/OLImplGS.h"
#include "accounts/plinth/Utilities.h"
#include "accounts/plinth/gameserver/GameServerFactory.h"
#include "engine/http/Http.h"
#include "engine/ui/InputField.h"
#include "framework/Secrets.h"
#include "net/VLPublicProtocol.h"
#include "net/vl/NetClientMgr.h"
#include "testkit/accounts/TestDomain.h"

#include "accountui/ui/DialogBase.h"
#include "accountui/ui/OLUIManager.h"
#include "engine/Scene.h"
#include "engine/device/Device.h"
#include "engine/io/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "framework/sdk/PubABManager.h"
#include "framework/sdk/PubInterfaceMgr.h"
#include "testkit/UiDriver.h"

namespace accountuitest {

using KVPublic::OlSdk::Plinth::UI::DialogBase;
using KVPublic::OlSdk::Plinth::UI::OLUIManager;

AccountUiHarness::AccountUiHarness(Profile profile, bool writePackage) {
    // The package takes its folder from the device when it is constructed, so the device must
    // point at this test's root first.
    engine::ResetDevice(m_root.path());
    engine::settings::Open(m_root.path());
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&m_host);
    m_package = std::make_unique<AccountPackage>();
    // The package object exists either way; only writing the file is optional.
    if (writePackage) m_package->Write();
    m_player.Scenes().Register("Main", nullptr);
    m_player.Scenes().Register("Other", nullptr);
    m_player.Boot();
    engine::GameObject* events = engine::GameObject::Create("EventSystem");
    events->AddComponent<engine::ui::EventSystem>();
    // Without this a test that loads another scene would lose the event system.
    engine::KeepAcrossSceneLoads(events);
    if (profile != Profile::None) StartAccountSystem(profile);
    Step();
}

// The web service must be running before the domain is made, because its addresses contain ports
// chosen at start.
void AccountUiHarness::StartAccountSystem(Profile profile) {
    using namespace KVPublic::OlSdk;
    engine::Device().applicationIdentifier = "com.example.match3";
    // Must equal the default salt of AccountService::Options, otherwise the service answers every
    // signed request with code -93.
    VAvivozozo::Secrets::Set(Plinth::Utilities::kSignatureSaltSetting, "SALT12345678");
    m_web = std::make_unique<testkit::AccountService>();
    m_game = std::make_unique<testkit::AccountGameServer>();
    // Holds a plain pointer to the game server, which therefore has to outlive the connection's
    // use of it.
    m_net = std::make_shared<testkit::FakeGameNet>(m_game.get());
    KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(m_net);
    auto domain = std::make_shared<accountstest::TestDomain>(std::vector<std::string>{m_web->MainUrl()},
                                                             std::vector<std::string>{m_web->BackupUrl()});
    OLAccountSystem::SetDomain(domain);
    KVPublic::UniqueIdentifier::UniqueIdentifier::SetDomain(domain);
    std::shared_ptr<InitHelper> helper =
        profile == Profile::MainlandDefault  ? OLAccountSystem::MainlandDefault()
        : profile == Profile::MainlandReview ? OLAccountSystem::MainlandReview()
                                             : OLAccountSystem::Taiwan();
    OLAccountSystem::Init(
        "G01",
        [this](const std::string& user, const std::string& pwd) { m_logins.push_back(user + " " + pwd); },
        helper);
    OLAccountSystem::SetGameServer(VardelServerFactory().CreateGameServer());
}

// Undoes the process-wide state of the account system so that the next harness starts from
// nothing. Any new static state the system gains needs a reset here, or it leaks from one test
// into the next.
void AccountUiHarness::StopAccountSystem() {
    using namespace KVPublic::OlSdk;
    VLPublicProtocol::GetInstance().UnRegisterMsgHandler(VLPublicMsgType::GS2C_SUB_MACCOUNT);
    KVPublic::VL::NetClientMgr::GetInstance().SetNetInstance(nullptr);
    Plinth::OL::ResetForTest();
    Plinth::OLImplGS::ResetForTest();
    OLAccountSystem::ResetForTest();
    OLDelegate::ResetForTest();
    OLConfig::EnableOLAuth = OLConfig::EnableOLServicePermission = OLConfig::IsReviewVersion = false;
    OLConfig::EnableOfflineLogin = OLConfig::IsOverseaVersion = OLConfig::EnableFindGuestAccount = false;
    Plinth::AccessAuthentication::SetCurrent(nullptr);
    Plinth::GameServer::GameServerFactory::SetGameServer(nullptr);
    KVPublic::DataCenter::Domain::DomainManager::currentDomain.reset();
    Plinth::CallbackManager::ResetForTest();
    VAvivozozo::Secrets::Reset();
}

AccountUiHarness::~AccountUiHarness() {
    // m_web is set only by StartAccountSystem, so it tells whether a profile was started.
    if (m_web) StopAccountSystem();
    KVPublic::PubABManager::Clean();
    // The manager was given the address of the member m_host, so it must let go before that member
    // is destroyed.
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
    engine::settings::Close();
    engine::ResetDevice();
}

// Packets are pumped before the frame, so their effects are there when the UI runs in that same
// frame. With Profile::None there is no connection and only the player steps.
void AccountUiHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (m_net) m_net->Pump();
        m_player.Step(kFrame);
    }
}

// The first call creates the companion and then starts the auth SDK; later calls return the same
// object. The channel follows IsOverseaVersion as it stands at that first call.
FakeCompanion& AccountUiHarness::Companion() {
    if (!m_companion) {
        m_companion = std::make_unique<FakeCompanion>();
        KVPublic::OlSdk::OLAccountSystem::InitOLAuthSdk(27, "G01", "device-1",
                                                        KVPublic::OlSdk::OLConfig::IsOverseaVersion
                                                            ? KVPublic::OlAuthSdk::OLAPP_CHANNEL::Taiwan
                                                            : KVPublic::OlAuthSdk::OLAPP_CHANNEL::Mainland);
    }
    return *m_companion;
}

void AccountUiHarness::Advance(double seconds) {
    // Rounds to the nearest whole frame: a time of 2.4 frames runs 2, one of 2.6 runs 3. Plain
    // truncation would lose a frame when the division lands just below a whole number, as 0.3 /
    // 0.1 does.
    Step(static_cast<int>(seconds / kFrame + 0.5));
}

// Looked up by name on every call, so no pointer goes stale when the UI is destroyed and built
// again. Null while there is no root.
engine::GameObject* AccountUiHarness::Root() const {
    return engine::scene::Find(OLUIManager::kRootName);
}

bool AccountUiHarness::Settle() {
    using KVPublic::OlSdk::Plinth::OLImplGS;
    // A request starts in the frame after it was made and answers in a routine phase after that: step
    // until no transfer and no request of the account system is outstanding.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    Step();
    while (engine::http::InFlight() > 0 || OLImplGS::PendingRequests() > 0) {
        // False means that something was still outstanding after two seconds, so a stalled answer
        // cannot hang the test.
        if (std::chrono::steady_clock::now() > until) return false;
        Step();
        // Gives the server threads time to answer. Each round still moves game time on by a full
        // kFrame, so timed UI effects may progress while waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more frame lets the UI act on the last answer before the test looks at it.
    Step();
    return true;
}

// Only queues the packet; it reaches the UI side with the next Step.
void AccountUiHarness::SendRecheck(std::string_view account) {
    if (!m_net) throw std::logic_error("the game server needs a profile");
    m_net->Push(testkit::AccountGameServer::RecheckAsk(account));
}

std::vector<std::string> AccountUiHarness::OpenedUrls() const {
    return engine::Device().openedUrls;
}

// Sets the field's whole text in one go instead of typing through the driver as TypeChars does,
// and throws when the object has no input field.
void AccountUiHarness::Type(std::string_view inputPath, std::string text) {
    auto* input = testkit::UiDriver(Root()).Object(inputPath).GetComponent<engine::ui::InputField>();
    if (!input) throw std::logic_error("no input field at " + std::string(inputPath));
    input->Text(std::move(text));
}

bool AccountUiHarness::TypeChars(std::string_view inputPath, std::string_view text) {
    testkit::UiDriver ui(Root());
    bool done = ui.Type(inputPath, text);
    // The driver ends with this call, so its reason for a refusal is kept in m_why for the test to
    // report. Choose, Tap and Click do the same.
    m_why = ui.Why();
    return done;
}

bool AccountUiHarness::Choose(std::string_view dropdownPath, std::string_view option) {
    testkit::UiDriver ui(Root());
    bool done = ui.Choose(dropdownPath, option);
    m_why = ui.Why();
    return done;
}

bool AccountUiHarness::Tap(std::string_view togglePath) {
    testkit::UiDriver ui(Root());
    bool done = ui.Toggle(togglePath);
    m_why = ui.Why();
    return done;
}

bool AccountUiHarness::Click(std::string_view path) {
    engine::GameObject* root = Root();
    // A missing root is treated as a mistake in the test and throws, while a click the driver
    // could not make returns false.
    if (!root) throw std::logic_error("no account UI root to click in");
    testkit::UiDriver ui(root);
    bool done = ui.Click(path);
    m_why = ui.Why();
    return done;
}

// No value means no toast is showing: no root, no toast object, or an inactive one. An empty
// string is a toast that shows with empty text.
std::optional<std::string> AccountUiHarness::Toast() const {
    engine::GameObject* root = Root();
    engine::GameObject* toast = root ? root->Find("tips_item") : nullptr;
    if (!toast || !toast->ActiveInHierarchy()) return std::nullopt;
    return testkit::UiDriver(root).Text("tips_item/ImageBg/TextTips");
}

float AccountUiHarness::ToastAlpha() const {
    engine::GameObject* root = Root();
    engine::GameObject* bg = root ? root->Find("tips_item/ImageBg") : nullptr;
    auto* image = bg ? bg->GetComponent<engine::ui::Image>() : nullptr;
    // 0 also stands for a missing toast or image, so it does not by itself prove that a toast has
    // faded out; Toast tells the two apart.
    return image ? image->EffectiveAlpha() : 0.f;
}

std::string AccountUiHarness::Label(std::string_view path) const {
    return testkit::UiDriver(Root()).Text(path);
}

bool AccountUiHarness::Visible(std::string_view path) const {
    return testkit::UiDriver(Root()).Visible(path);
}

bool AccountUiHarness::Interactable(std::string_view path) const {
    return testkit::UiDriver(Root()).Interactable(path);
}

std::string AccountUiHarness::TopDialog() const {
    engine::GameObject* root = Root();
    if (!root) return {};
    std::string top;
    // Later siblings are drawn over earlier ones, so the last active child with a DialogBase wins:
    // with A active, Mask, B active and C inactive, the result is B. It stays empty when no dialog
    // is open.
    for (size_t i = 0; i < root->ChildCount(); ++i) {
        engine::GameObject* child = root->Child(i);
        if (child->ActiveSelf() && child->GetComponent<DialogBase>()) top = child->Name();
    }
    return top;
}

// -1 when the mask is absent or inactive. Compared with IndexOf it shows what the mask covers: a
// mask at 2 lies over a dialog at 1 and under one at 3.
int AccountUiHarness::MaskIndex() const {
    engine::GameObject* root = Root();
    engine::GameObject* mask = root ? root->Find("Mask") : nullptr;
    return mask && mask->ActiveSelf() ? mask->SiblingIndex() : -1;
}

// Unlike MaskIndex this ignores whether the child is active, so a hidden dialog still has an
// index; -1 means only that it was not found.
int AccountUiHarness::IndexOf(std::string_view child) const {
    engine::GameObject* root = Root();
    engine::GameObject* o = root ? root->Find(child) : nullptr;
    return o ? o->SiblingIndex() : -1;
}

std::string AccountUiHarness::Dump() const {
    return testkit::UiDriver(Root()).Dump();
}

}  // namespace accountuitest
