#pragma once
// Reflected fields read from a JSON object: the part shared by the template reader and the resource-asset
// reader. Members are matched by field name (a list's items by position); a member of the wrong kind, a list
// shorter than the fields it feeds, or a member no field names is an error through Fail. Integers may be
// written as integral numbers with a fraction part (2.0). How object references are written is each
// reader's own (VisitRef).
#include <string>
#include <string_view>
#include <vector>

#include "engine/Fields.h"
#include "engine/text/Json.h"

namespace engine {

class JsonFieldReader : public FieldVisitor {
public:
    bool Reading() const override { return true; }
    void Visit(std::string_view name, bool& v) override;
    void Visit(std::string_view name, int64_t& v) override;
    void Visit(std::string_view name, double& v) override;
    void Visit(std::string_view name, std::string& v) override;
    void Visit(std::string_view name, Vec4& v) override;
    bool BeginList(std::string_view name, size_t& n) override;
    void EndList() override;
    bool BeginRecord(std::string_view name) override;
    void EndRecord() override;

    // Every member of the innermost open object must have been asked for by a field.
    void CheckConsumed();

protected:
    JsonFieldReader(const Json& fields, std::string rootName);

    // The member for the field `name` (the next item inside a list); none when the object lacks it.
    const Json* Get(std::string_view name);
    // The names of the open objects and lists from the root, each followed by ".".
    std::string Path() const;
    // Raises the reader's error for `field`; `why` says what was wrong ("expected a number").
    [[noreturn]] virtual void Fail(std::string_view field, const std::string& why) = 0;

private:
    struct Frame {
        const Json* json;
        size_t index;
        std::string name;
        std::vector<std::string> seen;
    };
    std::vector<Frame> m_stack;
};

}  // namespace engine
