#pragma once
// KVPublic::WordsCheck::DictStringList: the first-unit index of a word list that the masking scan reads: for
// a UTF-16 unit, the entries that begin with it, longest first, entries of equal length in list order, each
// entry once. Built in one pass with a hash set for membership and a stable sort per unit, so a list of 100k
// entries builds in linear time. Main thread only.
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace KVPublic::WordsCheck {

class DictStringList {
public:
    // Rebuilds the index from the list; empty entries (which have no first unit) are left out.
    void Init(std::span<const std::u16string> listIn);
    // The entries beginning with c, longest first; none when no entry does.
    const std::vector<std::u16string>* GetStringList(char16_t c) const;
    // Inserts str before the first entry strictly shorter than it, else at the end.
    static void InsertByLength(std::vector<std::u16string>& listStr, std::u16string str);

private:
    std::unordered_map<char16_t, std::vector<std::u16string>> dicStringList;
};

}  // namespace KVPublic::WordsCheck
