// The resource updater against the update server: one scenario per row, each giving the server's faults and
// the device's state, the events the host sees, the attempts made, and what is installed at the end (the
// files and the local manifest).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "boot/PlatformServices.h"
#include "boot/tests/UpdaterFixture.h"
#include "boot/update/PatchTransaction.h"
#include "boot/update/UpdaterHelper.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/device/Device.h"
#include "engine/text/Text.h"

namespace {

using namespace std::chrono_literals;
using KVPublic::UpdaterError;
using KVPublic::UpdaterHelper;
using updatetest::Tree;

// A power of two, so the step of 0.015625 s is exact in binary and repeated steps add up without
// rounding.
constexpr double kDt = 1.0 / 64;

// What the host does, as the start-up routine would: after OnError it restarts the updater while the
// device has network and the code is not FailExceedTheLimit (the player chose "retry"), else it goes on
// without the update; it accepts carrier data a few frames after it was asked.
struct HostPolicy {
    // By default the first OnError ends the run.
    bool retry = false;
};

// Both values are relative to what was installed when Run began: OldFiles means unchanged,
// NewFiles means that content with the patch laid over it. A scenario may therefore install
// something else first.
enum class Expect { OldFiles, NewFiles };

// Rows are written as positional initializers, so the order of these fields is the order of values
// in kScenarios; a field added in the middle shifts every row.
struct Scenario {
    // Also the test's name in gtest, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Runs after the fixture's SetUp and before the updater starts, so it may still change the
    // server, the device or the updater. It may be null for an ordinary patch.
    std::function<void(class UpdaterScenario&)> setup;
    HostPolicy host;
    // The exact sequence, with nothing missing and nothing extra. "<app>" stands for the server's
    // application address, which is not known while this table is built.
    std::vector<std::string> events;
    // The updater's own count at the end, which must also equal the number of attempts begun
    // according to the log. A restart after a move counts as an attempt like one after a failure.
    int tryTimes;
    Expect files;
    // The patch number the local manifest must hold at the end. It can rise without any file being
    // fetched, as in AllDigestsEqual.
    int patchVersion;
    std::function<void(class UpdaterScenario&)> check;  // more checks, optional
};

// gtest finds this by name lookup and prints the scenario's name; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

// Plays the host around one updater: the handlers turn its events into strings and set flags, and
// Run steps the frames and acts on those flags. A scenario's setup and check work on this object
// through its public members.
class UpdaterScenario : public updatetest::UpdaterTest, public ::testing::WithParamInterface<Scenario> {
public:
    void SetUp() override {
        UpdaterTest::SetUp();
        player.Boot();
        updater = engine::GameObject::Create("Updater")->AddComponent<UpdaterHelper>();
        // Shorter than the one-second stalls the scenarios ask of the server, so such a stall
        // fails the attempt instead of merely slowing it down.
        updater->StallTimeout(300ms);
        updater->OnChange.Add([this](UpdaterHelper& sender, const KVPublic::UpdaterOnChange& e) {
            EXPECT_EQ(&sender, updater);
            events.push_back("change " + std::to_string(e.totalCount) + " " +
                             std::to_string(e.finishedCount));
        });
        // A newer application ends the run as a completed patch does; the host would now send the
        // player to the download.
        updater->OnNewBundle.Add([this](UpdaterHelper&, const KVPublic::UpdaterOnNewBundle& e) {
            events.push_back("new " + e.newBundleVer + " " + e.appDownloadUrl + " " + e.md5);
            ended = true;
        });
        updater->OnComplete.Add([this](UpdaterHelper&) {
            events.push_back("complete");
            ended = true;
        });
        // Starts the frame count in Run, which gives the answer later, so the updater has to wait
        // for the player's consent.
        updater->OnViaCarrierData.Add([this](UpdaterHelper&) {
            events.push_back("carrier");
            carrierFrames = 0;
        });
        // The handler just notes what to do. Run calls RestartUpdater after the frame, so the
        // updater is not restarted from inside its own event.
        updater->OnError.Add([this](UpdaterHelper&, const KVPublic::UpdaterOnError& e) {
            events.push_back("error " + std::to_string(static_cast<int>(e.error)));
            if (policy.retry && e.error != UpdaterError::FailExceedTheLimit &&
                VAvivozozo::PlatformServices::CheckConnection())
                retry = true;
            else
                ended = true;
        });
    }

    // Starts the updater and steps frames (with real time for the loopback server) until the host is done
    // with it, then a few frames more in which nothing else may happen.
    void Run() {
        // Taken after the scenario's setup, so files the setup installed count as the starting
        // state.
        before = Installed();
        updater->StartUpdater();
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!ended) {
            // A fatal failure leaves Run alone; the test goes on to compare the events, which
            // shows how far a hanging updater got.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the updater did not end";
            player.Step(kDt);
            if (retry) {
                retry = false;
                updater->RestartUpdater("Retry");
            }
            // The count is -1 until the updater asks and is set to 0 by the event. The loop pass
            // of that frame makes it 1 and the next 2; at 3 the answer is given. It then counts on
            // past 3, so one question gets one answer.
            if (carrierFrames >= 0 && ++carrierFrames == 3) updater->IgnoreViaCarrierData();
            std::this_thread::sleep_for(100us);
        }
        // Catches a late event, for example from an attempt still running after the end was
        // reported.
        size_t seen = events.size();
        for (int i = 0; i < 30; ++i) {
            player.Step(kDt);
            std::this_thread::sleep_for(100us);
        }
        EXPECT_EQ(events.size(), seen) << "events after the end";
    }

    // Lines of the engine log holding `part` (any type), and error lines holding it (a failure's own line,
    // not the restart that names it as its reason).
    size_t LogCount(std::string_view part) const {
        size_t n = 0;
        // Each comparison adds 0 or 1, so the result is a number of log lines; a line holding the
        // text twice counts once.
        for (const auto& m : log.Messages())
            n += m.find(part) != std::string::npos;
        return n;
    }
    size_t ErrorCount(std::string_view part) const {
        size_t n = 0;
        for (const auto& m : log.Messages(engine::log::Type::Error))
            n += m.find(part) != std::string::npos;
        return n;
    }
    // The patch list as written by the tool, edited.
    void EditPatchList(const std::function<void(KVPublic::KVUpdateIni&)>& edit) {
        // Works on the file in the folder that the already running server serves, so an edit made
        // in a setup shows in the list the updater fetches.
        KVPublic::KVUpdateIni list;
        list.Load(PatchFolder() + "/patch.txt");
        edit(list);
        list.Save(PatchFolder() + "/patch.txt");
    }

    engine::Player player;
    UpdaterHelper* updater = nullptr;
    HostPolicy policy;
    std::vector<std::string> events;
    bool ended = false;
    bool retry = false;
    // -1 while the updater has not asked about carrier data, else the number of frames since it
    // did.
    int carrierFrames = -1;
    // The asset folder as Run found it, the base for the comparison of installed files.
    Tree before;
};

// The patch as the events show it: 3 files of 11, 7 and 4 bytes ("SIZE" of the patch list).
const std::vector<std::string> kPatch = {"change 22 0", "change 22 11", "change 22 18", "change 22 22",
                                         "complete"};
// An attempt that fetched the first two files and failed at the third.
const std::vector<std::string> kFailAtThird = {"change 22 0", "change 22 11", "change 22 18"};
// An attempt that fetched and checked every file and failed to install them.
const std::vector<std::string> kAllFetched(kPatch.begin(), kPatch.end() - 1);
// An attempt that fetched the first file and failed at the second.
const std::vector<std::string> kFailAtSecond = {"change 22 0", "change 22 11"};

// Joins the events of successive attempts into the one sequence the host sees.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// For attempts that all go the same way: five times the three events of kFailAtThird makes fifteen
// entries.
std::vector<std::string> Repeat(const std::vector<std::string>& part, int times) {
    std::vector<std::string> out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Without this address the updater turns to the one in the packaged manifest. Local() returns a
// copy, so the change takes effect through Save.
void RemoveLocalAddress(UpdaterScenario& t) {
    KVPublic::KVUpdateIni local = t.Local();
    local["Setting"].Remove("UpdateInfoUrl");
    local.Save(t.LocalPath());
}

// The rows copy kPatch and its relatives while the table is initialised. Globals of one source
// file are initialised from top to bottom, so those lists have to stay above it. Unless the host
// retries, a lasting failure shows as one error event after five attempts, the earlier four
// restarting without telling the host.
const Scenario kScenarios[] = {
    {"NoAddress",
     [](UpdaterScenario& t) {
         // Both manifests have to lose the address, since either one would give the updater a
         // server to ask.
         RemoveLocalAddress(t);
         t.Write(t.Streaming("update.ini"), updatetest::kOldManifest);
     },
     {},
     {"error 0"},
     5,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) {
         // Attempts 1 to 4 restarted at once, with the failure as their reason.
         EXPECT_EQ(
             t.LogCount("RestartUpdater for reason: \"[Update][RemoteIniUrlError]LoadRemoteIniUrl failed, "
                        "Url refrence null or empty\""),
             4u);
         EXPECT_EQ(t.server.Requests("/update.ini").size(), 0u);
     }},
    {"UpToDate",
     [](UpdaterScenario& t) {
         // The server then offers the patch the device already has, so the run completes without
         // reading a patch list.
         t.server.SetSetting("PatchVersion", "5");
         // Left by an attempt of an earlier run at a patch that is no longer wanted.
         t.Write(KVPublic::PatchTransaction::StagedPath("lua/game"), "game v2");
     },
     {},
     {"complete"},
     1,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) {
         EXPECT_FALSE(engine::files::FolderExists(KVPublic::PatchTransaction::Folder()));
         // The manifest alone settles that there is nothing to do.
         EXPECT_EQ(t.server.Requests(t.server.PatchListPath()).size(), 0u);
         EXPECT_EQ(t.LogCount("[UpdaterHelper] RestartUpdater for reason: \"First Start Game\", trytimes: 0"),
                   1u);
     }},
    {"NewApplicationVersion",
     [](UpdaterScenario& t) {
         // The parts are compared as numbers: 10 is above 9, while as text "1.10.0" would sort
         // before "1.9.0".
         t.Write(t.Streaming("update.ini"), "[Setting]\nAppVersion=1.9.0\n");
         t.server.SetSetting("AppVersion", "1.10.0");
     },
     {},
     {"new 1.10.0 <app> 0123456789ABCDEF0123456789ABCDEF"},
     1,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) {
         // The installed version is the one of the packaged manifest; the local manifest still
         // says 1.2.0 in this scenario.
         EXPECT_EQ(t.updater->localBundleVer, "1.9.0");
         EXPECT_EQ(t.LogCount("[UpdaterHelper] localBundleVer:1.9.0 remoteBundleVer:1.10.0"), 1u);
         EXPECT_EQ(t.server.Requests(t.server.PatchListPath()).size(), 0u);
     }},
    {"ABlankKeyLineInTheLocalManifest",
     [](UpdaterScenario& t) {
         // A hand-edited manifest: the line is skipped on reading, so the patch is still recorded.
         std::string text = engine::files::ReadAllText(t.LocalPath());
         // "[Setting]\n" is 10 characters long, so the line lands directly below the section
         // header.
         text.insert(text.find("[Setting]\n") + 10, " =x\n");
         t.Write(t.LocalPath(), text);
     },
     {},
     kPatch,
     1,
     Expect::NewFiles,
     6,
     [](UpdaterScenario& t) {
         // The manifest is written back from what was parsed, so the skipped line disappears with
         // the first save.
         EXPECT_EQ(engine::files::ReadAllText(t.LocalPath()).find("=x"), std::string::npos);
     }},
    {"ShorterVersionIsNotNewer",
     [](UpdaterScenario& t) { t.server.SetSetting("AppVersion", "1.2"); },
     {},
     kPatch,
     1,
     Expect::NewFiles,
     6,
     nullptr},
    {"PatchApplied",
     nullptr,
     {},
     kPatch,
     1,
     Expect::NewFiles,
     6,
     [](UpdaterScenario& t) {
         EXPECT_FALSE(engine::files::FolderExists(KVPublic::PatchTransaction::Folder()));
         EXPECT_EQ(t.LogCount("Cover update.ini with version: 6"), 1u);
         // assetbundles and lua/game differ from the recorded digests and ui/shop has none.
         // lua/main and ui/login match and are left out, which gives a total of 11 + 7 + 4 = 22
         // bytes.
         EXPECT_EQ(t.LogCount("[UpdaterHelper] Add to download: "), 3u);
         for (const char* file : {"assetbundles", "lua/game", "ui/shop"})
             EXPECT_EQ(t.server.Requests(t.server.FilePath(file)).size(), 1u) << file;
         EXPECT_EQ(t.server.Requests(t.server.FilePath("lua/main")).size(), 0u);
     }},
    {"LowerCaseDigestsInThePatchList",
     [](UpdaterScenario& t) {
         // Digests have to match whatever their case, both when files are selected and when a
         // download is checked. If selection minded the case, lua/main and ui/login would be
         // fetched too and the total would exceed 22.
         t.EditPatchList([](auto& list) {
             for (const std::string& key : list.GetFiles().Keys())
                 list.GetFiles().Set(key, KVPublic::IniValue(engine::text::AsciiLower(list.GetFileMD5(key))));
         });
     },
     {},
     kPatch,
     1,
     Expect::NewFiles,
     6,
     nullptr},
    {"HandlerThatThrows",
     [](UpdaterScenario& t) {
         // Added after the recording handler of SetUp, so each event is noted before this one
         // throws. The update goes on, and the four log lines match the four change events.
         t.updater->OnChange.Add(
             [](UpdaterHelper&, const KVPublic::UpdaterOnChange&) { throw std::runtime_error("host bug"); });
     },
     {},
     kPatch,
     1,
     Expect::NewFiles,
     6,
     [](UpdaterScenario& t) { EXPECT_EQ(t.LogCount("event handler: host bug"), 4u); }},
    {"AllDigestsEqual",
     [](UpdaterScenario& t) { t.Install(updatetest::PatchedFiles(updatetest::OldFiles())); },
     {},
     {"change 0 0", "complete"},
     1,
     Expect::NewFiles,
     6,
     nullptr},
    {"MissingSizeCountsZero",
     [](UpdaterScenario& t) { t.EditPatchList([](auto& list) { list["SIZE"].Remove("lua/game"); }); },
     {},
     {"change 15 0", "change 15 11", "change 15 11", "change 15 15", "complete"},
     1,
     Expect::NewFiles,
     6,
     nullptr},
    {"MismatchedDigestRefetchedOnRetry",
     [](UpdaterScenario& t) {
         // The corrupt file arrives whole and is counted before its digest is compared, so the
         // first attempt gets to 11 + 7 = 18. In FileTruncated the same file breaks off in
         // transfer and the events stop at 11.
         t.server.SetFault(t.server.FilePath("lua/game"), testkit::UpdateFault{.corrupt = true, .times = 1});
     },
     {},
     Join({kFailAtThird, kPatch}),
     2,
     Expect::NewFiles,
     6,
     [](UpdaterScenario& t) {
         EXPECT_EQ(t.ErrorCount("[Update][CheckMD5Exception]MD5 Do not match lua/game, "), 1u);
         // Once corrupt and once good: a file that fails its check is not kept for the next
         // attempt.
         EXPECT_EQ(t.server.Requests(t.server.FilePath("lua/game")).size(), 2u);
         // The file checked in the first attempt served again from the staging folder.
         EXPECT_EQ(t.server.Requests(t.server.FilePath("assetbundles")).size(), 1u);
         EXPECT_EQ(t.LogCount("[UpdaterHelper] Already downloaded: assetbundles"), 1u);
     }},
    {"RetryLimitWithNetwork",
     [](UpdaterScenario& t) { t.server.SetFault("/update.ini", testkit::UpdateFault{.status = 500}); },
     {.retry = true},
     {"error 1", "error 1", "error 9"},
     15,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) {
         // Five attempts end in error 1, the host restarts and five more end the same way. After
         // the third five the updater reports code 9, on which the host gives up, so the count
         // stands at 15.
         EXPECT_EQ(t.ErrorCount("[Update][FailExceedTheLimit] ReStartUpdater exceed the limit!"), 1u);
         EXPECT_EQ(t.ErrorCount("[Update][GetRemoteIniError]GetUrl " + t.server.ManifestUrl() +
                                " failed for HTTP 500"),
                   15u);
     }},
    {"RetryLimitWithoutNetwork",
     [](UpdaterScenario& t) {
         t.server.Stop();
         // The host policy asks for the connection before it retries. With none it stops at the
         // first error, although retry is set.
         engine::Device().internetReachability = engine::Reachability::NotReachable;
     },
     {.retry = true},
     {"error 1"},
     5,
     Expect::OldFiles,
     5,
     nullptr},
    {"CarrierDataAskedOnce",
     [](UpdaterScenario& t) {
         engine::Device().internetReachability = engine::Reachability::ViaCarrierData;
         // The one bad file forces a second attempt, which shows that the player's consent
         // outlasts the first and "carrier" comes up once.
         t.server.SetFault(t.server.FilePath("lua/game"), testkit::UpdateFault{.corrupt = true, .times = 1});
     },
     {},
     Join({{"carrier"}, kFailAtThird, kPatch}),
     2,
     Expect::NewFiles,
     6,
     [](UpdaterScenario& t) { EXPECT_TRUE(t.updater->ignoreViaCarrierData); }},
    {"CarrierDataWithNothingToFetch",
     [](UpdaterScenario& t) {
         engine::Device().internetReachability = engine::Reachability::ViaCarrierData;
         // The files and their digests are those of patch 6, but the local manifest still says 5.
         // The updater therefore reads the patch list, finds 0 bytes to fetch and does not ask
         // about carrier data.
         t.Install(updatetest::PatchedFiles(updatetest::OldFiles()));
     },
     {},
     {"change 0 0", "complete"},
     1,
     Expect::NewFiles,
     6,
     nullptr},
    {"Move",
     [](UpdaterScenario& t) { t.server.Move("/moved/update.ini"); },
     {},
     kPatch,
     2,
     Expect::NewFiles,
     6,
     [](UpdaterScenario& t) {
         // The new address is stored in the local manifest, so a later start goes there directly.
         EXPECT_EQ(t.Local().GetRemoteIniUrl(), t.server.Url("/moved/update.ini"));
         EXPECT_EQ(t.updater->remoteIniUrl, t.server.Url("/moved/update.ini"));
         EXPECT_EQ(t.LogCount("RestartUpdater for reason: \"New RemoteIniUrl Updated\", trytimes: 1"), 1u);
         EXPECT_EQ(t.server.Requests("/moved/update.ini").size(), 1u);
     }},
    {"MovesInACircleAreBounded",
     [](UpdaterScenario& t) {
         // Attempt 1 reads /a.ini and moves to /b.ini, attempt 2 moves back, attempt 3 moves
         // again. Attempts 4 and 5 are refused a fourth move, which gives three restarts for a
         // move and two errors.
         t.server.ServeManifest("/a.ini", t.server.Url("/b.ini"));
         t.server.ServeManifest("/b.ini", t.server.Url("/a.ini"));
         KVPublic::KVUpdateIni local = t.Local();
         local.SetRemoteIniUrl(t.server.Url("/a.ini"));
         local.Save(t.LocalPath());
     },
     {},
     {"error 1"},
     5,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) {
         // Three moves, then every attempt fails with code 1 instead of moving again.
         EXPECT_EQ(t.LogCount("\"New RemoteIniUrl Updated\""), 3u);
         EXPECT_EQ(t.ErrorCount("failed for the manifest moved 4 times in a row"), 2u);
     }},
    {"ManifestNamingNoAddressIsNoMove",
     [](UpdaterScenario& t) {
         // The manifest lacks the address key altogether. Taking that for a move to an empty
         // address would leave the device with no server to ask, so the stored address has to
         // stay.
         t.server.ServeManifest("/none.ini", std::nullopt);
         KVPublic::KVUpdateIni local = t.Local();
         local.SetRemoteIniUrl(t.server.Url("/none.ini"));
         local.Save(t.LocalPath());
     },
     {},
     kPatch,
     1,
     Expect::NewFiles,
     6,
     [](UpdaterScenario& t) { EXPECT_EQ(t.Local().GetRemoteIniUrl(), t.server.Url("/none.ini")); }},
    {"PortalPageInsteadOfTheManifest",
     [](UpdaterScenario& t) {
         // The page arrives without an HTTP error, as behind a network log-in, so the download
         // succeeds and the missing version has to give it away; hence code 2 and not 1.
         t.server.SetFault("/update.ini", testkit::UpdateFault{.body = std::string("<html>sign in</html>")});
     },
     {},
     {"error 2"},
     5,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) {
         EXPECT_EQ(t.Local().GetRemoteIniUrl(), t.server.ManifestUrl());  // not moved to ""
         EXPECT_EQ(t.ErrorCount("[Update][LoadRemoteIniFailed]RemoteBundleVersion is Empty"), 5u);
     }},
    {"IllegalAppVersion",
     [](UpdaterScenario& t) { t.server.SetSetting("AppVersion", "1.x"); },
     {},
     {"error 2"},
     5,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) {
         EXPECT_EQ(t.ErrorCount("[Update][LoadRemoteIniFailed]Illegal AppVersion: 1.x"), 5u);
     }},
    {"PackagedVersionUnreadable",
     [](UpdaterScenario& t) { engine::files::DeleteFile(t.Streaming("update.ini")); },
     {},
     {"error 2"},
     5,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) {
         // The local manifest also holds an AppVersion, but it is not used in place of the
         // packaged one, so each of the five attempts fails.
         EXPECT_EQ(t.ErrorCount("[LoadLocalBundleVersion] failed from path "), 5u);
         EXPECT_EQ(t.ErrorCount("[Update][LoadRemoteIniFailed]LocalBundleVersion is Unknown"), 5u);
     }},
    {"PackagedManifestReadByWebRequest",
     [](UpdaterScenario& t) {
         RemoveLocalAddress(t);
         engine::Device().streamingAssetsPath = "file://" + engine::Device().streamingAssetsPath;
     },
     {},
     kPatch,
     1,
     Expect::NewFiles,
     6,
     [](UpdaterScenario& t) { EXPECT_EQ(t.updater->remoteIniUrl, t.server.ManifestUrl()); }},
    {"ManifestStalls",
     [](UpdaterScenario& t) {
         // The stall is longer than the 300 ms limit and happens once, so attempt 1 fails as
         // stalled and attempt 2 finds a normal server.
         t.server.SetFault("/update.ini", testkit::UpdateFault{.stallBeforeHead = 1s, .times = 1});
     },
     {},
     kPatch,
     2,
     Expect::NewFiles,
     6,
     [](UpdaterScenario& t) { EXPECT_EQ(t.ErrorCount("(stalled)"), 1u); }},
    {"IllegalPatchUrl",
     [](UpdaterScenario& t) { t.server.SetSetting("PatchInfoUrl", "HTTP://127.0.0.1:1/p"); },
     {},
     {"error 3"},
     5,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) {
         EXPECT_EQ(t.ErrorCount("[Update][IllegalPatchUrl]Illegal rootPatchUrl: HTTP://127.0.0.1:1/p"), 5u);
     }},
    {"PatchListMissing",
     [](UpdaterScenario& t) {
         t.server.SetFault(t.server.PatchListPath(), testkit::UpdateFault{.status = 404});
     },
     {},
     {"error 4"},
     5,
     Expect::OldFiles,
     5,
     nullptr},
    {"PatchListIsNoPatchList",
     [](UpdaterScenario& t) {
         // Text without sections still loads as a document, so the missing MD5 section is what
         // shows that this is no patch list. The code is 5, against 4 when the list cannot be
         // fetched.
         t.server.SetFault(t.server.PatchListPath(),
                           testkit::UpdateFault{.body = std::string("<html></html>")});
     },
     {},
     {"error 5"},
     5,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) { EXPECT_EQ(t.ErrorCount("Exception. no MD5 section"), 5u); }},
    {"FileMissingInstallsNothing",
     [](UpdaterScenario& t) {
         // The files before ui/shop are fine in each attempt, yet none of them may reach the asset
         // folder while one file is missing. Staged files count as finished again, so every
         // attempt shows 0, 11 and 18.
         t.server.SetFault(t.server.FilePath("ui/shop"), testkit::UpdateFault{.status = 404});
     },
     {},
     Join({Repeat(kFailAtThird, 5), {"error 6"}}),
     5,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) {
         // The two files that were fine were fetched once and waited in the staging folder.
         EXPECT_EQ(t.server.Requests(t.server.FilePath("assetbundles")).size(), 1u);
         EXPECT_EQ(t.ErrorCount("[Update][DownloadResourceFailed]Download failed, url: " +
                                t.server.Url(t.server.FilePath("ui/shop")) + " error: HTTP 404"),
                   5u);
     }},
    {"FileStalls",
     [](UpdaterScenario& t) {
         // The connection goes quiet after 2 of the 7 bytes. A partly received file raises no
         // change event, so the first attempt stops at 11.
         t.server.SetFault(t.server.FilePath("lua/game"),
                           testkit::UpdateFault{.stallAt = 2, .stallFor = 1s, .times = 1});
     },
     {},
     Join({{"change 22 0", "change 22 11"}, kPatch}),
     2,
     Expect::NewFiles,
     6,
     [](UpdaterScenario& t) { EXPECT_EQ(t.ErrorCount("(stalled)"), 1u); }},
    {"FileTruncated",
     [](UpdaterScenario& t) {
         t.server.SetFault(t.server.FilePath("lua/game"), testkit::UpdateFault{.truncateAt = 2, .times = 1});
     },
     {},
     Join({{"change 22 0", "change 22 11"}, kPatch}),
     2,
     Expect::NewFiles,
     6,
     nullptr},
    {"KeyLeavingTheAssetFolder",
     [](UpdaterScenario& t) {
         // The bad key is put in front of the copied entries because files are handled in list
         // order, so each attempt fails before any real file. It has no SIZE entry and counts as
         // 0, which keeps the total at 22.
         t.EditPatchList([](auto& list) {
             KVPublic::IniSection md5 = {{"../escape", KVPublic::IniValue(updatetest::kMd5Empty)}};
             for (const auto& [k, v] : *list.TryGetSection("MD5"))
                 md5.Set(k, v);
             list.Set("MD5", md5);
         });
         // Puts a real file where the key leads on the server, so that a request for it would not
         // fail merely because nothing is there.
         t.Write(t.Path("out/patch/escape"), "");
     },
     {},
     Join({Repeat({"change 22 0"}, 5), {"error 7"}}),
     5,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) {
         // The asset folder is "abs" below the persistent folder, so one step up from it ends
         // here.
         EXPECT_FALSE(engine::files::FileExists(t.Persistent("escape")));
         // The key is refused before anything is requested, so no request of the run may carry its
         // name.
         for (const auto& r : t.server.Http().Requests())
             EXPECT_EQ(r.path.find("escape"), std::string::npos) << r.path;
         EXPECT_EQ(t.ErrorCount("[Update][SaveResourceFailed]Write file failed, ../escape, reason: "), 5u);
     }},
    {"InstallFailsAfterEveryFileIsIn",
     [](UpdaterScenario& t) {
         // Once every file is fetched, something takes the place of the last one before it is installed.
         t.updater->OnChange.Add([&t](UpdaterHelper&, const KVPublic::UpdaterOnChange& e) {
             // A folder with something in it now stands where ui/shop has to go, so installing
             // fails after the other files went in. It stays there, and the later attempts already
             // fail on reaching ui/shop, at 18 instead of 22. Installed files are compared without
             // empty folders, so the folder itself does not upset the result.
             if (e.finishedCount == e.totalCount && e.totalCount > 0)
                 engine::files::CreateFolder(t.Assets() + "/ui/shop/in-the-way");
         });
     },
     {},
     Join({kAllFetched, Repeat(kFailAtThird, 4), {"error 7"}}),
     5,
     Expect::OldFiles,
     5,
     [](UpdaterScenario& t) {
         // The first two files went in and came out again; they waited staged for the later attempts.
         EXPECT_EQ(t.server.Requests(t.server.FilePath("assetbundles")).size(), 1u);
         EXPECT_EQ(t.ErrorCount("[Update][SaveResourceFailed]Write file failed, ui/shop, reason: "), 5u);
     }},
    {"FolderWhereAFileGoes",
     [](UpdaterScenario& t) { engine::files::CreateFolder(t.Assets() + "/ui/shop/inside"); },
     {},
     Join({Repeat({"change 22 0", "change 22 11", "change 22 18"}, 5), {"error 7"}}),
     5,
     Expect::OldFiles,
     5,
     nullptr},
};

TEST_P(UpdaterScenario, EventsAttemptsAndInstall) {
    const Scenario& s = GetParam();
    policy = s.host;
    // The recording handlers are attached by now, so handlers added by a setup run after them.
    if (s.setup) s.setup(*this);
    Run();
    std::vector<std::string> expected = s.events;
    // Works on a copy, as the table is constant and the server's address belongs to this one test.
    // The 5 is the length of "<app>".
    for (auto& e : expected)
        if (auto at = e.find("<app>"); at != std::string::npos) e.replace(at, 5, server.Url("/app/vex.apk"));
    EXPECT_EQ(events, expected);
    EXPECT_EQ(updater->tryTimes, s.tryTimes);
    EXPECT_EQ(Installed(), s.files == Expect::NewFiles ? updatetest::PatchedFiles(before) : before);
    EXPECT_EQ(Local().GetResVersion(), s.patchVersion);
    // Holds after failures too: a rolled-back install must leave the manifest and the files in
    // step, not just the right version number.
    ExpectManifestMatchesFiles();
    // A transaction still pending here would mean that an install was begun and neither finished
    // nor undone.
    EXPECT_FALSE(KVPublic::PatchTransaction::Pending());
    // One attempt at a time: every attempt began after the one before it had ended.
    EXPECT_EQ(LogCount("[UpdaterHelper] BeginUpdate"), static_cast<size_t>(s.tryTimes));
    if (s.check) s.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Updater, UpdaterScenario, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

// Only the local manifest records what is installed: a file that went missing but is still recorded with the
// patch list's digest is not fetched again (the updater never hashes installed files).
TEST_F(UpdaterScenario, AMissingFileRecordedWithItsDigestIsNotFetchedAgain) {
    engine::files::DeleteFile(Assets() + "/lua/main");
    // This test has no scenario parameter, so GetParam must not be used; the default policy
    // applies and the first error would end the run.
    Run();
    // The total is still 22: the missing file is not even counted as something to fetch.
    EXPECT_EQ(events, kPatch);
    EXPECT_FALSE(engine::files::FileExists(Assets() + "/lua/main"));
    EXPECT_EQ(server.Requests(server.FilePath("lua/main")).size(), 0u);
    EXPECT_EQ(Local().GetResVersion(), 6);
}

}  // namespace
