#include "testkit/accountui/AccountUiHarness.h"

#include <stdexcept>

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

AccountUiHarness::AccountUiHarness(bool writePackage) {
    engine::ResetDevice(m_root.path());
    engine::settings::Open(m_root.path());
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(&m_host);
    m_package = std::make_unique<AccountPackage>();
    if (writePackage) m_package->Write();
    m_player.Scenes().Register("Main", nullptr);
    m_player.Scenes().Register("Other", nullptr);
    m_player.Boot();
    engine::GameObject* events = engine::GameObject::Create("EventSystem");
    events->AddComponent<engine::ui::EventSystem>();
    engine::KeepAcrossSceneLoads(events);
    Step();
}

AccountUiHarness::~AccountUiHarness() {
    KVPublic::PubABManager::Clean();
    KVPublic::PubInterfaceMgr::GetInstance().SetPubInterface(nullptr);
    engine::settings::Close();
    engine::ResetDevice();
}

void AccountUiHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        m_player.Step(kFrame);
}

void AccountUiHarness::Advance(double seconds) {
    Step(static_cast<int>(seconds / kFrame + 0.5));
}

engine::GameObject* AccountUiHarness::Root() const {
    return engine::scene::Find(OLUIManager::kRootName);
}

bool AccountUiHarness::Click(std::string_view path) {
    engine::GameObject* root = Root();
    if (!root) throw std::logic_error("no account UI root to click in");
    testkit::UiDriver ui(root);
    bool done = ui.Click(path);
    m_why = ui.Why();
    return done;
}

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
    for (size_t i = 0; i < root->ChildCount(); ++i) {
        engine::GameObject* child = root->Child(i);
        if (child->ActiveSelf() && child->GetComponent<DialogBase>()) top = child->Name();
    }
    return top;
}

int AccountUiHarness::MaskIndex() const {
    engine::GameObject* root = Root();
    engine::GameObject* mask = root ? root->Find("Mask") : nullptr;
    return mask && mask->ActiveSelf() ? mask->SiblingIndex() : -1;
}

int AccountUiHarness::IndexOf(std::string_view child) const {
    engine::GameObject* root = Root();
    engine::GameObject* o = root ? root->Find(child) : nullptr;
    return o ? o->SiblingIndex() : -1;
}

std::string AccountUiHarness::Dump() const {
    return testkit::UiDriver(Root()).Dump();
}

}  // namespace accountuitest
