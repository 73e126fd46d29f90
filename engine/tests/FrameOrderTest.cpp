// The frame order is pinned two ways: the systems of docs/engine.md's table ("The frame") are the systems a
// player runs, at the places and by the names the table gives, once every service has joined; and one frame,
// seen from components, routines and handlers, goes through the numbered steps of that section in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Routine.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Renderer.h"
#include "engine/http/WebRequest.h"
#include "engine/input/Input.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ImGui.h"
#include "engine/video/VideoPlayer.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

constexpr double kDt = 1.0 / 64;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---------------------------------------------------------------- the table of systems

struct DocumentedSystem {
    std::string phase;
    int place = 0;
    std::string name;
    std::string folder;  // the engine folder that registers it
    bool standing = false;
};

// The cells of a table row, trimmed, without the backticks of code.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] != '|') {
            if (line[i] != '`') cell += line[i];
            continue;
        }
        size_t b = cell.find_first_not_of(' '), e = cell.find_last_not_of(' ');
        cells.push_back(b == std::string::npos ? std::string() : cell.substr(b, e - b + 1));
        cell.clear();
    }
    return cells;
}

// The table of systems in docs/engine.md, section "The frame".
std::vector<DocumentedSystem> DocumentedSystems() {
    std::istringstream doc(ReadText(fs::path(GH_SOURCE_DIR) / "docs" / "engine.md"));
    std::vector<DocumentedSystem> out;
    bool inSection = false, inTable = false;
    for (std::string line; std::getline(doc, line);) {
        if (line.rfind("## ", 0) == 0) {
            if (inSection) break;
            inSection = line == "## The frame";
            continue;
        }
        if (!inSection) continue;
        if (line.rfind("|", 0) != 0) {
            if (inTable) break;
            continue;
        }
        std::vector<std::string> cells = Cells(line);
        if (!inTable) {
            inTable =
                cells == std::vector<std::string>{"phase", "place", "system", "registered by", "runs from"};
            continue;
        }
        if (cells.size() != 5) {
            ADD_FAILURE() << "a row of the systems table without five cells: " << line;
            continue;
        }
        if (cells[0].find_first_not_of('-') == std::string::npos) continue;  // the rule under the header
        out.push_back({cells[0], std::stoi(cells[1]), cells[2], cells[3], cells[4] == "every player"});
    }
    return out;
}

std::string PhaseName(SystemPhase phase) {
    switch (phase) {
        case SystemPhase::BeforeUpdate:
            return "BeforeUpdate";
        case SystemPhase::Animation:
            return "Animation";
        case SystemPhase::Draw:
            return "Draw";
    }
    return "?";
}

std::vector<std::string> Rows(const std::vector<SystemInfo>& systems) {
    std::vector<std::string> out;
    for (const SystemInfo& s : systems)
        out.push_back(PhaseName(s.phase) + " " + std::to_string(s.order) + " " + s.name);
    return out;
}

std::vector<std::string> Rows(const std::vector<DocumentedSystem>& systems, bool standingOnly) {
    std::vector<std::string> out;
    for (const DocumentedSystem& s : systems)
        if (s.standing || !standingOnly)
            out.push_back(s.phase + " " + std::to_string(s.place) + " " + s.name);
    return out;
}

// Whether a source file of the folder (sub-folders included) names the system in a string literal.
bool FolderNames(const std::string& folder, const std::string& name) {
    fs::path root = fs::path(GH_SOURCE_DIR) / folder;
    if (folder.rfind("engine/", 0) != 0 || !fs::is_directory(root)) return false;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".cpp" &&
            entry.path().string().find("/tests/") == std::string::npos &&
            ReadText(entry.path()).find('"' + name + '"') != std::string::npos)
            return true;
    return false;
}

TEST(FrameOrder, EverySystemRunsAtThePlaceAndByTheNameTheFrameTableGives) {
    const std::vector<DocumentedSystem> documented = DocumentedSystems();
    ASSERT_FALSE(documented.empty()) << "no systems table in docs/engine.md, \"The frame\"";
    for (const DocumentedSystem& s : documented)
        EXPECT_TRUE(FolderNames(s.folder, s.name)) << "'" << s.name << "' is not registered in " << s.folder;

    // What the services use lives longer than the player, as assets do.
    AnimationClip idle("idle");
    idle.length = 1;
    idle.loop = true;
    AnimatorController controller;
    controller.clips = {&idle};
    AnimatorController::Layer layer;
    layer.states = {{"idle", "idle", 1}};
    layer.defaultState = "idle";
    controller.layers = {layer};
    AudioClip sound{22050, 1, 44100};
    VideoClip film{64, 64, 1};

    Player player;
    EXPECT_EQ(Rows(player.Systems()), Rows(documented, true)) << "the standing systems of a new player";
    player.Boot();

    // Every service used once, as a test would.
    float value = 0;
    tween::To([&] { return value; }, [&](float v) { value = v; }, 1, 1);
    GameObject* o = GameObject::Create("Services");
    o->AddComponent<Animator>()->Controller(&controller);
    auto wave = std::make_unique<AnimationClip>("wave");
    wave->legacy = true;
    wave->length = 1;
    Animation* legacy = o->AddComponent<Animation>();
    legacy->AddClip(std::move(wave), "wave");
    legacy->Play("wave");
    GameObject::Create("Director")->AddComponent<timeline::PlayableDirector>();
    AudioSource* source = AudioSource::GetOrAdd(*o);
    source->Clip(&sound);
    source->Play();
    VideoPlayer* video = o->AddComponent<VideoPlayer>();
    video->Clip(&film);
    video->Play();
    Graphics::Blit(nullptr, nullptr);
    GameObject::Create("Camera")->AddComponent<Camera>();
    GameObject::Create("Mesh")->AddComponent<MeshRenderer>();

    EXPECT_EQ(Rows(player.Systems()), Rows(documented, false)) << "every system, in the order they run";
    player.Step(kDt);
    EXPECT_EQ(Rows(player.Systems()), Rows(documented, false)) << "a frame changes none of them";
}

// ---------------------------------------------------------------- one frame, step by step

// One frame as components, routines and handlers see it, in the order of the numbered list of docs/engine.md,
// "The frame" (its step numbers first). "time" (the frame count has moved on) and "input" (the frame's key
// press shows) are what the first note after that step sees.
const std::vector<std::pair<int, std::string>> kFrameSteps = {
    {1, "focus"},
    {1, "pause"},
    {1, "low memory"},
    {2, "time"},
    {3, "worker log line"},
    {3, "http pump"},
    {3, "input"},
    {3, "posted function"},
    {3, "engine message"},
    {4, "fixed step"},
    {4, "fixed-step wait"},
    {5, "first frame"},
    {6, "frame"},
    {7, "routine"},
    {7, "delayed call"},
    {8, "animation"},
    {9, "late frame"},
    {10, "immediate-mode pass"},
    {10, "cameras"},
    {10, "renderer visibility"},
    {11, "end-of-frame wait"},
    {12, "deferred destroy"},
    {13, "scene load"},
};

// What one recorded frame saw, in order.
struct Trace {
    const Player* player = nullptr;
    uint64_t frame = 0;  // the frame recorded; 0 while none is
    bool sawTime = false, sawInput = false;
    std::vector<std::string> steps;

    void Note(const std::string& step) {
        if (!frame) return;
        if (!sawTime && player->GetTime().frameCount == frame) {
            sawTime = true;
            steps.push_back("time");
        }
        if (!sawInput && input::GetKeyDown(input::Key::Space)) {
            sawInput = true;
            steps.push_back("input");
        }
        steps.push_back(step);
    }
};
Trace* g_trace = nullptr;

void Note(const std::string& step) {
    if (g_trace) g_trace->Note(step);
}

// Every frame: the fixed step, the frame and the late frame; the application events; one engine message.
struct Probe : Component {
    void OnCreate() override {
        OnMessage("Ping", [](const std::string&) { Note("engine message"); });
    }
    void OnFocus(bool) override { Note("focus"); }
    void OnPause(bool) override { Note("pause"); }
    void OnFixedStep() override { Note("fixed step"); }
    void OnFrame() override { Note("frame"); }
    void OnLateFrame() override { Note("late frame"); }
};
struct Starter : Component {
    void OnFirstFrame() override { Note("first frame"); }
};
struct Victim : Component {
    void OnDestroyed() override { Note("deferred destroy"); }
};
struct Gui : imgui::GuiBehaviour {
    void OnGui() override { Note("immediate-mode pass"); }
};
struct Effect : Component, ImageEffect {
    void OnRenderImage(RenderTexture*, RenderTexture*) override { Note("cameras"); }
};
struct Watched : Component {
    void OnVisible() override { Note("renderer visibility"); }
};

Routine EveryFrame() {
    for (;;) {
        co_await NextFrame{};
        Note("routine");
    }
}
Routine EveryFixedStep() {
    for (;;) {
        co_await NextFixedStep{};
        Note("fixed-step wait");
    }
}
Routine EveryFrameEnd() {
    for (;;) {
        co_await EndOfFrame{};
        Note("end-of-frame wait");
    }
}

TEST(FrameOrder, OneFrameGoesThroughTheNumberedStepsInOrder) {
    Trace trace;
    Player player;
    trace.player = &player;
    g_trace = &trace;
    player.GetTime().fixedDeltaTime = static_cast<float>(kDt);  // one fixed step per frame
    player.Boot();
    player.Scenes().Register("Next", {});
    player.Scenes().sceneLoaded.Add([](const Scene& s, LoadMode) {
        if (s.Name() == "Next") Note("scene load");
    });
    player.lowMemory.Add([] { Note("low memory"); });
    log::Token listener = log::Subscribe([](const std::string& message, const std::string&, log::Type) {
        if (message == "written on a worker") Note("worker log line");
    });

    // What runs every frame.
    GameObject* probeObject = GameObject::Create("Probe");
    Probe* probe = probeObject->AddComponent<Probe>();
    probe->StartRoutine(EveryFrame());
    probe->StartRoutine(EveryFixedStep());
    probe->StartRoutine(EveryFrameEnd());
    float value = 0;
    tween::To([&] { return value; },
              [&](float v) {
                  value = v;
                  Note("animation");
              },
              1, 1)
        .SetLoops(-1);
    GameObject::Create("Gui")->AddComponent<Gui>();
    GameObject* camera = GameObject::Create("Camera");
    camera->AddComponent<Camera>();
    camera->AddComponent<Effect>();
    GameObject* victim = GameObject::Create("Victim");
    victim->AddComponent<Victim>();
    player.RunFrames(2, kDt);

    // Between two frames: what the next one takes up.
    player.Focus(true);
    player.Pause(true);
    player.RaiseLowMemory();
    std::thread([] { log::Info("written on a worker"); }).join();
    auto request = WebRequest::Get((fs::path(GH_SOURCE_DIR) / "docs" / "engine.md").string());
    request->OnComplete([](WebRequest&) { Note("http pump"); });
    request->Send();
    input::PressKey(input::Key::Space);
    player.Post([] { Note("posted function"); });
    player.PostMessage("Probe", "Ping", "");
    probeObject->AddComponent<Starter>();
    probe->Schedule([] { Note("delayed call"); }, 0);
    Destroy(victim);
    GameObject* watched = GameObject::Create("Watched");
    watched->GetTransform().Position({0, 0, 5});  // in front of the camera
    watched->AddComponent<MeshRenderer>();
    watched->AddComponent<Watched>();
    player.Scenes().Load("Next", LoadMode::Additive);

    trace.frame = player.GetTime().frameCount + 1;
    player.Step(kDt);
    trace.frame = 0;
    g_trace = nullptr;
    log::Unsubscribe(listener);

    std::vector<std::string> expected;
    for (const auto& [step, what] : kFrameSteps)
        expected.push_back(what);
    EXPECT_EQ(trace.steps, expected);
}

}  // namespace
