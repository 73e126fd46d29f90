#pragma once
// KVPublic::WordsCheck::DictStringList: the first-unit index of a word list that the masking scan reads: for
// a UTF-16 unit, the entries that begin with it, longest first, entries of equal length in list order, each
// entry once. The entries are held once, in one array sorted by first unit (a hash set for membership and one
// stable sort, no list search per entry and no list per unit), so a rebuild stays cheap. For the scan it also
// orders each unit's entries by their second unit, so that a position asks only for the entries that can
// match there: the entries of one first unit may be hundreds (a Latin letter of a large list), those of two
// units a handful. Main thread only.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KVPublic::WordsCheck {

class DictStringList {
public:
    // The entries that can start at a position whose unit is c and whose next unit (spaces passed over) is
    // c2: those beginning with c and c2, longest first, then the one-unit entry c when there is one. The
    // order of GetStringList(c) with the others left out.
    struct Candidates {
        std::span<const std::u16string* const> longer;
        const std::u16string* single = nullptr;
        bool Empty() const { return longer.empty() && !single; }
    };

    DictStringList() = default;
    DictStringList(const DictStringList&) = delete;  // the pair index points into the entries
    DictStringList& operator=(const DictStringList&) = delete;
    DictStringList(DictStringList&&) = default;
    DictStringList& operator=(DictStringList&&) = default;

    // Rebuilds the index from the list; empty entries (which have no first unit) are left out.
    void Init(std::span<const std::u16string> listIn);
    // The entries beginning with c, longest first; empty when no entry does.
    std::span<const std::u16string> GetStringList(char16_t c) const;
    // c2 is ignored at the end of the text (kNoUnit): then only the one-unit entry can match.
    static constexpr char32_t kNoUnit = 0x10000;
    Candidates GetCandidates(char16_t c, char32_t c2) const;
    // Inserts str before the first entry strictly shorter than it, else at the end.
    static void InsertByLength(std::vector<std::u16string>& listStr, std::u16string str);

private:
    using Range = std::pair<uint32_t, uint32_t>;  // [first, last) in one of the arrays
    std::vector<std::u16string> entries_;         // by first unit, then longest first, then list order
    std::unordered_map<char16_t, Range> byFirst_;
    std::vector<const std::u16string*> pairs_;    // entries of 2 units or more by (first, second) unit
    std::unordered_map<uint32_t, Range> byPair_;  // first << 16 | second
    std::unordered_map<char16_t, const std::u16string*> singles_;
};

}  // namespace KVPublic::WordsCheck
