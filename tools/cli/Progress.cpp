/*
 * Counts finished files and bytes and redraws one terminal line with them. Total sets the goal,
 * Step adds to the count and decides whether Draw runs, and Done erases the line. m_drawn ties the
 * last two together: nothing is erased unless something was drawn, so Done can run both by hand
 * and from the destructor.
 */
#include "tools/cli/Progress.h"

#include <unistd.h>

namespace cli {

std::string Bytes(uint64_t n) {
    if (n < 1024) return std::to_string(n) + " B";
    const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    double v = static_cast<double>(n) / 1024;
    size_t u = 0;
    // 1536 gives "1.5 KiB". The bound on u stops at TiB, so larger counts just show a bigger
    // number.
    while (v >= 1024 && u + 1 < std::size(units)) {
        v /= 1024;
        ++u;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", v, units[u]);
    return text;
}

Progress::Progress(std::string program, bool quiet)
    : Progress(std::move(program), !quiet && ::isatty(STDERR_FILENO) == 1, stderr) {}

Progress::Progress(std::string program, bool shown, std::FILE* out)
    : m_program(std::move(program)), m_shown(shown), m_out(out) {}

Progress::~Progress() {
    Done();
}

void Progress::Total(size_t files, uint64_t bytes) {
    m_files = files;
    m_bytes = bytes;
}

void Progress::Step(uint64_t bytes) {
    ++m_done;
    m_doneBytes += bytes;
    if (!m_shown) return;
    const auto now = std::chrono::steady_clock::now();
    // If Total was never called, m_files is 0 and each step redraws.
    if (m_done == 1 || m_done >= m_files || now - m_last >= std::chrono::milliseconds(100)) {
        m_last = now;
        Draw();
    }
}

void Progress::Draw() {
    std::string line = m_program + ": " + std::to_string(m_done) + " of " + std::to_string(m_files) +
                       (m_files == 1 ? " file" : " files");
    if (m_doneBytes > 0 || m_bytes > 0) line += ", " + Bytes(m_doneBytes);
    if (m_bytes > 0) line += " of " + Bytes(m_bytes);
    // Back to the start of the line, the text, and the rest of the old line cleared.
    std::fprintf(m_out, "\r%s\033[K", line.c_str());
    std::fflush(m_out);
    m_drawn = true;
}

void Progress::Done() {
    if (!m_drawn) return;
    std::fputs("\r\033[K", m_out);
    std::fflush(m_out);
    m_drawn = false;
}

}  // namespace cli
