/*
 * Makes the word lists on demand, passes changes on to them and tells the registered callbacks
 * afterwards. Access goes through List, which fills an empty slot from its file; the numeric entry
 * points check the type before they reach it. Changes finish before OnTmpShieldChanged runs, so a
 * callback that reads the lists sees the new words.
 */
#include "services/wordfilter/ShieldInfo.h"

#include <algorithm>

#include "services/wordfilter/Config.h"

namespace KVPublic::WordsCheck {

namespace {

std::string FileOf(ShieldType type) {
    switch (type) {
        case ShieldType::PUBLIC:
            return "chathy_public_cn.txt";
        case ShieldType::LANG:
            return Config::LangChatshieldName;
        case ShieldType::SENTENCE:
            return "black_public_cn.txt";
        case ShieldType::NAME:
            return "name_public_cn.txt";
        case ShieldType::NAME_AUDIT:
        case ShieldType::PUBLIC_AUDIT:
            return "sh.txt";
        case ShieldType::ALL:
            break;
    }
    return {};
}

bool IsListType(int32_t type) {
    return type >= 1 && type <= 6;
}

}  // namespace

ShieldInfo& ShieldInfo::GetInstance() {
    static ShieldInfo sInstance;
    return sInstance;
}

// The type must be 1 to 6, since it is not checked here: SENTENCE (3) uses slot 2, and ALL (99)
// would index far outside the array. The reference stays good until ResetLists.
WordsList& ShieldInfo::List(ShieldType type) {
    auto& slot = lists_[static_cast<size_t>(type) - 1];
    if (!slot) {
        slot = std::make_unique<WordsList>(FileOf(type));
        slot->Init();
    }
    return *slot;
}

std::array<WordsList*, 6> ShieldInfo::AllWordsList() {
    std::array<WordsList*, 6> all{};
    for (int32_t t = 1; t <= 6; ++t)
        all[static_cast<size_t>(t) - 1] = &List(static_cast<ShieldType>(t));
    return all;
}

WordsList* ShieldInfo::GetByType(int32_t type) {
    // ALL is not a single list, so 99 gives null as well.
    return IsListType(type) ? &List(static_cast<ShieldType>(type)) : nullptr;
}

std::u16string ShieldInfo::GetVersion(int32_t type) {
    WordsList* list = GetByType(type);
    // This is the version read from the file, which stays the same after UpdateFileInfo. Asking
    // for it loads the list if need be.
    return list ? list->VersionInf() : std::u16string();
}

template <class F>
void ShieldInfo::ForType(int32_t type, F f) {
    if (type == static_cast<int32_t>(ShieldType::ALL)) {
        // All six lists are changed before the single round of callbacks below, so no callback
        // sees the change half made.
        for (WordsList* list : AllWordsList())
            f(*list);
    } else if (IsListType(type)) {
        f(List(static_cast<ShieldType>(type)));
    }
    OnTmpShieldChanged();
}

void ShieldInfo::UpdateFileInfo(int32_t type, std::span<const std::u16string> listIn,
                                std::u16string_view strVersion) {
    if (!IsListType(type)) return;
    List(static_cast<ShieldType>(type)).UpdateFileInfo(listIn, strVersion);
    OnTmpShieldChanged();
}

void ShieldInfo::AddTmp(int32_t type, std::u16string_view word) {
    ForType(type, [&](WordsList& list) { list.AddTmp(word); });
}

void ShieldInfo::AddTmp(int32_t type, std::span<const std::u16string> words) {
    for (const auto& w : words)
        AddTmp(type, w);
}

void ShieldInfo::RemoveTmp(int32_t type, std::u16string_view word) {
    ForType(type, [&](WordsList& list) { list.RemoveTmp(word); });
}

void ShieldInfo::ClearTmp(int32_t type) {
    ForType(type, [](WordsList& list) { list.ClearTmp(); });
}

void ShieldInfo::AddRefresh(const void* key, std::function<void()> callback) {
    // An empty function is refused here because calling it later would throw.
    if (!key || !callback) return;
    auto same = [key](const auto& entry) { return entry.first == key; };
    // The first callback stays in force; to replace it, call RemoveRefresh with the key first.
    if (std::find_if(listRefresh.begin(), listRefresh.end(), same) != listRefresh.end()) return;
    listRefresh.emplace_back(key, std::move(callback));
}

void ShieldInfo::RemoveRefresh(const void* key) {
    std::erase_if(listRefresh, [key](const auto& entry) { return entry.first == key; });
}

void ShieldInfo::OnTmpShieldChanged() {
    // A callback may change the registrations: walk a copy of the keys and call each that is still there.
    std::vector<const void*> keys;
    keys.reserve(listRefresh.size());
    for (const auto& entry : listRefresh)
        keys.push_back(entry.first);
    // With A, B and C registered, C runs first; if it removes A, B still runs and A is skipped. A
    // key first added during the walk is not in the copy and waits for the next round. A callback
    // that changes words through this class starts another round inside this one.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        auto at = std::find_if(listRefresh.begin(), listRefresh.end(),
                               [k = *key](const auto& entry) { return entry.first == k; });
        if (at == listRefresh.end()) continue;
        auto callback = at->second;  // the entry may go while it runs
        callback();
    }
}

// Destroys the lists with their temporary words, so references and pointers handed out earlier
// must not be used again. No callback runs.
void ShieldInfo::ResetLists() {
    for (auto& list : lists_)
        list.reset();
}

}  // namespace KVPublic::WordsCheck
