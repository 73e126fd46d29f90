#pragma once
// KVPublic::WordsCheck::Config: the word filter's static settings. Every file it names lies in the folder
// PathRelatePub of the SDK data files (KVPublic::PubFileLoader); an empty file name means the file is not
// used. Main thread only.
#include <string>

namespace KVPublic::WordsCheck {

struct Config {
    static inline std::string PathRelatePub = "ban";
    // Audit mode: the checkers take the "sh.txt" lists and the chat checker skips the sentence test.
    static inline bool IsAudit = false;
    // The numbers of the chat face codes ("#12"), ranges "first,last" joined by "|". Read once, at the first
    // chat check of the run.
    static inline std::string FaceRanges = "1,118|122,130|180,186|190,193";
    static inline std::string LangChatshieldName = "chatzb_public_cn.txt";
    // Extra words for the chat word list, the sentence list and the name list (files without a version line).
    static inline std::string WordsShieldPlusName;
    static inline std::string SentenceShiedPlusName;
    static inline std::string NameShiedPlusName;
    // White lists: their entries leave those lists and protect the phrases they stand in.
    static inline std::string WordsShieldWhiteName;
    static inline std::string SentenceShiedWhiteName;
    static inline std::string NameShiedWhiteName;
};

}  // namespace KVPublic::WordsCheck
