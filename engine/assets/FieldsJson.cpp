/*
 * Walks a JSON tree in step with the visitor calls and copies its members into the visited fields.
 * A stack of frames marks the open objects and lists, and Get looks each field up in the top
 * frame. A Begin call that returns true has pushed a frame and needs its matching End call; one
 * that returns false has pushed nothing. When Get finds no member, the field keeps the value it
 * had.
 */
#include "engine/assets/FieldsJson.h"

#include <algorithm>

namespace engine {

// Frames hold pointers into the caller's JSON, so it must outlive the reader.
JsonFieldReader::JsonFieldReader(const Json& fields, std::string rootName) {
    m_stack.push_back({&fields, 0, std::move(rootName), {}});
}

void JsonFieldReader::Visit(std::string_view name, bool& v) {
    if (const Json* j = Get(name)) {
        if (!j->is_boolean()) Fail(name, "expected true or false");
        v = j->get<bool>();
    }
}

void JsonFieldReader::Visit(std::string_view name, int64_t& v) {
    if (const Json* j = Get(name)) {
        // A float is accepted only if it survives the trip through int64_t: 2.0 does, while 2.5
        // becomes 2, compares unequal and fails.
        if (j->is_number_integer()) {
            v = j->get<int64_t>();
        } else if (j->is_number_float() &&
                   j->get<double>() == static_cast<double>(static_cast<int64_t>(j->get<double>()))) {
            v = static_cast<int64_t>(j->get<double>());
        } else {
            Fail(name, "expected an integer");
        }
    }
}

void JsonFieldReader::Visit(std::string_view name, double& v) {
    if (const Json* j = Get(name)) {
        if (!j->is_number()) Fail(name, "expected a number");
        v = j->get<double>();
    }
}

void JsonFieldReader::Visit(std::string_view name, std::string& v) {
    if (const Json* j = Get(name)) {
        if (!j->is_string()) Fail(name, "expected a text");
        v = j->get<std::string>();
    }
}

void JsonFieldReader::Visit(std::string_view name, Vec4& v) {
    if (const Json* j = Get(name)) {
        if (!j->is_array() || j->size() > 4) Fail(name, "expected an array of up to four numbers");
        float* out[4] = {&v.x, &v.y, &v.z, &v.w};
        // A short array sets only the leading components: [1, 2] writes x and y and leaves z and w
        // alone.
        for (size_t i = 0; i < j->size(); ++i) {
            if (!(*j)[i].is_number()) Fail(name, "expected an array of up to four numbers");
            *out[i] = (*j)[i].get<float>();
        }
    }
}

bool JsonFieldReader::BeginList(std::string_view name, size_t& n) {
    const Json* j = Get(name);
    if (!j) return false;
    if (!j->is_array()) Fail(name, "expected an array");
    n = j->size();
    m_stack.push_back({j, 0, std::string(name), {}});
    return true;
}

void JsonFieldReader::EndList() {
    m_stack.pop_back();
}

bool JsonFieldReader::BeginRecord(std::string_view name) {
    const Json* j = Get(name);
    if (!j) return false;
    if (!j->is_object()) Fail(name, "expected an object");
    m_stack.push_back({j, 0, std::string(name), {}});
    return true;
}

void JsonFieldReader::EndRecord() {
    CheckConsumed();
    m_stack.pop_back();
}

// EndRecord calls this before popping its frame. The root frame comes from the constructor, so its
// members are checked only by a direct call.
void JsonFieldReader::CheckConsumed() {
    const Frame& f = m_stack.back();
    if (!f.json->is_object()) return;
    for (auto it = f.json->begin(); it != f.json->end(); ++it)
        if (std::find(f.seen.begin(), f.seen.end(), it.key()) == f.seen.end())
            Fail(it.key(), "no such field");
}

const Json* JsonFieldReader::Get(std::string_view name) {
    Frame& f = m_stack.back();
    if (f.json->is_array()) {
        // Inside a list the name is ignored and each call takes the next item.
        if (f.index >= f.json->size()) Fail(f.name, "list shorter than expected");
        return &(*f.json)[f.index++];
    }
    f.seen.emplace_back(name);
    auto it = f.json->find(std::string(name));
    return it == f.json->end() ? nullptr : &*it;
}

// A list "items" under a root "a" gives "a.items."; item positions are not included.
std::string JsonFieldReader::Path() const {
    std::string path;
    for (const Frame& f : m_stack)
        path += f.name + ".";
    return path;
}

}  // namespace engine
