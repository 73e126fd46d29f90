#pragma once
// VAvivozozo::Sample: one object as a memory page measured it: its name, the simple name of its own type
// (maybe more specific than the page's kind), its runtime memory size in bytes, and whether it looks like a
// duplicate of the one sorted before it. A copy: it outlives the object.
#include <cstdint>
#include <string>
#include <utility>

namespace VAvivozozo {

class Sample {
public:
    Sample(std::string name, std::string type, int64_t size)
        : m_Name(std::move(name)), m_Type(std::move(type)), m_Size(size) {}

    const std::string& Name() const { return m_Name; }
    const std::string& Type() const { return m_Type; }
    int64_t Size() const { return m_Size; }
    bool Highlight() const { return m_Highlight; }
    void Highlight(bool value) { m_Highlight = value; }

private:
    std::string m_Name;
    std::string m_Type;
    int64_t m_Size;
    bool m_Highlight = false;
};

}  // namespace VAvivozozo
