#include "services/wordfilter/DictStringList.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace KVPublic::WordsCheck {

void DictStringList::Init(std::span<const std::u16string> listIn) {
    dicStringList.clear();
    std::unordered_set<std::u16string_view> seen;
    seen.reserve(listIn.size());
    for (const auto& entry : listIn) {
        if (entry.empty() || !seen.insert(entry).second) continue;
        dicStringList[entry[0]].push_back(entry);
    }
    for (auto& [unit, entries] : dicStringList)
        std::stable_sort(
            entries.begin(), entries.end(),
            [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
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
