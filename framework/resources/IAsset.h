#pragma once
// VAvivozozo::IAsset: one requested asset of the polled resource pool with the callbacks waiting for it, seen
// without its type (VAvivozozo::Asset<T> implements it).
#include <memory>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/assets/AssetKind.h"
#include "engine/assets/AssetStore.h"
#include "framework/resources/AssetType.h"

namespace VAvivozozo {

class IAsset : public std::enable_shared_from_this<IAsset> {
public:
    virtual ~IAsset() = default;

    virtual AssetType GetType() const = 0;
    virtual const std::string& GetName() const = 0;
    virtual void SetAssetRequest(std::shared_ptr<engine::AssetRequest> request) = 0;
    virtual const std::shared_ptr<engine::AssetRequest>& GetAssetRequest() const = 0;
    // A request exists and is done.
    virtual bool IsDone() const = 0;
    // Done, and the request's object is nothing.
    virtual bool IsError() const = 0;
    // Takes the object as the result (nothing when it is not of the handle's type).
    virtual void SetAsset(engine::Object* object) = 0;
    // Takes the request's object as the result; one that is not of the handle's type is an error line.
    virtual void SetAsset() = 0;
    virtual engine::Object* GetAsset() const = 0;
    // Runs every waiting callback in order with the result, then empties the list.
    virtual void Callback() = 0;
    // Appends the other handle's waiting callbacks.
    virtual void Combine(IAsset& other) = 0;
    virtual void UnregCallback() = 0;
    virtual void Reset(std::string_view name) = 0;
    // Empties the handle and hands it back to its pool.
    virtual void Recycle() = 0;

    // The engine type the handle's kind asks a bundle for.
    virtual engine::AssetType RequestType() const = 0;
};

}  // namespace VAvivozozo
