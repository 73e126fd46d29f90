#pragma once
// The JSON form of an object tree: the inverse of Template::FromJson (docs/formats.md "Templates"), so a
// tree built in code can be kept as a template file and read back equal. Every object writes its name,
// activation, layer, tag and pose where they differ from a new object's; each component writes its type, its
// enabled flag when off, and only the reflected fields whose values differ from those of a freshly made
// component of its type, so files stay small. References into the tree are {"ref": path} relative to the
// written root (with "component" where the first fitting component of the object is another one), assets are
// {"asset": name}. Handlers added at run time are not fields and are not written; persistent calls are.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/text/Json.h"

namespace engine {

class TemplateWriter {
public:
    // A top-level reference field that points at an object outside the written tree.
    struct OutsideRef {
        std::string object;     // path of the component's object below the written root ("" the root)
        std::string component;  // the component's dotted type name
        std::string field;      // the field's name
        const Object* target;
    };
    // Takes references that leave the tree (the field is then left out). Without it, such a reference, or
    // one nested in a list or record, is an engine::FormatError naming the object, component and field.
    std::function<void(const OutsideRef&)> onOutside;
    // Objects below the root that are not written, with everything below them (parts kept in templates of
    // their own); a reference into them counts as leaving the tree.
    std::function<bool(const GameObject&)> leaveOut;

    // The JSON form of `root` and everything below it. Objects or components being destroyed are left out,
    // as a clone leaves them out. A reference the reader could not resolve back to the same object (two
    // siblings of one name, two components of one type) is an engine::FormatError.
    Json Write(const GameObject& root) const;

    // The text of a template as files keep it: two-space indents, with arrays of numbers and small objects
    // on one line; a final line break.
    static std::string Text(const Json& json);
};

}  // namespace engine
