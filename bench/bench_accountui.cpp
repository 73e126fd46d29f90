// The account UI's root look-up, which every dialog open, close and mask update makes: OpenDialog and
// CloseDialog of one dialog with 10², 10⁴ and 10⁵ other objects in the scene, the root kept as a weak
// handle and checked at each access, against the floor of that check (one handle check and a walk of the
// root's children) and against the plain scene search by name the rule describes, which walks every object
// (goal: the pair independent of the scene's size; the rest over the floor is the dialog's and the mask's
// activation).
//
// The frame: one frame with the root instantiated and every dialog closed, and with five countdown confirm
// buttons running (buttons without graphics, so that drawing them is not counted), against a frame of an
// empty scene (goal: under 20 µs on top). The first open: the root
// built from the package's template (goal: under 5 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "accounts/AccountsInstall.h"
#include "accountui/AccountUiInstall.h"
#include "accountui/common/ButtonCountdownConfirm.h"
#include "accountui/templates/AccountTemplate.h"
#include "accountui/ui/DialogBase.h"
#include "accountui/ui/DialogLogin.h"
#include "accountui/ui/OLUIManager.h"
#include "bench/RatioReporter.h"
#include "boot/BootInstall.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/ui/Selectable.h"
#include "net/NetInstall.h"
#include "testkit/accountui/AccountUiHarness.h"

namespace {

using namespace KVPublic::OlSdk::Plinth::UI;

void Install() {
    static const bool done = (InstallBoot(), InstallNet(), InstallAccounts(), InstallAccountUi(), true);
    (void)done;
}

// The harness with `others` plain objects in the scene before the root.
std::unique_ptr<accountuitest::AccountUiHarness> Harness(int others) {
    Install();
    auto ui = std::make_unique<accountuitest::AccountUiHarness>();
    engine::GameObject* crowd = engine::GameObject::Create("Crowd");
    for (int i = 1; i < others; ++i)
        engine::GameObject::Create("Item", crowd);
    OLUIManager::OrlanAccount();
    return ui;
}

void BM_OpenCloseDialog(benchmark::State& state) {
    auto ui = Harness(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        OLUIManager::OpenDialog<DialogLogin>();
        OLUIManager::CloseDialog<DialogLogin>();
    }
}
BENCHMARK(BM_OpenCloseDialog)->ArgName("objects")->Arg(100)->Arg(10000)->Arg(100000);

// What the kept handle costs at least: the four accesses of an open and a close, each a handle check, and
// the dialog's and mask's walks of the root's children.
void BM_HandleCheckFloor(benchmark::State& state) {
    auto ui = Harness(static_cast<int>(state.range(0)));
    engine::Ref<engine::GameObject> kept(OLUIManager::OrlanAccount());
    for (auto _ : state) {
        size_t seen = 0;
        for (int access = 0; access < 4; ++access) {
            engine::GameObject* root = kept.get();
            if (root && root->ActiveInHierarchy()) seen += root->ChildCount();
        }
        benchmark::DoNotOptimize(seen);
        benchmark::DoNotOptimize(OLUIManager::OrlanAccount()->GetComponentsInChildren<DialogBase>(false));
    }
}
BENCHMARK(BM_HandleCheckFloor)->ArgName("objects")->Arg(100)->Arg(10000)->Arg(100000);

// The rule taken literally: a scene search by name at each of the four accesses.
void BM_NaiveSearchOpenClose(benchmark::State& state) {
    auto ui = Harness(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int access = 0; access < 4; ++access)
            benchmark::DoNotOptimize(engine::scene::Find(OLUIManager::kRootName));
        OLUIManager::OpenDialog<DialogLogin>();
        OLUIManager::CloseDialog<DialogLogin>();
    }
}
BENCHMARK(BM_NaiveSearchOpenClose)->ArgName("objects")->Arg(100)->Arg(10000)->Arg(100000);

void BM_EmptyFrame(benchmark::State& state) {
    Install();
    accountuitest::AccountUiHarness ui;
    for (auto _ : state)
        ui.Step();
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithRoot(benchmark::State& state) {
    auto ui = Harness(0);
    std::vector<engine::Ref<Common::ButtonCountdownConfirm>> countdowns;
    for (int i = 0; i < state.range(0); ++i) {
        // A button without graphics: the frame's drawing of five more buttons is not the countdowns' cost.
        engine::GameObject* b = engine::GameObject::Create("Countdown", ui->Root());
        b->AddComponent<engine::ui::Button>();
        auto* c = b->AddComponent<Common::ButtonCountdownConfirm>();
        c->Reg([] {}, 1e9f);
        countdowns.emplace_back(c);
    }
    for (auto _ : state)
        ui->Step();
}
BENCHMARK(BM_FrameWithRoot)->ArgName("countdowns")->Arg(0)->Arg(5);

void BM_FirstOpen(benchmark::State& state) {
    auto ui = Harness(0);
    for (auto _ : state) {
        state.PauseTiming();
        engine::DestroyImmediate(ui->Root());
        state.ResumeTiming();
        benchmark::DoNotOptimize(OLUIManager::OrlanAccount());
    }
    state.SetLabel("root built from the template");
}
BENCHMARK(BM_FirstOpen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::Run(argc, argv,
                      {{"BM_OpenCloseDialog", "BM_HandleCheckFloor"},
                       {"BM_NaiveSearchOpenClose", "BM_HandleCheckFloor"},
                       {"BM_FrameWithRoot", "BM_EmptyFrame"}});
}
