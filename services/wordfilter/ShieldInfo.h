#pragma once
// KVPublic::WordsCheck::ShieldInfo: the process-wide registry of the word filter's six lists (ShieldType),
// each made and loaded from its file on first access and never read again, and of the refresh callbacks
// through which the checkers rebuild their working lists when temporary words or file entries change.
//
// The registry holds its callbacks by their owner's key, not the owners themselves: a checker registers its
// own refresh and removes it when it is destroyed, so a refresh never reaches a destroyed checker. A callback
// may remove itself or another while the callbacks run. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/wordfilter/ShieldType.h"
#include "services/wordfilter/WordsList.h"

namespace KVPublic::WordsCheck {

class ShieldInfo {
public:
    static ShieldInfo& GetInstance();

    WordsList& PublicShield() { return List(ShieldType::PUBLIC); }
    WordsList& LangShield() { return List(ShieldType::LANG); }
    WordsList& SentenceShield() { return List(ShieldType::SENTENCE); }
    WordsList& NameShield() { return List(ShieldType::NAME); }
    WordsList& ShNameShield() { return List(ShieldType::NAME_AUDIT); }
    WordsList& ShPublicShield() { return List(ShieldType::PUBLIC_AUDIT); }
    // The six lists in type order (loading every one).
    std::array<WordsList*, 6> AllWordsList();
    // The list of a type 1..6, none for any other value.
    WordsList* GetByType(int32_t type);
    // The version line read from the list's file, "" when the type has no list.
    std::u16string GetVersion(int32_t type);

    // Forwards to the list of a type 1..6 and then runs the refresh callbacks (also when the list ignored
    // the update); any other type does nothing.
    void UpdateFileInfo(int32_t type, std::span<const std::u16string> listIn, std::u16string_view strVersion);
    // ALL: each list in type order; 1..6: that list; other values: none. The callbacks run once afterwards in
    // every case; the list form runs the one-word form per word, so they run once per word.
    void AddTmp(int32_t type, std::u16string_view word);
    void AddTmp(int32_t type, std::span<const std::u16string> words);
    void RemoveTmp(int32_t type, std::u16string_view word);
    void ClearTmp(int32_t type);

    // A key registers once (a second registration is ignored); the key is usually the owner's address.
    void AddRefresh(const void* key, std::function<void()> callback);
    void RemoveRefresh(const void* key);
    // Runs the callbacks from the last registered to the first.
    void OnTmpShieldChanged();

    // Forgets the loaded lists, so that each is read again at its next access (tests that change the files).
    // The refresh registrations stay.
    void ResetLists();

private:
    ShieldInfo() = default;
    WordsList& List(ShieldType type);
    template <class F>
    void ForType(int32_t type, F f);

    std::array<std::unique_ptr<WordsList>, 6> lists_;
    std::vector<std::pair<const void*, std::function<void()>>> listRefresh;
};

}  // namespace KVPublic::WordsCheck
