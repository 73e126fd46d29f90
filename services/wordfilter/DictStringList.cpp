#include "services/wordfilter/DictStringList.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace KVPublic::WordsCheck {

void DictStringList::Init(std::span<const std::u16string> listIn) {
    dicStringList.clear();
    byPair_.clear();
    singles_.clear();
    std::unordered_set<std::u16string_view> seen;
    seen.reserve(listIn.size());
    for (const auto& entry : listIn) {
        if (entry.empty() || !seen.insert(entry).second) continue;
        dicStringList[entry[0]].push_back(entry);
    }
    for (auto& [unit, entries] : dicStringList) {
        std::stable_sort(
            entries.begin(), entries.end(),
            [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
        for (const auto& e : entries) {
            if (e.size() == 1)
                singles_[unit] = &e;
            else
                byPair_[static_cast<uint32_t>(unit) << 16 | e[1]].push_back(&e);
        }
    }
}

DictStringList::Candidates DictStringList::GetCandidates(char16_t c, char32_t c2) const {
    Candidates found;
    if (c2 < kNoUnit)
        if (auto at = byPair_.find(static_cast<uint32_t>(c) << 16 | c2); at != byPair_.end())
            found.longer = at->second;
    if (auto at = singles_.find(c); at != singles_.end()) found.single = at->second;
    return found;
}

const std::vector<std::u16string>* DictStringList::GetStringList(char16_t c) const {
    auto at = dicStringList.find(c);
    return at == dicStringList.end() ? nullptr : &at->second;
}

void DictStringList::InsertByLength(std::vector<std::u16string>& listStr, std::u16string str) {
    auto at = std::find_if(listStr.begin(), listStr.end(),
                           [&](const std::u16string& e) { return e.size() < str.size(); });
    listStr.insert(at, std::move(str));
}

}  // namespace KVPublic::WordsCheck
