/*
 * Builds a new level around its chip object 0 and finds ids that are still free within one library
 * of a level.
 */
#include "leveleditor/data/LevelConfig.h"

#include <algorithm>

#include "framework/Utility.h"

LevelConfig::LevelConfig(int32_t type, int32_t levelId, int32_t width, int32_t height)
    : t(type), id(levelId), w(width), h(height) {
    // A PlatformConfig starts with chip 0, so this record must exist for new cells to refer to.
    auto empty = std::make_shared<ChipObjectConfig>();
    empty->id = 0;
    empty->name = "Empty";
    empty->config->type = "Empty";
    chips.push_back(std::move(empty));
}

namespace {

template <class List>
bool HasId(const List& list, int32_t id) {
    return std::any_of(list.begin(), list.end(), [id](const auto& r) { return r && r->id == id; });
}

}  // namespace

int32_t LevelConfig::NewId(LevelIdKind kind) const {
    // Each library is searched alone, so a chip object and a boss may share an id; null entries
    // are skipped.
    auto used = [&](int32_t candidate) {
        switch (kind) {
            case LevelIdKind::ChipObject:
                return HasId(chips, candidate);
            case LevelIdKind::GenerateLib:
                return HasId(gls, candidate);
            case LevelIdKind::BossLib:
                return bossInfoConfig && HasId(bossInfoConfig->bossLib, candidate);
            case LevelIdKind::BossSkill:
                return bossInfoConfig && HasId(bossInfoConfig->skillLib, candidate);
        }
        return false;
    };
    constexpr int32_t kLastId = 999'999'999;
    // With 5 and 6 taken, a start of 5 gives 7. Nothing reserves the result: add the record before
    // asking again.
    int32_t id = VAvivozozo::Utility::GetIntId();
    // At most every id once: a level holds fewer records than there are ids.
    for (int64_t tries = 0; (id == 0 || used(id)) && tries <= kLastId; ++tries)
        id = id >= kLastId ? 1 : id + 1;
    return id;
}
