// xlogcat: prints the entries of xlog log files (docs/formats.md, "Log files").
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Errors.h"
#include "engine/device/Clock.h"
#include "engine/io/Files.h"
#include "engine/text/Format.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "native/xlog/Crypto.h"
#include "native/xlog/Reader.h"
#include "tools/cli/CommandLine.h"

namespace {

constexpr const char* kUsage = R"(usage: xlogcat [--key FILE] [--json] [--min-level N] FILE...

Prints the entries of one or more xlog log files, in file order, one file after the other.

  --key FILE     the log service's private key, needed for encrypted files: the PEM file that
                 "openssl genpkey -algorithm X25519" writes, or a file holding 64 hexadecimal digits;
                 without the option, the file named by the environment variable XLOGCAT_KEY
  --json         one JSON object per entry: {"level":2,"time_ms":1715000000123,"text":"..."}
  --min-level N  only entries of level N and above, N from 0 to 5: 0 verbose (all), 1 debug, 2 info,
                 3 warn, 4 error, 5 fatal (the text form shows them as V, D, I, W, E, F)
  --version      the version
  --help         this text

Text lines are "[<level letter>][YYYY-MM-DD hh:mm:ss.mmm] <text>" in the local time zone; entries of the full
format also show "[<process id>:<thread id>]". A damaged or truncated file prints every entry that can be
read, and standard error names the file and the offset where reading stopped or skipped.

Exit status:
  0  every file was read whole
  1  damage or a torn end was met (blocks that fail authentication count here: a wrong key and damaged
     data look the same)
  2  a wrong use, or a log file or the key file cannot be read
  3  encrypted entries were left out because no private key was given
When several apply, 2 wins over 1 and 1 over 3.
)";

// Rounds the seconds down, also before 1970, so that the milliseconds stay within 0 to 999: -1 ms
// becomes second -1 and 999 ms, where plain division would give second 0 and -1 ms.
std::string TimeText(int64_t ms) {
    int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    int milli = static_cast<int>(ms - secs * 1000);
    engine::clock::LocalTime t;
    try {
        t = engine::clock::ToLocal(secs);
    } catch (const std::exception&) {
        // A time the clock cannot convert is shown as its raw number, so the entry is still
        // printed.
        return std::to_string(ms) + " ms";
    }
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, milli);
    return out;
}

// The exit statuses, and which wins when several apply.
constexpr int kDamage = 1, kUnreadable = 2, kNoKey = 3;
// Compares by rank, since the numbers themselves are not in order of weight: Worse(3, 1) is 1 and
// Worse(1, 2) is 2. Status 0 ranks lowest, so it can start the fold over all files.
int Worse(int a, int b) {
    auto rank = [](int s) { return s == kUnreadable ? 3 : s == kDamage ? 2 : s == kNoKey ? 1 : 0; };
    return rank(a) >= rank(b) ? a : b;
}

}  // namespace

int main(int argc, char** argv) {
    cli::CommandLine cl("xlogcat", kUsage);
    std::string keyFile;
    bool json = false;
    int minLevel = 0;
    cl.App().add_option("--key", keyFile);
    cl.App().add_flag("--json", json);
    cl.App().add_option_function<std::string>("--min-level", [&](const std::string& v) {
        minLevel = static_cast<int>(cli::WholeNumber("--min-level", v, 0, 5));
    });
    cl.Parse(argc, argv);
    const std::vector<std::string>& files = cl.Arguments();
    if (files.empty()) cl.Fail("no log file given");
    // The option wins over the environment variable, and a variable set to nothing counts as no
    // key.
    if (keyFile.empty())
        if (const char* env = std::getenv("XLOGCAT_KEY")) keyFile = env;

    // Stays empty when no key file is named; decoding still goes ahead, and entries that need a
    // key come back as problems marked `noKey`.
    std::optional<xlog::Key> key;
    if (!keyFile.empty()) {
        std::string error;
        try {
            cli::CheckReadable(keyFile);
        } catch (const cli::FileError& e) {
            error = e.Reason();
        }
        // Loading is tried only if the file passed the check, so the reason from the check is not
        // overwritten. Either failure leaves `key` empty and ends the run before a log file is
        // opened.
        if (error.empty()) key = xlog::LoadPrivateKeyFile(keyFile, &error);
        if (!key) {
            cl.ReportFile(keyFile, error);
            return kUnreadable;
        }
    }

    int status = 0;
    for (const auto& path : files) {
        std::vector<uint8_t> bytes;
        try {
            bytes = engine::files::ReadAllBytes(path);
        } catch (const engine::IoError& e) {
            cl.ReportFile(path, e.what());
            // One unreadable file does not stop the run: the files after it are still printed, and
            // the status ends up as 2 whatever they hold.
            status = Worse(status, kUnreadable);
            continue;
        }
        // Records and problems come back side by side, so a damaged file first prints what could
        // be read and then reports where reading failed.
        xlog::Decoded d = xlog::Decode(bytes, key);
        for (const auto& r : d.records) {
            // The level filters only what is printed; problems of the file still count towards the
            // exit status.
            if (r.level < minLevel) continue;
            // Log text may hold bytes that are not valid UTF-8, which JSON cannot carry, so it is
            // converted once for both forms.
            std::string text = engine::text::ToValidUtf8(engine::AsBytes(r.text));
            if (json) {
                engine::Json j = engine::Json::object();
                j["level"] = r.level;
                j["time_ms"] = r.timeMs;
                // The two ids appear only for entries that carry them, so a consumer of the JSON
                // must treat them as optional.
                if (r.hasThread) {
                    j["pid"] = r.pid;
                    j["tid"] = r.tid;
                }
                j["text"] = text;
                std::string line = engine::json::Dump(j);
                line += '\n';
                std::fwrite(line.data(), 1, line.size(), stdout);
            } else {
                std::string line = "[";
                line += xlog::LevelLetter(r.level);
                line += "][" + TimeText(r.timeMs) + "]";
                if (r.hasThread) line += "[" + std::to_string(r.pid) + ":" + std::to_string(r.tid) + "]";
                line += " " + text;
                // Text that already ends in a line feed gets no second one, which would leave a
                // blank line between entries.
                if (line.back() != '\n') line += '\n';
                std::fwrite(line.data(), 1, line.size(), stdout);
            }
        }
        for (const auto& p : d.problems)
            std::fprintf(stderr, "xlogcat: %s: at offset %llu: %s\n", path.c_str(),
                         static_cast<unsigned long long>(p.offset), p.message.c_str());
        // A file with both left-out encrypted entries and damage goes from 0 to 3 to 1, in
        // whichever order the problems come.
        for (const auto& p : d.problems)
            status = Worse(status, p.noKey ? kNoKey : kDamage);
    }
    // The private key is overwritten once the last file is decoded; the earlier returns happen
    // without a loaded key, so they have nothing to wipe.
    if (key) xlog::Wipe(key->data(), key->size());
    std::fflush(stdout);
    return status;
}
