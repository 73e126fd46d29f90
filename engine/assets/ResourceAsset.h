#pragma once
// Resource assets: records of the system's own types stored as assets (game constants, timeline assets).
// A kind lists its fields in Reflect, so bundles store it as JSON and load it by its registered type name.
#include <memory>
#include <string_view>
#include <typeinfo>

#include "engine/assets/Asset.h"

namespace engine {

class FieldVisitor;

class ResourceAsset : public Asset {
public:
    using Asset::Asset;
    const char* KindName() const override { return "ResourceAsset"; }
    virtual void Reflect(FieldVisitor&) {}
};

using ResourceFactory = std::unique_ptr<ResourceAsset> (*)();
void RegisterResourceType(std::string_view dottedName, ResourceFactory factory);
ResourceFactory FindResourceFactory(std::string_view dottedName);
template <class T>
void RegisterResource() {
    RegisterResourceType(DottedTypeName(typeid(T)),
                         []() -> std::unique_ptr<ResourceAsset> { return std::make_unique<T>(); });
}

}  // namespace engine
