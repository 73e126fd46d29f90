// editorscene: the level editor's shipped templates, written from the editor's scene builder
// (leveleditor/scene/EditorSceneBuilder.h), which is their one source. It builds the whole editor under a
// dormant root, as the scene does, and writes the frame as Resources/LevelEditor/Editor.prefab, each panel of
// the builder's table as Resources/LevelEditor/Panels/<name>.prefab, and the panel list and the links
// between the templates into Scenes/LevelEditor.json (docs/formats.md, "Built-in templates and scenes of the
// application package"). A panel file no panel of the table writes is removed.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/ProgramInstall.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/assets/TemplateWriter.h"
#include "engine/io/Files.h"
#include "leveleditor/scene/EditorSceneBuilder.h"
#include "tools/cli/CommandLine.h"

namespace {

constexpr const char* kUsage = R"(usage: editorscene [--check] APP

Writes the level editor's templates into the application package APP (app/) from the editor's scene
builder: Resources/LevelEditor/Editor.prefab, Resources/LevelEditor/Panels/<name>.prefab for each panel
(removing panel files of no panel), and Scenes/LevelEditor.json with the panel list and the links between
the templates.

  --check      change nothing; exit 1 when a file differs from what would be written
  --version    the version
  --help       this text

Exit status: 0 done (with --check: the files are current), 1 a file differs or cannot be written, 2 wrong use.
)";

// The whole of one file to write. The text is compared byte for byte with the file on disk, so a
// difference in white space alone counts as a change.
struct Output {
    std::string path;  // below APP
    std::string text;
};

// Climbs from o to root and puts each name in front of the path, so an object C in B below root
// gives "B/C" and root itself gives "". The climb stops only on meeting root, so o must be root or
// lie below it.
std::string PathBelow(const engine::GameObject& root, const engine::GameObject& o) {
    std::string path;
    for (const engine::GameObject* p = &o; p != &root; p = p->Parent())
        path = path.empty() ? p->Name() : p->Name() + "/" + path;
    return path;
}

// Builds the editor once in memory and cuts it into templates without touching the disk, so a
// check and a real run compare the same texts. It throws when a panel's object is not found or a
// reference leaves the editor.
std::vector<Output> Render() {
    using LevelEditor::EditorSceneBuilder;
    // Declared before the editor, so it is destroyed after it.
    engine::Player player;
    player.Boot();
    auto editor = engine::GameObject::CreateDormant("Editor", true);
    EditorSceneBuilder::BuildInto(*editor);

    struct Placed {
        const EditorSceneBuilder::Panel* panel;
        const engine::GameObject* root;
    };
    std::vector<Placed> placed;
    std::set<const engine::GameObject*> roots;
    // The roots of all panels are gathered before the first template is written, because each
    // template leaves out the panels nested in it and has to know the full set.
    for (const EditorSceneBuilder::Panel& panel : EditorSceneBuilder::Panels()) {
        // An empty parent puts the panel directly below the editor: parent "A" and name "B" give
        // "A/B", parent "" gives "B". The parent's first character is read, so it must not be
        // null.
        const std::string path = *panel.parent ? std::string(panel.parent) + "/" + panel.name : panel.name;
        const engine::GameObject* root = editor->Find(path);
        if (!root)
            throw std::runtime_error("the panel " + std::string(panel.name) + " makes no object " + path);
        // Keeps the address of the table's entry, so the table must outlive this loop.
        placed.push_back({&panel, root});
        roots.insert(root);
    }

    engine::Json links = engine::Json::array();
    auto write = [&](const engine::GameObject& root) {
        engine::TemplateWriter writer;
        // Cuts out the objects that have a template of their own. A panel's own root is in the set
        // too, and without the first test it would be left out of its own file.
        writer.leaveOut = [&](const engine::GameObject& o) { return &o != &root && roots.count(&o); };
        // Turns a reference that a template cannot hold into a link for the scene file. The target
        // may be an object or a component; for a component the link names the object that owns it.
        writer.onOutside = [&](const engine::TemplateWriter::OutsideRef& r) {
            const auto* object = dynamic_cast<const engine::GameObject*>(r.target);
            const auto* component = dynamic_cast<const engine::Component*>(r.target);
            const engine::GameObject* owner = object ? object : component ? &component->Owner() : nullptr;
            // This has to come before PathBelow is called for the owner, whose climb would never
            // meet the editor from an object outside it.
            if (!owner || !owner->IsChildOf(editor.get()))
                throw std::runtime_error(r.component + "." + r.field + " refers outside the editor");
            const std::string base = PathBelow(*editor, root);
            // r.object is relative to the template's root, while links are written relative to the
            // editor. For base "A/B" and object "C" the result is "A/B/C"; when either side is
            // empty the other stands alone, so no stray slash appears.
            const std::string at = base.empty() ? r.object : r.object.empty() ? base : base + "/" + r.object;
            engine::Json link = engine::Json::object();
            link["object"] = at;
            link["component"] = r.component;
            link["field"] = r.field;
            link["ref"] = PathBelow(*editor, *owner);
            links.push_back(std::move(link));
        };
        return engine::TemplateWriter::Text(writer.Write(root));
    };

    std::vector<Output> out;
    // The editor goes first and the panels follow in table order. The links are collected in the
    // same order, which keeps the scene's text the same from run to run and so comparable.
    out.push_back({"Resources/LevelEditor/Editor.prefab", write(*editor)});
    engine::Json parts = engine::Json::array();
    for (const Placed& p : placed) {
        out.push_back(
            {std::string("Resources/LevelEditor/Panels/") + p.panel->name + ".prefab", write(*p.root)});
        engine::Json part = engine::Json::object();
        // The same path as the file above, without "Resources/" in front and ".prefab" at the end.
        part["template"] = std::string("LevelEditor/Panels/") + p.panel->name;
        part["parent"] = p.panel->parent;
        parts.push_back(std::move(part));
    }
    auto node = [](const char* name, engine::Json component) {
        engine::Json o = engine::Json::object();
        o["name"] = name;
        o["components"] = engine::Json::array();
        o["components"].push_back(std::move(component));
        return o;
    };
    engine::Json events = engine::Json::object();
    events["type"] = "engine.ui.EventSystem";
    engine::Json composer = engine::Json::object();
    composer["type"] = "LevelEditor.LevelEditorScene";
    composer["fields"]["editor"] = "LevelEditor/Editor";
    // The parts and links are moved out here, so every call of write has to come before this
    // point; a later one would lose its links.
    composer["fields"]["panels"] = std::move(parts);
    composer["fields"]["links"] = std::move(links);
    engine::Json scene = engine::Json::array();
    scene.push_back(node("EventSystem", std::move(events)));
    scene.push_back(node("LevelEditor", std::move(composer)));
    out.push_back({"Scenes/LevelEditor.json", engine::TemplateWriter::Text(scene)});
    return out;
}

// Render finishes before anything is written, so a failure while building leaves the package as it
// was.
int Run(const std::string& app, bool check) {
    cli::CheckFolder(app);
    const std::vector<Output> outputs = Render();
    // Full paths, matched as text against what ListFiles returns. Both must be spelled alike, or a
    // panel file just written would count as stale and be deleted.
    std::set<std::string> written;
    for (const Output& o : outputs)
        written.insert(engine::files::Combine(app, o.path));
    const std::string panels = engine::files::Combine(app, "Resources/LevelEditor/Panels");
    std::vector<std::string> stale;
    if (engine::files::FolderExists(panels))
        for (const std::string& f : engine::files::ListFiles(panels, "*.prefab"))
            if (!written.count(f)) stale.push_back(f);

    int differing = 0;
    for (const Output& o : outputs) {
        const std::string path = engine::files::Combine(app, o.path);
        // A file that is already current is not written again, so its modification time stays.
        const bool same = engine::files::FileExists(path) && cli::ReadFile(path) == o.text;
        if (same) continue;
        if (check) {
            std::fprintf(stderr, "editorscene: %s differs from the editor's scene builder\n", path.c_str());
            ++differing;
            continue;
        }
        try {
            engine::files::CreateFolder(engine::files::FolderName(path));
            engine::files::WriteAllText(path, o.text);
        } catch (const std::exception& e) {
            throw cli::FileError(path, cli::ReasonFor(path, e.what()));
        }
    }
    // Stale files go last: a failed write above throws first and leaves them in place.
    for (const std::string& f : stale) {
        if (check) {
            std::fprintf(stderr, "editorscene: %s is the template of no panel\n", f.c_str());
            ++differing;
        } else if (!engine::files::DeleteFile(f)) {
            throw cli::FileError(f, "cannot be removed");
        }
    }
    if (differing) std::fprintf(stderr, "editorscene: run build/bin/editorscene app and commit the result\n");
    // Only a check counts differences. A writing run either throws or gets here with 0.
    return differing ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine cl("editorscene", kUsage);
    bool check = false;
    cl.App().add_flag("--check", check);
    cl.Parse(argc, argv);
    // The lambda below reads Arguments()[0], so this test has to stay ahead of it.
    if (cl.Arguments().size() != 1) cl.Fail("give one APP");
    InstallProgram();
    return cl.Run([&] { return Run(cl.Arguments()[0], check); });
}
