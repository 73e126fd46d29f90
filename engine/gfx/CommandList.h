#pragma once
// Command lists, record-only: the drawing steps a camera would run at a point of its frame (after the opaque
// geometry, for instance). Each draw keeps the material's values at the time it was recorded, so a material
// changed between two draws shows each draw its own value.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/assets/MaterialValues.h"
#include "engine/gfx/RenderTexture.h"

namespace engine {

class Material;
class Mesh;
class Renderer;

// Points of a camera's frame where command lists run.
enum class CameraEvent { BeforeOpaque, AfterOpaque, BeforeImageEffects, AfterEverything };

// The number of a shader property or temporary target name ("_TempRT0"): the same name always gives the
// same number within the run.
int PropertyToID(std::string_view name);
// The name of a number given by PropertyToID; empty when unknown.
std::string PropertyName(int id);

// Where a command draws: the camera's own output, a temporary target by name number, or a render texture.
struct RenderTargetId {
    enum class Kind { CameraTarget, Temporary, Texture };
    Kind kind = Kind::CameraTarget;
    int nameId = 0;
    Ref<RenderTexture> texture;

    RenderTargetId() = default;
    RenderTargetId(int temporaryNameId) : kind(Kind::Temporary), nameId(temporaryNameId) {}
    RenderTargetId(RenderTexture* t) : kind(Kind::Texture), texture(t) {}
    static RenderTargetId CameraTarget() { return {}; }
    bool operator==(const RenderTargetId& o) const {
        return kind == o.kind && nameId == o.nameId && texture.get() == o.texture.get();
    }
};

class CommandList : public Object {
public:
    explicit CommandList(std::string name = {}) : Object(std::move(name)) {}

    enum class Op {
        GetTemporary,
        ReleaseTemporary,
        SetTarget,
        ClearTarget,
        DrawRenderer,
        DrawMesh,
        SetGlobalTexture,
        SetGlobalFloat,
        Blit,
    };
    struct Command {
        Op op;
        RenderTargetId target;  // SetTarget, SetGlobalTexture (the value), Blit (the destination)
        RenderTargetId source;  // Blit
        int nameId = 0;         // GetTemporary, ReleaseTemporary, SetGlobal*
        int width = 0, height = 0, depth = 0;
        FilterMode filter = FilterMode::Point;
        RenderTextureFormat format = RenderTextureFormat::Default;
        bool clearDepth = false, clearColor = false;
        Color color;
        Ref<Renderer> renderer;
        Ref<Mesh> mesh;
        Mat4 matrix;
        Ref<Material> material;
        MaterialValues values;  // of `material` when the command was recorded
        int submesh = 0;
        int pass = -1;
        float value = 0;
    };

    void Clear() { m_commands.clear(); }
    size_t Count() const { return m_commands.size(); }
    const std::vector<Command>& Commands() const { return m_commands; }
    // The recorded commands of one kind, in order.
    std::vector<const Command*> CommandsOf(Op op) const;

    void GetTemporaryRT(int nameId, int width, int height, int depth = 0,
                        FilterMode filter = FilterMode::Point,
                        RenderTextureFormat format = RenderTextureFormat::Default);
    void ReleaseTemporaryRT(int nameId);
    void SetRenderTarget(RenderTargetId target);
    void ClearRenderTarget(bool clearDepth, bool clearColor, Color background);
    // A missing renderer, mesh or material is an ArgumentError.
    void DrawRenderer(Renderer* renderer, Material* material, int submesh = 0, int pass = -1);
    void DrawMesh(Mesh* mesh, const Mat4& matrix, Material* material, int submesh = 0, int pass = -1);
    void SetGlobalTexture(int nameId, RenderTargetId value);
    void SetGlobalTexture(std::string_view name, RenderTargetId value) {
        SetGlobalTexture(PropertyToID(name), value);
    }
    void SetGlobalFloat(int nameId, float value);
    void SetGlobalFloat(std::string_view name, float value) { SetGlobalFloat(PropertyToID(name), value); }
    void Blit(RenderTargetId source, RenderTargetId destination, Material* material = nullptr, int pass = -1);

    // Times a camera ran this list, for tests.
    uint64_t ExecutionCount() const { return m_executions; }
    void NoteExecuted() { ++m_executions; }

private:
    std::vector<Command> m_commands;
    uint64_t m_executions = 0;
};

}  // namespace engine
