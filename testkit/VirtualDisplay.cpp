/*
 * Keeps a private Xvfb server running for the life of the object and turns its root window into an
 * array of colours. The constructor walks the display numbers 90 to 189, skips those with a lock
 * file or a socket, and returns only once a server's socket exists, so the display can be used at
 * once. Capture and Xdotool run command-line tools against that display by name; Capture goes
 * through a scratch file, which ReadXwd then parses.
 */
#include "testkit/VirtualDisplay.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "engine/io/Files.h"
#include "testkit/Command.h"

namespace testkit {

namespace {

uint32_t Card32(const std::string& bytes, size_t at) {
    if (at + 4 > bytes.size()) throw std::runtime_error("xwd: short picture");
    // Through unsigned char first: where char is signed, a byte such as 0xFF would widen to
    // 0xFFFFFFFF and overwrite its neighbours in the OR.
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The channel of `pixel` under `mask`, as 8 bits.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
    // Without a set bit the search for the shift below would not end.
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    // Scales to the full 0–255 range whatever the width of the mask: under 0xF800 the shift is 11
    // and max 31, so 31 gives 255 and 16 gives 131.
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

// An X window dump (the xwd format: a header of big-endian 32-bit fields, the window name, the colour
// map, then the rows) of a true-colour 24- or 32-bit picture in Z format.
ScreenPicture ReadXwd(const std::string& bytes) {
    const uint32_t headerSize = Card32(bytes, 0), format = Card32(bytes, 8);
    const uint32_t width = Card32(bytes, 16), height = Card32(bytes, 20), byteOrder = Card32(bytes, 28);
    const uint32_t bitsPerPixel = Card32(bytes, 44), bytesPerLine = Card32(bytes, 48);
    const uint32_t red = Card32(bytes, 56), green = Card32(bytes, 60), blue = Card32(bytes, 64);
    const uint32_t colours = Card32(bytes, 76);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24))
        throw std::runtime_error("xwd: not a true-colour Z picture");
    const size_t data = headerSize + static_cast<size_t>(colours) * 12;
    if (data + static_cast<size_t>(bytesPerLine) * height > bytes.size())
        throw std::runtime_error("xwd: short picture");
    ScreenPicture p{static_cast<int>(width), static_cast<int>(height), {}};
    p.pixels.reserve(static_cast<size_t>(width) * height);
    const size_t step = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Rows lie bytesPerLine apart, which may be more than width * step when they are
            // padded.
            const size_t at = data + static_cast<size_t>(y) * bytesPerLine + x * step;
            uint32_t pixel = 0;
            for (size_t i = 0; i < step; ++i) {
                const uint32_t b = static_cast<unsigned char>(bytes[at + i]);
                // Byte order 0 puts the least significant byte first: 11 22 33 44 (hex) reads as
                // 0x44332211, and as 0x11223344 in the other order.
                pixel |= byteOrder == 0 ? b << (8 * i) : b << (8 * (step - 1 - i));
            }
            p.pixels.emplace_back(Channel(pixel, red), Channel(pixel, green), Channel(pixel, blue), 255);
        }
    }
    return p;
}

// The server's socket (not a regular file, so looked for as any kind of file).
bool SocketThere(int n) {
    // With the error_code overload a failed look-up counts as no socket instead of throwing.
    std::error_code error;
    return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n), error);
}

bool Taken(int n) {
    return engine::files::FileExists("/tmp/.X" + std::to_string(n) + "-lock") || SocketThere(n);
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height, const std::string& logFile) {
    using namespace std::chrono_literals;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    for (int n = 90; n < 190; ++n) {
        if (Taken(n)) continue;
        const std::string name = ":" + std::to_string(n);
        m_server = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{"/usr/bin/Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp"},
            logFile);
        // Ready once its socket is there; a server that ends lost the race for the number: the next one.
        for (int i = 0; i < 1000 && m_server->Running(); ++i) {
            if (SocketThere(n)) {
                m_name = name;
                return;
            }
            // At most 1000 waits of 10 ms, so about ten seconds for each number.
            std::this_thread::sleep_for(10ms);
        }
        // Read before the reset, which destroys the program object that holds it.
        const std::string output = m_server->Output();
        m_server.reset();
        // Only a number lost to another server leads on to the next one. Any other end, a server
        // still without a socket after the wait included, throws with its output.
        if (output.find("already active") == std::string::npos)
            throw std::runtime_error("Xvfb did not start on " + name + ": " + output);
    }
    throw std::runtime_error("Xvfb: no free display number");
}

VirtualDisplay::~VirtualDisplay() {
    if (m_server) m_server->Stop();
}

ScreenPicture VirtualDisplay::Capture(const std::string& scratchFile) const {
    const CommandResult r =
        RunCommand("xwd -root -silent -display " + m_name + " -out " + ShellQuoted(scratchFile) + " 2>&1");
    if (r.status != 0) throw std::runtime_error("xwd failed: " + r.out);
    return ReadXwd(engine::files::ReadAllText(scratchFile));
}

int VirtualDisplay::Xdotool(const std::vector<std::string>& args) const {
    std::string command = "DISPLAY=" + m_name + " xdotool";
    // Each argument is quoted by itself, so the shell hands it to xdotool whole, spaces included.
    for (const std::string& a : args)
        command += " " + ShellQuoted(a);
    return RunCommand(command + " 2>&1").status;
}

}  // namespace testkit
