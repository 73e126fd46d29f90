#pragma once
// The desktop crash service behind com.kovalt.buglysdk.BuglySDKProxy: every call the proxy takes becomes one
// JSON line appended to "crashreports/reports.jsonl" in the persistent data folder (docs/formats.md,
// "Desktop crash-report file"):
//
//   {"time":1717243200123,"method":"uploadError","payload":{"error_name":"1","stack_content":"E\nS"}}
//
// The payload must be a JSON object, as the phone's proxy reads it (an org.json.JSONException otherwise, and
// nothing is written). The file is made with mode 0600, as reports carry account ids. Once it has reached
// kRotateBytes it is renamed to "reports.jsonl.1" (replacing the older one) before the next line, so the two
// files stay bounded. An append is one write; a crash during it can leave only the last line unfinished,
// which readers skip. Thread-safe within the process.
#include <cstdint>
#include <string>
#include <string_view>

namespace desktop {

class CrashReports {
public:
    static constexpr int64_t kRotateBytes = 1 << 20;

    explicit CrashReports(std::string path);
    // engine::Device().persistentDataPath + "/crashreports/reports.jsonl".
    static std::string DefaultPath();

    const std::string& Path() const { return m_path; }

    // One line for a call of `method` with its JSON text. A write failure is an engine::IoError.
    void Append(std::string_view method, std::string_view payload) const;

private:
    std::string m_path;
};

}  // namespace desktop
