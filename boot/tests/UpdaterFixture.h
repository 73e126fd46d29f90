#pragma once
// Shared set-up of the resource updater's tests: two resource folders (OLD at patch 5, NEW at patch 6) built
// into an update with tools/mkupdate and served by testkit's update server; a device with OLD installed
// (the asset folder, the local manifest naming the server, the packaged manifest); and helpers that read
// back what is installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "boot/tests/UpdateFixture.h"
#include "boot/update/FileMD5.h"
#include "boot/update/KVUpdateIni.h"
#include "boot/update/VersionManager.h"
#include "engine/io/Files.h"
#include "framework/resources/ResourceMgr.h"
#include "testkit/boot/UpdateServer.h"

namespace updatetest {

using Tree = std::map<std::string, std::string>;  // path below a folder -> content

// Every regular file below a folder (none when it is missing).
inline Tree ReadTree(const std::string& folder) {
    Tree tree;
    if (!engine::files::FolderExists(folder)) return tree;
    for (const std::string& file : engine::files::ListFiles(folder, "*", true))
        tree[file.substr(folder.size() + 1)] = engine::files::ReadAllText(file);
    return tree;
}

inline void WriteTree(const std::string& folder, const Tree& tree) {
    for (const auto& [rel, content] : tree) {
        std::string path = folder + "/" + rel;
        engine::files::CreateFolder(engine::files::FolderName(path));
        engine::files::WriteAllText(path, content);
    }
}

// OLD: the installed resources (patch 5); NEW: three files changed or added, one unchanged, one gone.
inline const Tree& OldFiles() {
    static const Tree t = {{"assetbundles", "manifest v1"},
                           {"lua/main", "main v1"},
                           {"lua/game", "game v1"},
                           {"ui/login", "login"},
                           {"gone", "gone"}};
    return t;
}
inline const Tree& NewFiles() {
    static const Tree t = {{"assetbundles", "manifest v2"},
                           {"lua/main", "main v1"},
                           {"lua/game", "game v2"},
                           {"ui/login", "login"},
                           {"ui/shop", "shop"}};
    return t;
}
// What a device has once the patch is in: OLD with NEW laid over it (a patch never deletes).
inline Tree PatchedFiles(const Tree& installed) {
    Tree t = installed;
    for (const auto& [k, v] : NewFiles())
        t[k] = v;
    return t;
}

inline constexpr const char* kOldManifest =
    "[Setting]\nAppVersion=1.2.0\nCommonVersion=3\nPatchVersion=5\nVersionCode=27\n";

class UpdaterTest : public UpdateTest {
public:
    // Scenario rows reach the fixture from outside.
    using UpdateTest::Path;
    using UpdateTest::Persistent;
    using UpdateTest::Streaming;
    using UpdateTest::Write;

    void SetUp() override {
        UpdateTest::SetUp();
        VAvivozozo::ResourceMgr::DestroyInstance();
        VersionManager::ResetInstanceForTest();
        WriteTree(Path("old"), OldFiles());
        Write(Path("old/update.ini"), kOldManifest);
        WriteTree(Path("new"), NewFiles());
        ToolResult r = Mkupdate(
            "--patch-version 6 --set ObbUrl=obb --set AppUrl=app/vex.apk "
            "--set AppPackageMd5=0123456789ABCDEF0123456789ABCDEF '" +
            Path("old") + "' '" + Path("new") + "' '" + Path("out") + "'");
        ASSERT_EQ(r.status, 0) << r.out;
        server.Start();
        Install(OldFiles());
        Write(Streaming("update.ini"),
              std::string(kOldManifest) + "UpdateInfoUrl=" + server.ManifestUrl() + "\n");
    }
    void TearDown() override {
        VAvivozozo::ResourceMgr::DestroyInstance();
        VersionManager::ResetInstanceForTest();
        UpdateTest::TearDown();
    }

    std::string Assets() const { return Persistent("abs"); }
    std::string LocalPath() const { return Persistent("update.ini"); }
    std::string PatchFolder() const { return Path("out/patch/6"); }

    // A device whose asset folder holds exactly `files`, recorded with their digests in the local manifest at
    // patch `patchVersion`, which names the update server.
    void Install(const Tree& files, int patchVersion = 5) {
        engine::files::DeleteFolder(Assets());
        engine::files::CreateFolder(Assets());
        WriteTree(Assets(), files);
        KVPublic::KVUpdateIni local;
        local.LoadText(kOldManifest);
        local["Setting"].Set("PatchVersion", KVPublic::IniValue(std::to_string(patchVersion)));
        local.SetRemoteIniUrl(server.ManifestUrl());
        for (const auto& [key, content] : files)
            local.GetFiles().Set(key,
                                 KVPublic::IniValue(KVPublic::FileMD5::GetFileMD5(Assets() + "/" + key)));
        local.Save(LocalPath());
    }
    KVPublic::KVUpdateIni Local() const { return KVPublic::KVUpdateIni::LocalUpdateIni(); }
    Tree Installed() const { return ReadTree(Assets()); }

    // Every installed file is recorded with its digest, and every recorded file is installed.
    void ExpectManifestMatchesFiles() const {
        KVPublic::KVUpdateIni local = Local();
        Tree installed = Installed();
        for (const auto& [key, content] : installed)
            EXPECT_EQ(local.GetFileMD5(key), KVPublic::FileMD5::GetFileMD5(Assets() + "/" + key)) << key;
        for (const std::string& key : local.GetFiles().Keys())
            EXPECT_TRUE(installed.count(key)) << key << " is recorded but not installed";
    }

    testkit::UpdateServer server{Path("out")};
};

}  // namespace updatetest
