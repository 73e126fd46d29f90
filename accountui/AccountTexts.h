#pragma once
// KVPublic::OlSdk::Plinth::AccountTexts: how the account UI keys its texts for the host's translation. The
// key of a text is its Simplified-Chinese source; a text with placeholders is translated with them inside
// the key and formatted afterwards ("发生错误（{0}）" is translated, then the code goes in). The host answers
// an empty key with "" and an unknown key with the key itself, so an untranslated text shows its source.
// Main thread only.
#include <string>
#include <string_view>

namespace KVPublic::OlSdk::Plinth {

class AccountTexts {
public:
    // The host's translation of `key` (IPubInterface::GetLan through PubInterfaceMgr); without a registered
    // host interface an engine::InvalidOperation "PubInterfaceMgr.GetInstance().GetPubInterface() was null.".
    static std::string GetLan(std::string_view key);
    // `pattern` with every "{0}" replaced by `arg` (nothing else is touched).
    static std::string Format(std::string_view pattern, std::string_view arg);
};

}  // namespace KVPublic::OlSdk::Plinth
