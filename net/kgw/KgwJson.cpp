/*
 * Writes request records as one-line JSON and reads the gateway's answers into records. Writing
 * passes through Dump, which replaces ill-formed UTF-8 first. Reading passes through Read, which
 * parses, checks shape and depth and then runs a lambda that picks out the members. The member
 * helpers throw Unreadable on a wrong type, and Read turns that into nullopt with a reason; an
 * absent member leaves the record's default.
 */
#include "net/kgw/KgwJson.h"

#include <exception>
#include <utility>
#include <vector>

#include "engine/Bytes.h"
#include "engine/text/Text.h"

namespace KVPublic::KGW {
namespace {

using engine::Json;

// Every text and member name of a value with ill-formed UTF-8 replaced, so that writing cannot fail.
Json Valid(const Json& j) {
    if (j.is_string()) return engine::text::ToValidUtf8(engine::AsBytes(j.get_ref<const std::string&>()));
    if (j.is_array()) {
        Json out = Json::array();
        for (const auto& e : j)
            out.push_back(Valid(e));
        return out;
    }
    if (j.is_object()) {
        Json out = Json::object();
        // Two names that differ only in ill-formed bytes can become equal here, and then the later
        // value wins.
        for (auto it = j.begin(); it != j.end(); ++it)
            out[engine::text::ToValidUtf8(engine::AsBytes(it.key()))] = Valid(it.value());
        return out;
    }
    // Numbers, booleans and null hold no text and are copied as they are.
    return j;
}

// Whether every text and member name is well-formed UTF-8 (the common case, written without a copy).
bool AllValid(const Json& j) {
    if (j.is_string()) return engine::text::IsValidUtf8(j.get_ref<const std::string&>());
    if (j.is_array()) {
        for (const auto& e : j)
            if (!AllValid(e)) return false;
    } else if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!engine::text::IsValidUtf8(it.key()) || !AllValid(it.value())) return false;
    }
    return true;
}

// Replacing through ToValidUtf8 before the dump makes the output agree with that function's
// result. The arguments give a single line without indentation and keep non-ASCII characters as
// UTF-8 instead of escapes.
std::string Dump(const Json& j) {
    if (AllValid(j)) return j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return Valid(j).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Nesting depth without recursion ("[[1]]" is 2), stopping once past `limit`.
bool DepthWithin(const Json& root, int limit) {
    // The explicit stack keeps deeply nested input from using up the call stack. For "[[1]]" with
    // limit 1 the outer array has depth 1 and passes, the inner one has depth 2 and ends the walk
    // with false. Plain values are skipped and add no depth.
    std::vector<std::pair<const Json*, int>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [j, depth] = stack.back();
        stack.pop_back();
        if (!j->is_structured()) continue;
        if (depth > limit) return false;
        for (const auto& e : *j)
            stack.emplace_back(&e, depth + 1);
    }
    return true;
}

// The reason for refusing an answer, thrown by the helpers. It does not derive from
// std::exception, so Read has a catch of its own for it.
struct Unreadable {
    std::string why;
};

// The path leads to the exact place, as in: member "servers[0].s[1].normal": expected an array.
[[noreturn]] void Fail(const std::string& path, const char* expected) {
    throw Unreadable{"member \"" + path + "\": expected " + expected};
}

// Absent and null both leave the target untouched. An integer is accepted as its decimal text, so
// 80 and "80" read the same; fractions, booleans, lists and objects are refused.
void Text(const Json& o, const char* name, std::string& out, const std::string& path = "") {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return;
    if (it->is_string())
        out = it->get<std::string>();
    else if (it->is_number_integer())
        out = it->dump();
    else
        Fail(path + name, "a text");
}

void Int32(const Json& o, const char* name, int32_t& out, const std::string& path = "") {
    auto it = o.find(name);
    if (it == o.end()) return;
    // Non-negative integers are parsed as unsigned and are compared as such, since a value above
    // the int64 range would change when read as signed. 2147483647 passes and 2147483648 is
    // refused. Unlike in Text, null is refused, and so are 1.0 and "1".
    if (it->is_number_unsigned() && it->get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)) {
        out = static_cast<int32_t>(it->get<uint64_t>());
    } else if (it->is_number_integer() && !it->is_number_unsigned() && it->get<int64_t>() >= INT32_MIN &&
               it->get<int64_t>() <= INT32_MAX) {
        out = static_cast<int32_t>(it->get<int64_t>());
    } else {
        Fail(path + name, "an int32 integer");
    }
}

// A list member; null counts as absent.
const Json* List(const Json& o, const char* name, const std::string& path) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return nullptr;
    if (!it->is_array()) Fail(path + name, "an array");
    // Points into the parsed document and is valid only while that lives, which covers the run of
    // the lambda in Read.
    return &*it;
}

void TextList(const Json& o, const char* name, std::optional<std::vector<std::string>>& out,
              const std::string& path = "") {
    const Json* list = List(o, name, path);
    if (!list) return;
    // Collected apart and moved out at the end, so a bad element leaves the target unchanged. An
    // empty array gives an empty list, an absent or null one gives none. A null element is
    // refused.
    std::vector<std::string> items;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& e = (*list)[i];
        if (e.is_string())
            items.push_back(e.get<std::string>());
        else if (e.is_number_integer())
            items.push_back(e.dump());
        else
            Fail(path + name + "[" + std::to_string(i) + "]", "a text");
    }
    out = std::move(items);
}

const Json& Object(const Json& j, const std::string& path) {
    if (!j.is_object()) Fail(path, "an object");
    return j;
}

// The checks run from cheap to specific: parse, object, depth, then members. The record is local,
// so a half-filled one never reaches the caller. The error pointer may be null, and on success its
// text is not touched.
template <class R, class F>
std::optional<R> Read(std::string_view text, std::string* error, F&& fill) {
    std::string why;
    auto j = engine::json::TryParse(text, &why);
    try {
        if (!j) throw Unreadable{why};
        if (!j->is_object()) throw Unreadable{"not a JSON object"};
        if (!DepthWithin(*j, KgwJson::kMaxDepth)) throw Unreadable{"nested too deeply"};
        R record{};
        fill(*j, record);
        return record;
    } catch (const Unreadable& u) {
        if (error) *error = u.why;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

}  // namespace

std::string KgwJson::Write(const KgwParam& param) {
    return Dump(engine::json::ToJson(param));
}

std::string KgwJson::Write(const KgwResultInfo& result) {
    return Dump(engine::json::ToJson(result));
}

// The numbers of a token answer are kept as texts here and converted later by KGWManager, which
// refuses those that are not decimal.
std::optional<TokenInfoForJson> KgwJson::ReadTokenInfo(std::string_view text, std::string* error) {
    return Read<TokenInfoForJson>(text, error, [](const Json& j, TokenInfoForJson& r) {
        Text(j, "bsid", r.bsid);
        Text(j, "desc", r.desc);
        Text(j, "ip", r.ip);
        Text(j, "op", r.op);
        Text(j, "port", r.port);
        Text(j, "result", r.result);
        Text(j, "token", r.token);
        const Json* servers = List(j, "servers", "");
        if (!servers) return;
        // Set before the loop so that an empty array differs from an absent one.
        r.servers.emplace();
        for (size_t i = 0; i < servers->size(); ++i) {
            std::string at = "servers[" + std::to_string(i) + "]";
            // A null server is refused with its index, whereas a null element in its "s" list is
            // accepted below.
            const Json& server = Object((*servers)[i], at);
            KgwServerForJson out;
            if (const Json* s = List(server, "s", at + ".")) {
                out.s.emplace();
                for (size_t k = 0; k < s->size(); ++k) {
                    std::string sat = at + ".s[" + std::to_string(k) + "]";
                    KgwSForJson e;  // a null element is an entry without lists, which the client skips
                    if (!(*s)[k].is_null()) {
                        const Json& entry = Object((*s)[k], sat);
                        TextList(entry, "normal", e.normal, sat + ".");
                        TextList(entry, "echo", e.echo, sat + ".");
                    }
                    out.s->push_back(std::move(e));
                }
            }
            r.servers->push_back(std::move(out));
        }
    });
}

// Here bsid, port and s_type must be JSON integers: "port":"80" is refused, though ReadTokenInfo
// accepts it.
std::optional<KgwDelayInfoForJson> KgwJson::ReadDelayInfo(std::string_view text, std::string* error) {
    return Read<KgwDelayInfoForJson>(text, error, [](const Json& j, KgwDelayInfoForJson& r) {
        Int32(j, "bsid", r.bsid);
        Text(j, "ip", r.ip);
        Text(j, "keep_params", r.keep_params);
        Text(j, "op", r.op);
        Int32(j, "port", r.port);
        TextList(j, "s", r.s);
        Int32(j, "s_type", r.s_type);
        Text(j, "token", r.token);
    });
}

}  // namespace KVPublic::KGW
