/*
 * Turns spaced hexadecimal text into bytes and joins such pieces in the order given.
 */
#include "testkit/payment/WireBytes.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/text/Text.h"

namespace paymenttest {

engine::Bytes WireBytes(std::string_view text) {
    // Blanks go before decoding, so "0D 05" is decoded as "0D05".
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\t') digits += c;
    auto bytes = engine::text::HexDecode(digits);
    if (!bytes) {
        // Marks the test failed without ending it, hence the empty return.
        ADD_FAILURE() << "not a byte fixture: " << text;
        return {};
    }
    return *bytes;
}

engine::Bytes Cat(std::initializer_list<engine::Bytes> parts) {
    engine::Bytes out;
    for (const engine::Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace paymenttest
