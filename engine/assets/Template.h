#pragma once
// Templates: dormant object trees with components and field values, built in code or read from JSON, that
// clones are made from (see Instantiate in engine/GameObject.h). The JSON form is written down in
// docs/formats.md ("Templates"); engine/assets/TemplateWriter.h writes it.
#include <memory>
#include <string_view>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Fields.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/assets/Asset.h"
#include "engine/text/Json.h"

namespace engine {

// Finds the asset a template's field names with {"asset": "name"} (in the same bundle, or among the built-in
// resources); null when there is none that fits the field's type.
using TemplateAssetLookup =
    std::function<Object*(std::string_view name, FieldVisitor::IsA isA, const std::type_info& type)>;

class Template : public Asset {
public:
    explicit Template(std::unique_ptr<GameObject> root);
    ~Template() override;

    // Builds a template from its JSON form; malformed input, unknown component types and unknown or mistyped
    // fields are an engine::FormatError naming the object path and field.
    static std::unique_ptr<Template> FromJson(const Json& json, const TemplateAssetLookup& assets = {});
    static std::unique_ptr<Template> FromJsonText(std::string_view text);
    // The JSON form FromJson reads back into an equal tree (see TemplateWriter).
    Json ToJson() const;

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
GameObject* InstantiateJson(const Json& json, GameObject* parent = nullptr,
                            const TemplateAssetLookup& assets = {});

// Names of the assets the fields of a template's JSON form refer to, in order of appearance, each once.
std::vector<std::string> TemplateAssetNames(const Json& json);

}  // namespace engine
