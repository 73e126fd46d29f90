/*
 * Keeps file entries and temporary words apart, so that replacing or clearing one leaves the other
 * alone, and joins them only when StringList is read.
 */
#include "services/wordfilter/WordsList.h"

#include <algorithm>

#include "services/wordfilter/CheckComon.h"

namespace KVPublic::WordsCheck {

WordsList::WordsList(std::string strName) : FileName(std::move(strName)) {}

void WordsList::Init() {
    CheckComon::GetStringListFromFile(FileName, listFromFile, FVersion);
    // Makes an update that carries the file's own version count as already applied.
    CurVersion = FVersion;
}

const std::vector<std::u16string>& WordsList::StringList() {
    // The returned reference is to this shared member, so a later call overwrites what an earlier
    // caller still holds.
    listTotal.clear();
    listTotal.reserve(listFromFile.size() + listTmp.size());
    listTotal.insert(listTotal.end(), listFromFile.begin(), listFromFile.end());
    listTotal.insert(listTotal.end(), listTmp.begin(), listTmp.end());
    return listTotal;
}

void WordsList::UpdateFileInfo(std::span<const std::u16string> listIn, std::u16string_view strVersion) {
    // An empty update leaves CurVersion alone too, so the same version can still arrive later with
    // entries.
    if (listIn.empty() || strVersion == CurVersion) return;
    CurVersion = std::u16string(strVersion);
    listFromFile.assign(listIn.begin(), listIn.end());
}

void WordsList::AddTmp(std::u16string_view word) {
    if (word.empty()) return;
    if (std::find(listTmp.begin(), listTmp.end(), word) == listTmp.end()) listTmp.emplace_back(word);
}

void WordsList::AddTmp(std::span<const std::u16string> words) {
    for (const auto& w : words)
        AddTmp(w);
}

void WordsList::RemoveTmp(std::u16string_view word) {
    if (word.empty()) return;
    // AddTmp keeps words unique, so erasing one match is enough; an equal file entry stays.
    if (auto at = std::find(listTmp.begin(), listTmp.end(), word); at != listTmp.end()) listTmp.erase(at);
}

void WordsList::ClearTmp() {
    listTmp.clear();
}

}  // namespace KVPublic::WordsCheck
