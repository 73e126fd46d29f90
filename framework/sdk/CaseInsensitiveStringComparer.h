#pragma once
// The name comparison of INI documents: equal when equal ignoring letter case (simple Unicode case folding,
// ASCII without a table look-up), hashed over the folded characters, so "Setting", "SETTING" and "setting"
// are one name. Ill-formed UTF-8 bytes compare as themselves. Also the trims of INI text, over the Unicode
// White_Space set (U+FEFF is not in it).
#include <cstddef>
#include <string_view>

namespace KVPublic {

class CaseInsensitiveStringComparer {
public:
    static bool Equals(std::string_view a, std::string_view b);
    static size_t GetHashCode(std::string_view s);

    // For unordered containers, with look-ups by std::string_view that allocate nothing.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return GetHashCode(s); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return Equals(a, b); }
    };

    static bool IsWhiteSpace(char32_t c);
    static std::string_view TrimStart(std::string_view s);
    static std::string_view TrimEnd(std::string_view s);
    static std::string_view Trim(std::string_view s) { return TrimEnd(TrimStart(s)); }
};

}  // namespace KVPublic
