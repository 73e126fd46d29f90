#pragma once
// Engine objects: everything with a name, an identity and a lifetime the engine manages (scene objects,
// components, assets). A destroyed object compares as absent through every engine::Ref that held it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Object;

// Dotted name of a C++ type: engine::GameObject is "engine.GameObject", KVPublic::VL::NetInterface is
// "KVPublic.VL.NetInterface". Types in the global namespace keep their plain name.
std::string DottedTypeName(const std::type_info& type);
// The last segment of the dotted name ("NetInterface").
std::string SimpleTypeName(const std::type_info& type);

namespace detail {
// Shared liveness record of one object: the object clears `object` when it dies; the record itself lives
// until the last Ref lets go of it. Main thread only.
struct Anchor {
    Object* object;
    uint32_t refs;
};
}  // namespace detail

class Object {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return m_name; }
    void Name(std::string name) { m_name = std::move(name); }
    // Unique for the whole run, never reused.
    uint64_t Id() const { return m_id; }

    // Full dotted type name and simple name of the dynamic type.
    std::string TypeName() const { return DottedTypeName(typeid(*this)); }
    std::string SimpleName() const { return SimpleTypeName(typeid(*this)); }

    // Destruction has been asked for (it may still be pending until the end of the frame).
    bool DestroyRequested() const { return m_destroyRequested; }

    // Memory the object accounts for in profiling views; tests may set it.
    virtual size_t RuntimeMemorySize() const { return m_memorySize ? m_memorySize : sizeof(*this); }
    void SetRuntimeMemorySize(size_t bytes) { m_memorySize = bytes; }

    detail::Anchor* Anchor();
    // Number of engine::Ref handles that hold this object now (raw pointers are not counted). Main thread
    // only.
    uint32_t RefCount() const { return m_anchor ? m_anchor->refs - 1 : 0; }

protected:
    // Carries out the destruction of this object (removal from whatever owns it, which deletes it).
    // Objects that nobody owns are deleted.
    virtual void DestroyNow();
    // For objects that refuse a destroy request (they are owned elsewhere).
    void ClearDestroyRequest() { m_destroyRequested = false; }

private:
    friend void Destroy(Object*, float);
    friend void DestroyImmediate(Object*);
    friend class Player;
    friend class GameObject;
    friend class Component;

    std::string m_name;
    uint64_t m_id;
    detail::Anchor* m_anchor = nullptr;
    size_t m_memorySize = 0;
    size_t m_registryIndex = 0;
    bool m_destroyRequested = false;
};

// Destroys the object at the end of the current frame while the player runs (at once when it does not),
// after `delay` seconds of scaled time when a delay is given. Destroying a scene object destroys its whole
// tree; destroying a component removes it from its object. Null is ignored.
void Destroy(Object* object, float delay = 0);
// Destroys the object now: destroy hooks, then removal.
void DestroyImmediate(Object* object);

// Every live engine object, in creation order, optionally only those of a type (derived types included).
std::vector<Object*> AllObjects();
size_t ObjectCount();
template <class T>
std::vector<T*> AllObjectsOfType() {
    std::vector<T*> out;
    for (Object* o : AllObjects())
        if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
    return out;
}

// Weak handle: null once its object is destroyed. Copyable, comparable, main thread only.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.get());
    }
    Ref(const Ref& other) { Reset(other.get()); }
    Ref& operator=(const Ref& other) {
        if (this != &other) Reset(other.get());
        return *this;
    }
    Ref(Ref&& other) noexcept : m_anchor(other.m_anchor), m_ptr(other.m_ptr) {
        other.m_anchor = nullptr;
        other.m_ptr = nullptr;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Release();
            m_anchor = other.m_anchor;
            m_ptr = other.m_ptr;
            other.m_anchor = nullptr;
            other.m_ptr = nullptr;
        }
        return *this;
    }
    ~Ref() { Release(); }

    T* get() const { return m_anchor && m_anchor->object ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const Object*>(get()) == static_cast<const Object*>(o.get());
    }
    bool operator==(const T* p) const { return get() == p; }

    void Reset(T* object = nullptr) {
        Release();
        if (object) {
            m_anchor = static_cast<Object*>(object)->Anchor();
            ++m_anchor->refs;
            m_ptr = object;
        }
    }

private:
    void Release() {
        if (m_anchor && --m_anchor->refs == 0) delete m_anchor;
        m_anchor = nullptr;
        m_ptr = nullptr;
    }
    detail::Anchor* m_anchor = nullptr;
    T* m_ptr = nullptr;
};

}  // namespace engine
