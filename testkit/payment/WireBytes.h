#pragma once
// Byte fixtures written as the docs write them: two hexadecimal digits a byte, separated by blanks
// ("0D 05 07 41 31"), and their joining. Part of the test kit, never of the program.
#include <initializer_list>
#include <string_view>

#include "engine/Bytes.h"

namespace paymenttest {

// The bytes of `text`; a malformed text (a lone digit, a character that is no digit or blank) fails the
// calling test and gives no bytes.
engine::Bytes WireBytes(std::string_view text);

// The pieces one after the other (a message put together from fixtures and texts).
engine::Bytes Cat(std::initializer_list<engine::Bytes> parts);

}  // namespace paymenttest
