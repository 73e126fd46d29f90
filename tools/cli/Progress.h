#pragma once
// Progress: how far long work is (files done of files, bytes), as one line on standard error redrawn in
// place, shown only when standard error is a terminal and the user did not ask for quiet (-q), so that pipes,
// logs and scripts never see it. The line is erased when the work ends, leaving what the program prints as it
// was.
//
//   bundletool: 12 of 40 files, 3.1 MiB of 9.8 MiB
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace cli {

class Progress {
public:
    // Shown when standard error is a terminal and not `quiet`.
    Progress(std::string program, bool quiet);
    // Shown or not as `shown` says, on `out` (the tests' form).
    Progress(std::string program, bool shown, std::FILE* out);
    ~Progress();  // Done()
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool Shown() const { return m_shown; }
    // The work ahead: files, and bytes when known (0: not shown).
    void Total(size_t files, uint64_t bytes = 0);
    // One file more done, of `bytes` bytes. Redraws at the first file, the last one, and at most ten times a
    // second between them.
    void Step(uint64_t bytes = 0);
    // Erases the line (when one was drawn); idempotent.
    void Done();

private:
    void Draw();

    std::string m_program;
    bool m_shown;
    std::FILE* m_out;
    bool m_drawn = false;
    size_t m_files = 0, m_done = 0;
    uint64_t m_bytes = 0, m_doneBytes = 0;
    std::chrono::steady_clock::time_point m_last{};
};

// A byte count as people read it: "512 B", "3.1 KiB", "9.8 MiB", "1.2 GiB".
std::string Bytes(uint64_t n);

}  // namespace cli
