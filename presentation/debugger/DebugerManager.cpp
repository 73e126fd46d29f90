/*
 * Builds the debug console's pages, hangs them in a tree of tabs and draws that tree as an
 * immediate-mode window or as a small icon. The pages are constructed with the component and
 * initialised one by one in OnFirstFrame. From then on OnFrame feeds the frame-rate counter and
 * updates the tree, while drawing comes from a separate Gui component that calls OnGUI.
 * m_ShowFullWindow picks the form, and the close tab and the icon's button flip it from inside the
 * drawn content.
 */
#include "presentation/debugger/DebugerManager.h"

#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/assets/Texture.h"
#include "engine/device/Device.h"
#include "engine/text/Format.h"
#include "framework/log/Log.h"
#include "presentation/debugger/ConsoleWindow.h"
#include "presentation/debugger/EnvironmentInformationWindow.h"
#include "presentation/debugger/GraphicsInformationWindow.h"
#include "presentation/debugger/InputAccelerationInformationWindow.h"
#include "presentation/debugger/InputCompassInformationWindow.h"
#include "presentation/debugger/InputGyroscopeInformationWindow.h"
#include "presentation/debugger/InputLocationInformationWindow.h"
#include "presentation/debugger/InputSummaryInformationWindow.h"
#include "presentation/debugger/InputTouchInformationWindow.h"
#include "presentation/debugger/PathInformationWindow.h"
#include "presentation/debugger/ProfilerInformationWindow.h"
#include "presentation/debugger/QualityInformationWindow.h"
#include "presentation/debugger/RuntimeMemoryInformationWindow.h"
#include "presentation/debugger/SceneInformationWindow.h"
#include "presentation/debugger/ScreenInformationWindow.h"
#include "presentation/debugger/SettingsWindow.h"
#include "presentation/debugger/SystemInformationWindow.h"
#include "presentation/debugger/TimeInformationWindow.h"
#include "presentation/debugger/WebPlayerInformationWindow.h"

namespace VAvivozozo {

namespace gui = engine::imgui;
using engine::text::Format;

// Pages are only constructed here; their Initialize runs later, at registration. The memory pages
// come from one template, with engine::Object for the page registered as All and a narrower type
// for each of the others.
DebugerManager::DebugerManager()
    : m_ConsoleWindow(std::make_shared<ConsoleWindow>()),
      m_SystemInformationWindow(std::make_shared<SystemInformationWindow>()),
      m_EnvironmentInformationWindow(std::make_shared<EnvironmentInformationWindow>()),
      m_ScreenInformationWindow(std::make_shared<ScreenInformationWindow>()),
      m_GraphicsInformationWindow(std::make_shared<GraphicsInformationWindow>()),
      m_InputSummaryInformationWindow(std::make_shared<InputSummaryInformationWindow>()),
      m_InputTouchInformationWindow(std::make_shared<InputTouchInformationWindow>()),
      m_InputLocationInformationWindow(std::make_shared<InputLocationInformationWindow>()),
      m_InputAccelerationInformationWindow(std::make_shared<InputAccelerationInformationWindow>()),
      m_InputGyroscopeInformationWindow(std::make_shared<InputGyroscopeInformationWindow>()),
      m_InputCompassInformationWindow(std::make_shared<InputCompassInformationWindow>()),
      m_SceneInformationWindow(std::make_shared<SceneInformationWindow>()),
      m_PathInformationWindow(std::make_shared<PathInformationWindow>()),
      m_TimeInformationWindow(std::make_shared<TimeInformationWindow>()),
      m_QualityInformationWindow(std::make_shared<QualityInformationWindow>()),
      m_WebPlayerInformationWindow(std::make_shared<WebPlayerInformationWindow>()),
      m_ProfilerInformationWindow(std::make_shared<ProfilerInformationWindow>()),
      m_RuntimeMemoryAllInformationWindow(std::make_shared<RuntimeMemoryInformationWindow<engine::Object>>()),
      m_RuntimeMemoryTextureInformationWindow(
          std::make_shared<RuntimeMemoryInformationWindow<engine::Texture>>()),
      m_RuntimeMemoryMeshInformationWindow(std::make_shared<RuntimeMemoryInformationWindow<engine::Mesh>>()),
      m_RuntimeMemoryMaterialInformationWindow(
          std::make_shared<RuntimeMemoryInformationWindow<engine::Material>>()),
      m_RuntimeMemoryAnimationClipInformationWindow(
          std::make_shared<RuntimeMemoryInformationWindow<engine::AnimationClip>>()),
      m_RuntimeMemoryAudioClipInformationWindow(
          std::make_shared<RuntimeMemoryInformationWindow<engine::AudioClip>>()),
      m_RuntimeMemoryFontInformationWindow(std::make_shared<RuntimeMemoryInformationWindow<engine::Font>>()),
      m_RuntimeMemoryGameObjectInformationWindow(
          std::make_shared<RuntimeMemoryInformationWindow<engine::GameObject>>()),
      m_RuntimeMemoryComponentInformationWindow(
          std::make_shared<RuntimeMemoryInformationWindow<engine::Component>>()),
      m_SettingsWindow(std::make_shared<SettingsWindow>()),
      // Made with the component, so that registration and the per-frame step have them when it is switched
      // on.
      m_DebuggerWindowRoot(std::make_unique<DebuggerWindowGroup>()),
      m_FpsCounter(std::make_unique<FpsCounter>(FpsUpdateInterval)) {}

DebugerManager::~DebugerManager() = default;

// The Gui component is added only when the object has none, and before the deactivation, so the
// object already carries its drawing part when it is switched on.
void DebugerManager::OnCreate() {
    // Not the singleton's creation step: the console is found by Instance()'s search once it is active.
    if (!Owner().GetComponent<Gui>()) Owner().AddComponent<Gui>();
    Owner().SetActive(false);
}

// A slash in a path opens a level of tabs: Information/Input/Touch puts the touch page in the
// Input group, itself inside Information. None of these pages is given arguments.
void DebugerManager::OnFirstFrame() {
    const std::span<const std::any> none;
    RegisterDebuggerWindow("Console", m_ConsoleWindow, none);
    RegisterDebuggerWindow("Information/System", m_SystemInformationWindow, none);
    RegisterDebuggerWindow("Information/Environment", m_EnvironmentInformationWindow, none);
    RegisterDebuggerWindow("Information/Screen", m_ScreenInformationWindow, none);
    RegisterDebuggerWindow("Information/Graphics", m_GraphicsInformationWindow, none);
    RegisterDebuggerWindow("Information/Input/Summary", m_InputSummaryInformationWindow, none);
    RegisterDebuggerWindow("Information/Input/Touch", m_InputTouchInformationWindow, none);
    RegisterDebuggerWindow("Information/Input/Location", m_InputLocationInformationWindow, none);
    RegisterDebuggerWindow("Information/Input/Acceleration", m_InputAccelerationInformationWindow, none);
    RegisterDebuggerWindow("Information/Input/Gyroscope", m_InputGyroscopeInformationWindow, none);
    RegisterDebuggerWindow("Information/Input/Compass", m_InputCompassInformationWindow, none);
    RegisterDebuggerWindow("Information/Other/Scene", m_SceneInformationWindow, none);
    RegisterDebuggerWindow("Information/Other/Path", m_PathInformationWindow, none);
    RegisterDebuggerWindow("Information/Other/Time", m_TimeInformationWindow, none);
    RegisterDebuggerWindow("Information/Other/Quality", m_QualityInformationWindow, none);
    RegisterDebuggerWindow("Information/Other/Web Player", m_WebPlayerInformationWindow, none);
    RegisterDebuggerWindow("Profiler/Summary", m_ProfilerInformationWindow, none);
    RegisterDebuggerWindow("Profiler/Memory/All", m_RuntimeMemoryAllInformationWindow, none);
    for (const auto& page :
         {m_RuntimeMemoryTextureInformationWindow, m_RuntimeMemoryMeshInformationWindow,
          m_RuntimeMemoryMaterialInformationWindow, m_RuntimeMemoryAnimationClipInformationWindow,
          m_RuntimeMemoryAudioClipInformationWindow, m_RuntimeMemoryFontInformationWindow,
          m_RuntimeMemoryGameObjectInformationWindow, m_RuntimeMemoryComponentInformationWindow})
        RegisterDebuggerWindow("Profiler/Memory/" + page->TypeName(), page, none);
    RegisterDebuggerWindow("Other/Settings", m_SettingsWindow, none);
}

// Both checks return before the tree is touched. A good page joins the tree first and is
// initialised second, so its Initialize runs on a page that is already registered.
void DebugerManager::RegisterDebuggerWindow(std::string_view path,
                                            std::shared_ptr<IDebuggerWindow> debuggerWindow,
                                            std::span<const std::any> args) {
    if (path.empty()) {
        Log::Error("Path is invalid.");
        return;
    }
    if (!debuggerWindow) {
        Log::Error("Debugger window is invalid.");
        return;
    }
    m_DebuggerWindowRoot->RegisterDebuggerWindow(path, debuggerWindow);
    debuggerWindow->Initialize(args);
}

// Two gates have to be open for drawing: OnGUI tests the flag, and Gui::OnGui tests that the
// component is active and enabled. Setting both here keeps them in step, but it does not activate
// the owner object.
void DebugerManager::ActiveWindow(bool value) {
    m_ActiveWindow = value;
    Enabled(value);
}

void DebugerManager::OnFrame() {
    const engine::Time& time = engine::GetTime();
    // The counter gets unscaled time for both arguments, so slowing or pausing the game does not
    // distort the frame rate: with deltaTime at 0, a 20 ms frame still counts as 0.02 s.
    m_FpsCounter->Update(time.unscaledDeltaTime, time.unscaledDeltaTime);
    m_DebuggerWindowRoot->OnUpdate(time.deltaTime, time.unscaledDeltaTime);
}

void DebugerManager::Gui::OnGui() {
    DebugerManager* manager = Owner().GetComponent<DebugerManager>();
    if (manager && manager->IsActiveAndEnabled()) manager->OnGUI();
}

void DebugerManager::OnGUI() {
    if (!m_ActiveWindow) return;
    // The skin and matrix in force are kept and put back at the end; otherwise whatever is drawn
    // next would take on the console's skin and scale.
    const gui::Skin* skin = &gui::CurrentSkin();
    engine::Mat4 matrix = gui::Matrix();
    gui::SetSkin(&m_Skin);
    gui::Matrix(engine::Mat4::Scale({m_WindowScale, m_WindowScale, 1}));
    // The recorder draws a window's content inside the Window call, so a rectangle the content changed
    // (the settings page's sliders and reset) wins over the one the call returns (moved only by a drag).
    if (m_ShowFullWindow) {
        // Say the window is 800 wide and a slider in the content makes it 900: m_WindowRect then
        // differs from before, and the returned rectangle is dropped. In a plain drag the content
        // leaves m_WindowRect alone, the two compare equal and the moved rectangle is taken.
        engine::Rect before = m_WindowRect;
        engine::Rect moved = gui::Window(
            0, m_WindowRect, [this](int) { DrawWindow(); }, "<b>DEBUGGER</b>");
        if (m_WindowRect == before) m_WindowRect = moved;
    } else {
        // Window id 0 serves both forms, as a pass draws just one of them. The form is chosen
        // before the content runs, so a flip of m_ShowFullWindow inside it shows from the next
        // pass.
        engine::Rect before = m_IconRect;
        engine::Rect moved = gui::Window(
            0, m_IconRect, [this](int) { DrawDebuggerWindowIcon(); }, "<b>DEBUGGER</b>");
        if (m_IconRect == before) m_IconRect = moved;
    }
    gui::Matrix(matrix);
    gui::SetSkin(skin);
}

void DebugerManager::DrawWindow() {
    gui::DragWindow(m_DragRect);
    DrawDebuggerWindowGroup(*m_DebuggerWindowRoot);
}

// Draws one row of tabs for the group, then calls itself for a selected subgroup. With
// Information/Input/Touch selected the rows are root, Information and Input; then the touch page
// draws, and OnDraw of the Input and Information groups follows as the calls return.
void DebugerManager::DrawDebuggerWindowGroup(IDebuggerWindowGroup& group) {
    std::vector<std::string> names;
    for (const std::string& name : group.GetDebuggerWindowNames())
        names.push_back(Format("<b>{0}</b>", name));
    if (&group == m_DebuggerWindowRoot.get()) names.push_back("<b>Close</b>");
    int toolbarIndex =
        gui::Toolbar(group.SelectedIndex(), names,
                     {gui::Height(30), gui::MaxWidth(static_cast<float>(engine::Device().screenWidth))});
    // With the root tabs Console, Information, Profiler and Other, the row has five names and
    // Close is index 4, equal to the page count. Returning here leaves the group's selected index
    // as it was, so reopening the window shows the same page.
    if (toolbarIndex >= group.DebuggerWindowCount()) {
        m_ShowFullWindow = false;
        return;
    }
    // OnLeave has to come before the index changes, as SelectedWindow afterwards gives the new
    // page. Clicking the current tab again calls neither hook.
    if (toolbarIndex != group.SelectedIndex()) {
        if (auto leaving = group.SelectedWindow()) leaving->OnLeave();
        group.SelectedIndex(toolbarIndex);
        if (auto entering = group.SelectedWindow()) entering->OnEnter();
    }
    // Read after the switch, so a newly chosen tab is drawn in this same pass. If it is null, the
    // cast gives null too and nothing is drawn below the row.
    std::shared_ptr<IDebuggerWindow> selected = group.SelectedWindow();
    if (auto subGroup = std::dynamic_pointer_cast<IDebuggerWindowGroup>(selected))
        DrawDebuggerWindowGroup(*subGroup);
    if (selected) selected->OnDraw();
}

void DebugerManager::DrawDebuggerWindowIcon() {
    gui::DragWindow(m_DragRect);
    gui::Space(5);
    ConsoleWindow& console = *m_ConsoleWindow;
    // While the icon is shown this class does not call the console page's OnDraw, so the counts
    // have to be refreshed here.
    console.RefreshCount();
    // The gravest kind present decides the colour, whatever the page's filters: with no fatal
    // lines, 2 errors and 5 warnings it is the error colour. Clearing the console brings back the
    // plain colour.
    engine::log::Type kind = console.FatalCount() > 0     ? engine::log::Type::Exception
                             : console.ErrorCount() > 0   ? engine::log::Type::Error
                             : console.WarningCount() > 0 ? engine::log::Type::Warning
                                                          : engine::log::Type::Plain;
    std::string text =
        Format("<color=#{0}><b>FPS: {1:F2}</b></color>",
               ConsoleWindow::HexText(console.GetLogStringColor(kind)), m_FpsCounter->CurrentFps());
    if (gui::Button(text, {gui::Width(100), gui::Height(60)})) m_ShowFullWindow = true;
}

void DebugerManager::Reflect(engine::FieldVisitor& v) {
    v.Field("m_ActiveWindowType", m_ActiveWindowType);
    v.Field("m_ShowFullWindow", m_ShowFullWindow);
    if (v.BeginRecord("m_Skin")) {
        v.Field("name", m_Skin.name);
        // The visitor works on a list, so the styles are copied out of the map. When writing, the
        // copy is thrown away and the map stays untouched.
        std::vector<gui::Style> styles;
        for (const auto& [name, style] : m_Skin.styles)
            styles.push_back(style);
        size_t count = styles.size();
        if (v.BeginList("styles", count)) {
            if (v.Reading()) styles.resize(count);
            for (gui::Style& style : styles) {
                v.BeginRecord({});
                v.Field("name", style.name);
                v.Field("fontSize", style.fontSize);
                v.Field("richText", style.richText);
                v.Field("wordWrap", style.wordWrap);
                v.EndRecord();
            }
            v.EndList();
            if (v.Reading()) {
                // The map is rebuilt under the names just read, so a style missing from the data
                // disappears, and of two with the same name the later one stays.
                m_Skin.styles.clear();
                for (gui::Style& style : styles)
                    m_Skin.styles[style.name] = style;
            }
        }
        v.EndRecord();
    }
    // The page's fields sit in a record of their own; when BeginRecord turns it down, the page
    // keeps its present values.
    if (v.BeginRecord("m_ConsoleWindow")) {
        m_ConsoleWindow->Reflect(v);
        v.EndRecord();
    }
}

}  // namespace VAvivozozo
