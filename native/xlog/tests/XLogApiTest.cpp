// The four C entry points. They drive one process-wide logger, so everything about them is one test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "native/xlog/Crypto.h"
#include "native/xlog/Reader.h"
#include "native/xlog/Writer.h"
#include "native/xlog/xlog.h"

namespace fs = std::filesystem;

TEST(XLogApi, LevelsInitialisationAndFlush) {
    std::string pattern = (fs::temp_directory_path() / "xlog-api-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    const std::string folder = pattern + "/logs/";
    auto service = xlog::KeyPair::Generate();
    ASSERT_TRUE(service);

    // Null pointers and calls before the start do nothing.
    XLog_Write(2, nullptr);
    XLog_Write(4, "before the start");
    XLog_appender_flush_sync();
    XLog_initialization_Async(nullptr, "log", 15, 0, 1, 0);
    XLog_initialization_Async(folder.c_str(), nullptr, 15, 0, 1, 0);
    // Encryption without the public key file does not start the logger.
    XLog_initialization_Async(folder.c_str(), "log", 15, 1, 1, 0);
    XLog_Write(4, "not started");
    EXPECT_FALSE(fs::exists(folder));

    // The level set before the start is kept.
    XLog_SetLevel(3);
    fs::create_directories(folder);
    std::ofstream(folder + "xlog.pubkey") << xlog::HexKey(service->publicKey) << "\n";
    XLog_initialization_Async(folder.c_str(), "log", 15, 1, 1, 0);
    XLog_initialization_Async((pattern + "/other/").c_str(), "other", 15, 0, 1, 0);  // ignored
    XLog_Write(2, "below the level");
    XLog_Write(3, "warn\n");
    XLog_Write(4, "error\nat A\nat B\n");
    XLog_appender_flush_sync();

    std::string file = folder + "log-" + xlog::Writer::LocalDay(xlog::Writer::SystemNowMs()) + ".xlog";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(pattern + "/other"));
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    xlog::Decoded d = xlog::Decode(bytes, service->privateKey);
    ASSERT_TRUE(d.Clean());
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_EQ(d.records[0].level, 3);
    EXPECT_EQ(d.records[0].text, "warn\n");
    EXPECT_EQ(d.records[1].text, "error\nat A\nat B\n");

    XLog_SetLevel(6);
    XLog_Write(5, "nothing at level none");
    XLog_appender_flush_sync();
    std::ifstream again(file, std::ios::binary);
    std::vector<uint8_t> after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after.size(), bytes.size());
    std::error_code ec;
    fs::remove_all(pattern, ec);
}
