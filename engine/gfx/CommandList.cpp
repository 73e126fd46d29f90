/*
 * Records drawing steps as plain data and numbers the names they use. Each recording method fills
 * one Command and appends it, so the order of calls is the order of the list; nothing is drawn or
 * allocated as a texture here. Fields that a step does not use keep their defaults. The name table
 * is shared by the whole process and guarded by a mutex, while a list has no lock of its own.
 */
#include "engine/gfx/CommandList.h"

#include <map>
#include <mutex>

#include "engine/Errors.h"
#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/gfx/Renderer.h"

namespace engine {
namespace {

struct Names {
    std::mutex mutex;
    std::map<std::string, int, std::less<>> ids;
    // The name with number n is at index n - 1.
    std::vector<std::string> names;
};

Names& N() {
    static auto* n = new Names();
    return *n;
}

}  // namespace

int PropertyToID(std::string_view name) {
    // The lock spans both the search and the insertion, so two threads asking for a new name at
    // once cannot give it two numbers.
    std::lock_guard lock(N().mutex);
    auto it = N().ids.find(name);
    if (it != N().ids.end()) return it->second;
    // Numbers start at 1: the first name gets 1, the second 2, and 0 is never given out.
    int id = static_cast<int>(N().names.size()) + 1;
    N().names.emplace_back(name);
    N().ids.emplace(std::string(name), id);
    return id;
}

// Returns a copy, since a name added later can make the vector move its strings.
std::string PropertyName(int id) {
    std::lock_guard lock(N().mutex);
    return id >= 1 && id <= static_cast<int>(N().names.size()) ? N().names[id - 1] : std::string();
}

// The pointers lead into the list's own storage, so they hold only until the next command is
// recorded or the list is cleared.
std::vector<const CommandList::Command*> CommandList::CommandsOf(Op op) const {
    std::vector<const Command*> out;
    for (const Command& c : m_commands)
        if (c.op == op) out.push_back(&c);
    return out;
}

void CommandList::GetTemporaryRT(int nameId, int width, int height, int depth, FilterMode filter,
                                 RenderTextureFormat format) {
    // Checked before the append, so a refused call leaves the list as it was.
    if (width < 1 || height < 1) throw ArgumentError("CommandList.GetTemporaryRT: the size must be positive");
    Command c{Op::GetTemporary};
    c.nameId = nameId;
    c.width = width;
    c.height = height;
    c.depth = depth;
    c.filter = filter;
    c.format = format;
    m_commands.push_back(std::move(c));
}

void CommandList::ReleaseTemporaryRT(int nameId) {
    Command c{Op::ReleaseTemporary};
    c.nameId = nameId;
    m_commands.push_back(std::move(c));
}

void CommandList::SetRenderTarget(RenderTargetId target) {
    Command c{Op::SetTarget};
    c.target = std::move(target);
    m_commands.push_back(std::move(c));
}

void CommandList::ClearRenderTarget(bool clearDepth, bool clearColor, Color background) {
    Command c{Op::ClearTarget};
    c.clearDepth = clearDepth;
    c.clearColor = clearColor;
    c.color = background;
    m_commands.push_back(std::move(c));
}

void CommandList::DrawRenderer(Renderer* renderer, Material* material, int submesh, int pass) {
    if (!renderer) throw ArgumentError("CommandList.DrawRenderer: no renderer");
    if (!material) throw ArgumentError("CommandList.DrawRenderer: no material");
    Command c{Op::DrawRenderer};
    c.renderer = renderer;
    c.material = material;
    // The material reference follows later changes, while these values stay as recorded: set a
    // float to 1, draw, set it to 2, draw, and the two commands hold 1 and 2.
    c.values = MaterialValues::Of(material);
    c.submesh = submesh;
    c.pass = pass;
    m_commands.push_back(std::move(c));
}

void CommandList::DrawMesh(Mesh* mesh, const Mat4& matrix, Material* material, int submesh, int pass) {
    if (!mesh) throw ArgumentError("CommandList.DrawMesh: no mesh");
    if (!material) throw ArgumentError("CommandList.DrawMesh: no material");
    Command c{Op::DrawMesh};
    c.mesh = mesh;
    c.matrix = matrix;
    c.material = material;
    c.values = MaterialValues::Of(material);
    c.submesh = submesh;
    c.pass = pass;
    m_commands.push_back(std::move(c));
}

void CommandList::SetGlobalTexture(int nameId, RenderTargetId value) {
    Command c{Op::SetGlobalTexture};
    c.nameId = nameId;
    // The texture to bind goes into `target`, the same field that holds the destination of a Blit.
    c.target = std::move(value);
    m_commands.push_back(std::move(c));
}

void CommandList::SetGlobalFloat(int nameId, float value) {
    Command c{Op::SetGlobalFloat};
    c.nameId = nameId;
    c.value = value;
    m_commands.push_back(std::move(c));
}

// Unlike the two draws, this accepts a null material, which is also the default argument.
void CommandList::Blit(RenderTargetId source, RenderTargetId destination, Material* material, int pass) {
    Command c{Op::Blit};
    c.source = std::move(source);
    c.target = std::move(destination);
    c.material = material;
    c.values = MaterialValues::Of(material);
    c.pass = pass;
    m_commands.push_back(std::move(c));
}

}  // namespace engine
