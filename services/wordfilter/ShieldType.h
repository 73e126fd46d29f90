#pragma once
// KVPublic::WordsCheck::ShieldType: the word lists of the word filter by number (the registry's types), and
// ALL, which selects every list in the temporary-word operations.
#include <cstdint>

namespace KVPublic::WordsCheck {

enum class ShieldType : int32_t {
    PUBLIC = 1,        // chat words, "chathy_public_cn.txt"
    LANG = 2,          // extra chat words of channels that ask for them (Config::LangChatshieldName)
    SENTENCE = 3,      // forbidden sentences, "black_public_cn.txt"
    NAME = 4,          // words forbidden in names, "name_public_cn.txt"
    NAME_AUDIT = 5,    // name words in audit mode, "sh.txt"
    PUBLIC_AUDIT = 6,  // chat words in audit mode, "sh.txt" (a list of its own)
    ALL = 99,
};

}  // namespace KVPublic::WordsCheck
