#pragma once
// The word filter's files for a test: whatever the test sets under "ban/" is what the SDK file loader gives,
// every other file is missing. The registry's lists are read afresh in each test, and the filter's settings
// are back at their defaults after it.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text/Text.h"
#include "framework/Secrets.h"
#include "framework/sdk/PubFileLoader.h"
#include "services/wordfilter/Config.h"
#include "services/wordfilter/ShieldInfo.h"

namespace testwords {

inline std::u16string U(std::string_view utf8) {
    return engine::text::Utf8ToUtf16(utf8);
}
inline std::string S(std::u16string_view utf16) {
    return engine::text::Utf16ToUtf8(utf16);
}

class WordFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        KVPublic::PubFileLoader::FunLoadFile = [this](std::string_view name) -> std::optional<engine::Bytes> {
            auto at = files.find(std::string(name));
            if (at == files.end()) return std::nullopt;
            return engine::Bytes(at->second.begin(), at->second.end());
        };
        KVPublic::WordsCheck::ShieldInfo::GetInstance().ResetLists();
    }
    void TearDown() override {
        KVPublic::PubFileLoader::FunLoadFile = nullptr;
        KVPublic::WordsCheck::ShieldInfo::GetInstance().ResetLists();
        using KVPublic::WordsCheck::Config;
        Config::IsAudit = false;
        Config::LangChatshieldName = "chatzb_public_cn.txt";
        Config::WordsShieldPlusName = Config::SentenceShiedPlusName = Config::NameShiedPlusName = "";
        Config::WordsShieldWhiteName = Config::SentenceShiedWhiteName = Config::NameShiedWhiteName = "";
    }

    // The file "ban/<name>" with these bytes.
    void File(const std::string& name, std::string bytes) { files["ban/" + name] = std::move(bytes); }

    std::map<std::string, std::string> files;
};

}  // namespace testwords
