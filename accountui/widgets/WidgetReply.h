#pragma once
// How the widgets read a web reply (KVPublic::OlSdk::Plinth::UI::Common): `code` is the reply's "code" when
// it is a JSON integer, else none; `data` the "data" entry when it is an object, else null; Text(key) a text
// member of `data` only when it is a JSON string, else ""; Integer(key) a member of `data` that is a JSON
// integer or a text of decimal digits (an optional "-" first) within 64 bits, else 0. A reply without a
// usable code is raised as "n1001" by the widgets and goes no further.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/plinth/IResult.h"
#include "engine/text/Json.h"

namespace KVPublic::OlSdk::Plinth::UI::Common {

struct WidgetReply {
    std::optional<int64_t> code;
    const engine::Json* data = nullptr;

    explicit WidgetReply(const IResult& result);
    std::string Text(std::string_view key) const;
    int64_t Integer(std::string_view key) const;
    // The code raised for a refusal: "d" and the code.
    std::string Refusal() const { return "d" + std::to_string(code.value_or(0)); }
};

// Reads the reply; when it has no usable code raises "n1001" and answers none.
std::optional<WidgetReply> ReadReply(const IResult& result);
// The reply when the service accepted (code 0); else raises "n1001" or "d" and the code, and answers none.
std::optional<WidgetReply> AcceptedReply(const IResult& result);

}  // namespace KVPublic::OlSdk::Plinth::UI::Common
