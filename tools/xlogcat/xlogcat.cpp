// xlogcat: prints the entries of xlog log files (docs/formats.md, "Log files").
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/Clock.h"
#include "engine/text/Format.h"
#include "engine/text/Json.h"
#include "engine/text/Text.h"
#include "native/xlog/Crypto.h"
#include "native/xlog/Reader.h"

namespace {

constexpr const char* kUsage = R"(usage: xlogcat [--key FILE] [--json] [--min-level N] FILE...

Prints the entries of one or more xlog log files, in file order, one file after the other.

  --key FILE     the log service's private key, needed for encrypted files: the PEM file that
                 "openssl genpkey -algorithm X25519" writes, or a file holding 64 hexadecimal digits;
                 without the option, the file named by the environment variable XLOGCAT_KEY
  --json         one JSON object per entry: {"level":2,"time_ms":1715000000123,"text":"..."}
  --min-level N  only entries of level N and above (0 all, 1 debug, 2 info, 3 warn, 4 error, 5 fatal)
  --help         this text

Text lines are "[<level letter>][YYYY-MM-DD hh:mm:ss.mmm] <text>" in the local time zone; entries of the full
format also show "[<process id>:<thread id>]". A damaged or truncated file prints every entry that can be
read, and standard error names the file and the offset where reading stopped or skipped.

Exit status: 0 when every file was clean, 1 when damage or a torn end was met, 2 on a usage or I/O error.
)";

[[noreturn]] void Usage(const std::string& message) {
    std::fprintf(stderr, "xlogcat: %s\n(see xlogcat --help)\n", message.c_str());
    std::exit(2);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string TimeText(int64_t ms) {
    int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    int milli = static_cast<int>(ms - secs * 1000);
    engine::clock::LocalTime t;
    try {
        t = engine::clock::ToLocal(secs);
    } catch (const std::exception&) {
        return std::to_string(ms) + " ms";
    }
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, milli);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string keyFile;
    bool json = false;
    int minLevel = 0;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(std::string(a) + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--key") {
            keyFile = value();
        } else if (a == "--json") {
            json = true;
        } else if (a == "--min-level") {
            std::string v = value();
            auto n = engine::text::TryParseInt32(v);
            if (!n || *n < 0 || *n > 6) Usage("--min-level needs a level from 0 to 6, not '" + v + "'");
            minLevel = *n;
        } else if (a == "--") {
            for (++i; i < argc; ++i)
                files.emplace_back(argv[i]);
        } else if (a.size() > 1 && a[0] == '-') {
            Usage("unknown option '" + std::string(a) + "'");
        } else {
            files.emplace_back(a);
        }
    }
    if (files.empty()) Usage("no log file given");
    if (keyFile.empty())
        if (const char* env = std::getenv("XLOGCAT_KEY")) keyFile = env;

    std::optional<xlog::Key> key;
    if (!keyFile.empty()) {
        std::string error;
        key = xlog::LoadPrivateKeyFile(keyFile, &error);
        if (!key) {
            std::fprintf(stderr, "xlogcat: %s\n", error.c_str());
            return 2;
        }
    }

    int status = 0;
    for (const auto& path : files) {
        std::vector<uint8_t> bytes;
        if (!ReadFile(path, bytes)) {
            std::fprintf(stderr, "xlogcat: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
            status = 2;
            continue;
        }
        xlog::Decoded d = xlog::Decode(bytes, key);
        for (const auto& r : d.records) {
            if (r.level < minLevel) continue;
            std::string text = engine::text::ToValidUtf8(engine::AsBytes(r.text));
            if (json) {
                engine::Json j = engine::Json::object();
                j["level"] = r.level;
                j["time_ms"] = r.timeMs;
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
                if (line.back() != '\n') line += '\n';
                std::fwrite(line.data(), 1, line.size(), stdout);
            }
        }
        for (const auto& p : d.problems)
            std::fprintf(stderr, "xlogcat: %s: at offset %llu: %s\n", path.c_str(),
                         static_cast<unsigned long long>(p.offset), p.message.c_str());
        if (!d.Clean() && status == 0) status = 1;
    }
    if (key) xlog::Wipe(key->data(), key->size());
    std::fflush(stdout);
    return status;
}
