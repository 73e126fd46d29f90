/*
 * Collects the callbacks waiting for one named asset and, once its object has arrived, runs them
 * with that object or a clone of it. SetDel stores each callback as a record; SetAsset turns the
 * loaded object into the typed result; Callback then takes the records through Run, Dispatch and
 * Copy. The result has to be set before Callback, because records run without one are dropped
 * unheard. Recycle empties the handle and passes it to onRecycle, after which it may serve another
 * name through Reset.
 */
#pragma once
// VAvivozozo::Asset<T>: a handle of the polled resource pool for one requested asset of type T, with the
// callbacks waiting for it (AssetDel records). When the asset arrives every waiting callback gets a copy of
// it: a clone for a template or scene object; the platform has no copy of other assets, so they are handed on
// shared (and stay with their bundle).
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/assets/Template.h"
#include "engine/text/Format.h"
#include "framework/log/Log.h"
#include "framework/resources/IAsset.h"
#include "lua/Lua.h"

namespace VAvivozozo {

// The kind decides which AssetDel fields Dispatch reads. A table is handed to the callback ahead
// of the asset, while a parent or a position and rotation only place the clone and are not passed
// on.
enum class AssetDelType : int32_t {
    LUAFUNC = 0,
    LUAFUNCWITHTABLE = 1,
    LUAFUNCWITHTRANS = 2,
    SHARPFUNC = 3,
    LUAFUNCWITHTABLEANDTRANS = 4,
    LUAFUNCWITHPOSANDROT = 5,
};

// Handles of different T are unrelated classes, even where one T derives from the other, so a
// dynamic_cast to Asset<T> matches just the handles made for that T.
template <class T>
class Asset : public IAsset {
public:
    using HostCallback = std::function<void(engine::Object*)>;

    // One waiting callback.
    struct AssetDel {
        // SetDel fills the first four fields by position, so their order matters: {LUAFUNC, {},
        // {}, f} puts f into _luaFunc.
        AssetDelType _type = AssetDelType::LUAFUNC;
        lua::Table _argTable;
        engine::Ref<engine::GameObject> _argTrans;
        lua::Function _luaFunc;
        HostCallback _sharpFunc;
        engine::Vec3 _position{0, 0, 0};
        engine::Quat _rotation{};
    };

    Asset(AssetType type, std::string name) : _type(type), _name(std::move(name)) {}

    // ---- IAsset
    AssetType GetType() const override { return _type; }
    const std::string& GetName() const override { return _name; }
    void SetAssetRequest(std::shared_ptr<engine::AssetRequest> request) override {
        _assetRequest = std::move(request);
    }
    const std::shared_ptr<engine::AssetRequest>& GetAssetRequest() const override { return _assetRequest; }
    // Without a request this is false, so a handle filled directly through SetAsset(object) holds
    // a result and still does not count as done.
    bool IsDone() const override { return _assetRequest && _assetRequest->IsDone(); }
    bool IsError() const override { return IsDone() && !_assetRequest->GetAsset(); }
    // Null keeps the earlier result, while an object of another type clears it.
    void SetAsset(engine::Object* object) override {
        if (object) _result.Reset(dynamic_cast<T*>(object));
    }
    // A finished request without an object leaves the result as it was, so the caller checks
    // GetAsset afterwards to learn whether the load worked.
    void SetAsset() override {
        engine::Object* object = _assetRequest ? _assetRequest->GetAsset() : nullptr;
        if (!object) return;
        T* typed = dynamic_cast<T*>(object);
        _result.Reset(typed);
        if (!typed)
            Log::Error(engine::text::Format(
                "Asset \"{0}\" load failed. Can not convert _assetRequest.asset({1}) to {2}", _name,
                object->TypeName(), engine::DottedTypeName(typeid(T))));
    }
    engine::Object* GetAsset() const override { return _result.get(); }
    T* Result() const { return _result.get(); }
    // The list is moved out first, so a callback may register another one or recycle the handle
    // without disturbing the loop. A record added meanwhile waits for the next Callback.
    void Callback() override {
        std::vector<AssetDel> dels = std::move(_assetDels);
        _assetDels.clear();
        for (AssetDel& d : dels)
            Run(d);
    }
    // The records are copied and stay in the other handle too, until that one is recycled.
    void Combine(IAsset& other) override {
        if (auto* o = dynamic_cast<Asset<T>*>(&other))
            for (const AssetDel& d : o->_assetDels)
                _assetDels.push_back(d);
    }
    void UnregCallback() override { _assetDels.clear(); }
    void Reset(std::string_view name) override { _name.assign(name); }
    // onRecycle comes last because it can queue the handle for reuse, which must find it empty.
    // The name is gone afterwards, so callers log or copy it before recycling.
    void Recycle() override {
        _name.clear();
        _assetRequest.reset();
        _assetDels.clear();
        _result.Reset();
        if (onRecycle) onRecycle(this);
    }
    engine::AssetType RequestType() const override { return engine::AssetType::Of<T>(); }

    // ---- waiting callbacks
    const std::vector<AssetDel>& AssetDels() const { return _assetDels; }
    void SetDel(lua::Function f) { Add({AssetDelType::LUAFUNC, {}, {}, std::move(f)}); }
    void SetDel(lua::Function f, lua::Table table) {
        Add({AssetDelType::LUAFUNCWITHTABLE, std::move(table), {}, std::move(f)});
    }
    void SetDel(lua::Function f, engine::GameObject* parent) {
        Add({AssetDelType::LUAFUNCWITHTRANS, {}, engine::Ref<engine::GameObject>(parent), std::move(f)});
    }
    void SetDel(HostCallback callback) {
        AssetDel d;
        d._type = AssetDelType::SHARPFUNC;
        d._sharpFunc = std::move(callback);
        Add(std::move(d));
    }
    void SetDel(lua::Function f, lua::Table table, engine::GameObject* parent) {
        Add({AssetDelType::LUAFUNCWITHTABLEANDTRANS, std::move(table),
             engine::Ref<engine::GameObject>(parent), std::move(f)});
    }
    void SetDel(lua::Function f, engine::Vec3 position, engine::Quat rotation) {
        AssetDel d{AssetDelType::LUAFUNCWITHPOSANDROT, {}, {}, std::move(f)};
        d._position = position;
        d._rotation = rotation;
        Add(std::move(d));
    }

    // Set by the handle pool: hands the recycled handle back.
    std::function<void(IAsset*)> onRecycle;

private:
    void Add(AssetDel d) { _assetDels.push_back(std::move(d)); }

    // A copy of the result for one callback, placed as the callback asks.
    engine::Object* Copy(engine::GameObject* parent, const engine::Vec3* position,
                         const engine::Quat* rotation) {
        // Template is tried before GameObject; any other result is returned as it is, so its
        // callbacks share one object.
        engine::Object* result = _result.get();
        engine::GameObject* clone = nullptr;
        if (auto* t = dynamic_cast<engine::Template*>(result))
            clone = t->Instantiate(parent);
        else if (auto* g = dynamic_cast<engine::GameObject*>(result))
            clone = engine::Instantiate(*g, parent);
        else
            return result;
        // The rotation is read whenever a position is given, so both pointers must be passed
        // together.
        if (clone && position) {
            clone->GetTransform().Position(*position);
            clone->GetTransform().Rotation(*rotation);
        }
        return clone;
    }
    // The kind selects which function has to be set: _sharpFunc for SHARPFUNC, _luaFunc for the
    // rest. Cloning happens inside the try as well, so a std::exception from either the copy or
    // the callback is logged and the next record still runs.
    void Run(AssetDel& d) {
        if (!_result) return;
        bool has = d._type == AssetDelType::SHARPFUNC ? static_cast<bool>(d._sharpFunc) : !d._luaFunc.Empty();
        if (!has) return;
        try {
            Dispatch(d);
        } catch (const std::exception& e) {
            engine::log::Error(std::string("Asset \"") + _name + "\": a callback failed: " + e.what());
        }
    }
    void Dispatch(AssetDel& d) {
        switch (d._type) {
            case AssetDelType::LUAFUNC:
                d._luaFunc.Call(Copy(nullptr, nullptr, nullptr));
                break;
            case AssetDelType::LUAFUNCWITHTABLE:
                d._luaFunc.Call(d._argTable, Copy(nullptr, nullptr, nullptr));
                break;
            case AssetDelType::LUAFUNCWITHTRANS:
                d._luaFunc.Call(Copy(d._argTrans.get(), nullptr, nullptr));
                break;
            case AssetDelType::SHARPFUNC:
                d._sharpFunc(Copy(nullptr, nullptr, nullptr));
                break;
            case AssetDelType::LUAFUNCWITHTABLEANDTRANS:
                d._luaFunc.Call(d._argTable, Copy(d._argTrans.get(), nullptr, nullptr));
                break;
            case AssetDelType::LUAFUNCWITHPOSANDROT:
                d._luaFunc.Call(Copy(nullptr, &d._position, &d._rotation));
                break;
        }
    }

    // Fixed at construction and kept through Recycle and Reset, since it names the queue the
    // handle returns to.
    AssetType _type;
    std::string _name;
    std::shared_ptr<engine::AssetRequest> _assetRequest;
    engine::Ref<T> _result;
    std::vector<AssetDel> _assetDels;
};

}  // namespace VAvivozozo
