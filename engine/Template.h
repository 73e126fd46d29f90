#pragma once
// Templates: dormant object trees with components and field values, built in code or read from JSON, that
// clones are made from (see Instantiate in engine/GameObject.h). The JSON form is written down in
// docs/formats.md ("Templates").
#include <memory>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/assets/Asset.h"

namespace engine {

class Template : public Asset {
public:
    explicit Template(std::unique_ptr<GameObject> root);
    ~Template() override;

    // Builds a template from its JSON form; malformed input, unknown component types and unknown or mistyped
    // fields are an engine::FormatError naming the object path and field.
    static std::unique_ptr<Template> FromJson(const Json& json);
    static std::unique_ptr<Template> FromJsonText(std::string_view text);

    GameObject& Root() { return *m_root; }
    const GameObject& Root() const { return *m_root; }

    // A clone under `parent` (or at the scene root); see Instantiate.
    GameObject* Instantiate(GameObject* parent = nullptr) const;
    const char* KindName() const override { return "Template"; }

private:
    std::unique_ptr<GameObject> m_root;
};

// Builds an object tree from the JSON form of one object (with its children) under `parent`, or at the
// root of the scene being built when parent is null, running hooks as a clone would. Used by scene files.
GameObject* InstantiateJson(const Json& json, GameObject* parent = nullptr);

}  // namespace engine
