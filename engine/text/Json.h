#pragma once
// The project's one JSON type and its text form, plus a small record mapper.
//
// engine::Json keeps object members in the order they were read or added, and keeps the kind of every number:
// an integer (64 bits; a 32-bit integer is an integer that fits) stays apart from a floating-point number, so
// "1" and "1.0" read back as they were written.
//
// Text rules (docs/formats.md, "JSON"):
// - Parse accepts one JSON value with surrounding white space and an optional leading UTF-8 byte-order mark.
//   Malformed text, invalid UTF-8, numbers beyond the range of a double (NaN and infinity do not exist in
//   JSON) and nesting deeper than kMaxDepth fail with engine::FormatError naming the line, column and byte.
//   A duplicate member keeps its first position and takes the later value. An integer beyond 64 bits is read
//   as a floating-point number.
// - Dump writes compact text (no white space), UTF-8 as is (DumpAscii: escaped to ASCII), short escapes,
//   numbers in their shortest round-trip form. A NaN or infinite number, or a text that is not UTF-8, fails
//   with engine::ArgumentError.
//
// Records: a record type lists its fields once, in declaration order, through a static Fields():
//
//   struct PackageInfo {
//       std::string name;
//       int64_t size = 0;
//       std::vector<std::string> files;
//       static auto Fields() {
//           using engine::json::Field;
//           return std::tuple{Field("name", &PackageInfo::name), Field("size", &PackageInfo::size),
//                             Field("files", &PackageInfo::files)};
//       }
//   };
//
// ToJson writes every field, in that order. FromJson reads members by exact, case-sensitive name and leaves
// every field whose member is absent at the value it had; unknown members are ignored. The member kinds each
// field type accepts are listed in docs/formats.md; a wrong kind fails with engine::FormatError naming the
// member's path (for example "tips[2].weight").
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

namespace json {

// Deepest nesting of arrays and objects Parse accepts ("[[1]]" has depth 2).
inline constexpr int kMaxDepth = 512;

// Parses one JSON text; throws engine::FormatError on any fault.
Json Parse(std::string_view text);
// The same without an exception: empty on any fault, with the error text in *error when given.
std::optional<Json> TryParse(std::string_view text, std::string* error = nullptr);
// Compact text of a value; throws engine::ArgumentError for a NaN or infinite number or a text that is not
// UTF-8.
std::string Dump(const Json& value);
// The same with DEL and every character above it written as a lower-case "\uXXXX" escape (a surrogate pair
// outside the Basic Multilingual Plane), so the text is pure ASCII and any JSON reader gets the same value.
std::string DumpAscii(const Json& value);

// One field of a record: its member name and the pointer to the data member.
template <class C, class M>
struct FieldRef {
    const char* name;
    M C::*member;
};

template <class C, class M>
constexpr FieldRef<C, M> Field(const char* name, M C::*member) {
    return {name, member};
}

template <class T>
concept Record = requires {
    T::Fields();
};

namespace detail {

// The member path of a value being read, kept on the stack and turned into text only for an error message.
struct Path {
    const Path* parent = nullptr;
    const char* name = nullptr;  // a member name, or null for an array index
    size_t index = 0;
};

[[noreturn]] void Fail(const Path* path, std::string_view expected, const Json& found);

int64_t ReadInteger(const Json& j, const Path* path, int64_t min, int64_t max);
double ReadDouble(const Json& j, const Path* path);
float ReadFloat(const Json& j, const Path* path);
bool ReadBool(const Json& j, const Path* path);
void ReadString(const Json& j, const Path* path, std::string& out);
Json WriteFloat(float v);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class T, class C, class A>
struct IsMap<std::map<std::string, T, C, A>> : std::true_type {};

template <class T>
inline constexpr bool kSupported =
    std::is_same_v<T, bool> ||
    (std::is_integral_v<T> && std::is_signed_v<T>) || std::is_same_v<T, float> || std::is_same_v<T, double> ||
    std::is_same_v<T, std::string> || std::is_same_v<T, Json> || IsOptional<T>::value || IsVector<T>::value
    || IsMap<T>::value || Record<T>;

template <class T>
Json Write(const T& v);
template <class T>
void Read(const Json& j, const Path* path, T& out);

template <Record T>
Json WriteRecord(const T& r) {
    Json out = Json::object();
    std::apply([&](const auto&... f) { ((out[f.name] = Write(r.*(f.member))), ...); }, T::Fields());
    return out;
}

template <Record T>
void ReadRecord(const Json& j, const Path* path, T& r) {
    std::apply(
        [&](const auto&... f) {
            auto one = [&](const auto& field) {
                auto it = j.find(field.name);
                if (it == j.end()) return;
                Path here{path, field.name, 0};
                Read(*it, &here, r.*(field.member));
            };
            (one(f), ...);
        },
        T::Fields());
}

template <class T>
Json Write(const T& v) {
    static_assert(kSupported<T>, "engine::json: field type not supported by the record mapper");
    if constexpr (std::is_same_v<T, float>) {
        return WriteFloat(v);
    } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> ||
                         std::is_same_v<T, std::string> || std::is_same_v<T, Json>) {
        return Json(v);
    } else if constexpr (IsOptional<T>::value) {
        return v ? Write(*v) : Json(nullptr);
    } else if constexpr (IsVector<T>::value) {
        Json out = Json::array();
        for (const auto& e : v)
            out.push_back(Write(e));
        return out;
    } else if constexpr (IsMap<T>::value) {
        Json out = Json::object();
        for (const auto& [k, e] : v)
            out[k] = Write(e);
        return out;
    } else {
        return WriteRecord(v);
    }
}

template <class T>
void Read(const Json& j, const Path* path, T& out) {
    static_assert(kSupported<T>, "engine::json: field type not supported by the record mapper");
    if constexpr (std::is_same_v<T, Json>) {
        out = j;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
        } else {
            typename T::value_type v{};
            Read(j, path, v);
            out = std::move(v);
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        ReadString(j, path, out);
    } else if (j.is_null()) {
        // null stands for "none": lists and maps become empty; numbers, booleans and records keep their
        // value.
        if constexpr (IsVector<T>::value || IsMap<T>::value) out.clear();
    } else if constexpr (std::is_same_v<T, bool>) {
        out = ReadBool(j, path);
    } else if constexpr (std::is_integral_v<T>) {
        out = static_cast<T>(
            ReadInteger(j, path, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    } else if constexpr (std::is_same_v<T, float>) {
        out = ReadFloat(j, path);
    } else if constexpr (std::is_same_v<T, double>) {
        out = ReadDouble(j, path);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) Fail(path, "an array", j);
        T items;
        items.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            Path here{path, nullptr, i};
            typename T::value_type v{};
            Read(j[i], &here, v);
            items.push_back(std::move(v));
        }
        out = std::move(items);
    } else if constexpr (IsMap<T>::value) {
        if (!j.is_object()) Fail(path, "an object", j);
        T items;
        for (auto it = j.begin(); it != j.end(); ++it) {
            Path here{path, it.key().c_str(), 0};
            Read(it.value(), &here, items[it.key()]);
        }
        out = std::move(items);
    } else {
        if (!j.is_object()) Fail(path, "an object", j);
        ReadRecord(j, path, out);
    }
}

}  // namespace detail

// The JSON object of a record: every field, in declaration order.
template <Record T>
Json ToJson(const T& record) {
    return detail::WriteRecord(record);
}

// Reads the members of `j` (which must be an object) into `record`; fields without a member keep their value.
// Throws engine::FormatError naming the member for a value of the wrong kind; `record` may then be partly
// read.
template <Record T>
void FromJson(const Json& j, T& record) {
    if (!j.is_object()) detail::Fail(nullptr, "an object", j);
    detail::ReadRecord(j, nullptr, record);
}

// A default-constructed record with the members of `j` read into it.
template <Record T>
T FromJson(const Json& j) {
    T record{};
    FromJson(j, record);
    return record;
}

}  // namespace json
}  // namespace engine
