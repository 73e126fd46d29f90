#pragma once
// The rise of the process's peak resident memory over a stretch of a test (Linux): made, it sets the
// kernel's high-water mark back to the current size; Growth() is how far the peak has risen above that size
// since. For tests that bound what one large operation costs in memory; other threads count too.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace testkit {

class PeakMemory {
public:
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        m_start = StatusBytes("VmRSS:");
    }
    int64_t Growth() const { return StatusBytes("VmHWM:") - m_start; }

private:
    static int64_t StatusBytes(const char* field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field))) * 1024;
        return 0;
    }
    int64_t m_start = 0;
};

}  // namespace testkit
