#pragma once
// Field reflection: a component (or any record) lists its fields once in Reflect(FieldVisitor&), and that one
// list serves loading from a template file, writing one, and cloning (with references into the cloned tree
// re-pointed at the clone). Fields are visited in the same order every time.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class FieldVisitor;

template <class T>
concept Reflectable = requires(T& t, FieldVisitor& v) {
    t.Reflect(v);
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    // True while fields are being written into the object (loading, clone target); false while read out.
    virtual bool Reading() const = 0;

    virtual void Visit(std::string_view name, bool& v) = 0;
    virtual void Visit(std::string_view name, int64_t& v) = 0;
    virtual void Visit(std::string_view name, double& v) = 0;
    virtual void Visit(std::string_view name, std::string& v) = 0;
    virtual void Visit(std::string_view name,
                       Vec4& v) = 0;  // Vec2, Vec3, Quat, Color and Rect travel as Vec4
    // A reference to another engine object (null allowed). `isA` tells whether an object fits the declared
    // type of the field (derived types included); `type` is that declared type.
    using IsA = bool (*)(const Object*);
    virtual void VisitRef(std::string_view name, Object*& object, const std::type_info& type, IsA isA) = 0;
    // A list: when reading, `count` is set to the stored length. Elements follow as unnamed fields.
    // Returns false when the field is absent (reading) so the list keeps its value.
    virtual bool BeginList(std::string_view name, size_t& count) = 0;
    virtual void EndList() = 0;
    // A nested record. Returns false when absent (reading).
    virtual bool BeginRecord(std::string_view name) = 0;
    virtual void EndRecord() = 0;

    template <class T>
    void Field(std::string_view name, T& value);
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Type = T;
};
}  // namespace detail

template <class T>
void FieldVisitor::Field(std::string_view name, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        Visit(name, value);
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        int64_t v = static_cast<int64_t>(value);
        Visit(name, v);
        if (Reading()) value = static_cast<T>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        double v = value;
        Visit(name, v);
        if (Reading()) value = static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        Visit(name, value);
    } else if constexpr (std::is_same_v<T, Vec4>) {
        Visit(name, value);
    } else if constexpr (std::is_same_v<T, Vec2>) {
        Vec4 v{value.x, value.y, 0, 0};
        Visit(name, v);
        if (Reading()) value = {v.x, v.y};
    } else if constexpr (std::is_same_v<T, Vec3>) {
        Vec4 v{value.x, value.y, value.z, 0};
        Visit(name, v);
        if (Reading()) value = {v.x, v.y, v.z};
    } else if constexpr (std::is_same_v<T, Quat>) {
        Vec4 v{value.x, value.y, value.z, value.w};
        Visit(name, v);
        if (Reading()) value = {v.x, v.y, v.z, v.w};
    } else if constexpr (std::is_same_v<T, Color>) {
        Vec4 v{value.r, value.g, value.b, value.a};
        Visit(name, v);
        if (Reading()) value = {v.x, v.y, v.z, v.w};
    } else if constexpr (std::is_same_v<T, Rect>) {
        Vec4 v{value.x, value.y, value.width, value.height};
        Visit(name, v);
        if (Reading()) value = {v.x, v.y, v.z, v.w};
    } else if constexpr (detail::IsRef<T>::value) {
        using U = typename detail::IsRef<T>::Type;
        Object* o = value.get();
        VisitRef(name, o, typeid(U), [](const Object* x) { return dynamic_cast<const U*>(x) != nullptr; });
        if (Reading()) value = dynamic_cast<U*>(o);
    } else if constexpr (detail::IsVector<T>::value) {
        size_t n = value.size();
        if (!BeginList(name, n)) return;
        if (Reading()) value.resize(n);
        for (auto& element : value)
            Field({}, element);
        EndList();
    } else if constexpr (Reflectable<T>) {
        if (!BeginRecord(name)) return;
        value.Reflect(*this);
        EndRecord();
    } else {
        static_assert(sizeof(T) == 0, "field type not supported by FieldVisitor");
    }
}

}  // namespace engine
