#pragma once
// Text assets: bytes as stored, and the same bytes as text.
#include <string>

#include "engine/Bytes.h"
#include "engine/assets/Asset.h"

namespace engine {

class TextAsset : public Asset {
public:
    TextAsset() = default;
    explicit TextAsset(Bytes bytes) : m_bytes(std::move(bytes)) {}
    const char* KindName() const override { return "TextAsset"; }
    const Bytes& GetBytes() const { return m_bytes; }
    // The bytes as text, unchanged (no decoding, byte-order mark kept).
    std::string Text() const { return ToText(m_bytes); }

private:
    Bytes m_bytes;
};

}  // namespace engine
