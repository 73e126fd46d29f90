#include "engine/http/WebForm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>

#include "engine/Errors.h"
#include "engine/text/Text.h"

namespace engine {

// A file part: the file held open, and the length it had when the part was added.
struct WebForm::OpenFile {
    std::string path;
    int fd = -1;
    int64_t length = 0;

    explicit OpenFile(const std::string& p) : path(p) {
        do
            fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) Fail("Cannot open", errno);
        struct stat st {};
        if (::fstat(fd, &st) != 0) Fail("Cannot read", errno);
        if (S_ISDIR(st.st_mode)) Fail("Cannot read", EISDIR);
    }
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    [[noreturn]] void Fail(const char* what, int err) const {
        throw IoError(std::string(what) + " '" + path + "': " + std::strerror(err));
    }
    // Up to size bytes at offset; fewer only at the file's end.
    size_t ReadAt(int64_t offset, uint8_t* out, size_t size) const {
        size_t done = 0;
        while (done < size) {
            ssize_t n =
                ::pread(fd, out + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Fail("Cannot read", errno);
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        return done;
    }
    // Whether the text occurs in the file's first `limit` bytes (all of it when limit < 0), read in pieces.
    // Asked for the length too, it reads to the end whatever it finds.
    bool Holds(std::string_view text, int64_t limit, int64_t* length = nullptr) const {
        bool found = false;
        constexpr size_t kPiece = 64 * 1024;
        std::string window;
        window.reserve(text.size() + kPiece);
        int64_t at = 0;
        for (;;) {
            size_t want = kPiece;
            if (limit >= 0)
                want = static_cast<size_t>(std::min<int64_t>(limit - at, static_cast<int64_t>(kPiece)));
            if (want == 0) break;
            const size_t kept = window.size();
            window.resize(kept + want);
            const size_t n = ReadAt(at, reinterpret_cast<uint8_t*>(window.data()) + kept, want);
            window.resize(kept + n);
            at += static_cast<int64_t>(n);
            if (!found && !text.empty() && window.find(text) != std::string::npos) {
                found = true;
                if (!length) return true;
            }
            if (n == 0) break;
            // What could begin a match that the next piece ends.
            const size_t keep = std::min(window.size(), text.empty() ? 0 : text.size() - 1);
            window.erase(0, window.size() - keep);
        }
        if (length) *length = at;
        return found;
    }
};

namespace {

// A name inside a quoted Content-Disposition parameter: quotes and line breaks percent-encoded.
std::string QuotedParameter(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '"') {
            out += "%22";
        } else if (c == '\r') {
            out += "%0D";
        } else if (c == '\n') {
            out += "%0A";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

WebForm::WebForm() {
    KeepBoundaryUnique();
}

void WebForm::AddField(std::string name, std::string value) {
    m_parts.push_back(Part{std::move(name), std::move(value), false, {}, {}});
    KeepBoundaryUnique();
}

void WebForm::AddFile(std::string name, const std::string& path, std::string fileName, std::string mimeType) {
    auto file = std::make_shared<OpenFile>(path);
    int64_t length = 0;
    // One pass through the file gives its length and checks the boundary; an unreadable file fails here.
    const bool holdsBoundary = file->Holds(m_boundary, -1, &length);
    file->length = length;
    m_parts.push_back(
        Part{std::move(name), {}, true, std::move(fileName), std::move(mimeType), std::move(file)});
    m_hasBinary = true;
    KeepBoundaryUnique(&holdsBoundary);
}

bool WebForm::HoldsFile() const {
    return std::any_of(m_parts.begin(), m_parts.end(), [](const Part& p) { return p.file != nullptr; });
}

void WebForm::AddBinary(std::string name, Bytes data, std::string fileName, std::string mimeType) {
    Part part{std::move(name), std::string(data.begin(), data.end()), true, std::move(fileName),
              std::move(mimeType)};
    m_parts.push_back(std::move(part));
    m_hasBinary = true;
    KeepBoundaryUnique();
}

// A boundary must not occur inside any part; a fresh random one is drawn until none holds it. The parts
// before the newest were checked against the current boundary already, so only a new boundary looks at them
// again. `newestFileHolds`: whether the newest part's file holds the current boundary, when that is known.
void WebForm::KeepBoundaryUnique(const bool* newestFileHolds) {
    auto textsHold = [this](const Part& p) {
        return p.data.find(m_boundary) != std::string::npos || p.name.find(m_boundary) != std::string::npos ||
               p.fileName.find(m_boundary) != std::string::npos;
    };
    auto holds = [&](const Part& p) {
        return textsHold(p) || (p.file && p.file->Holds(m_boundary, p.file->length));
    };
    auto anyHolds = [&] { return std::any_of(m_parts.begin(), m_parts.end(), holds); };
    bool clash = m_boundary.empty();
    if (!clash && !m_parts.empty())
        clash = newestFileHolds ? *newestFileHolds || textsHold(m_parts.back()) : holds(m_parts.back());
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device rd;
    while (clash) {
        m_boundary = "----gamehost-";
        std::uniform_int_distribution<int> pick(0, 61);
        for (int i = 0; i < 32; ++i)
            m_boundary += kDigits[pick(rd)];
        clash = anyHolds();
    }
}

std::string WebForm::ContentType() const {
    if (!m_hasBinary) return "application/x-www-form-urlencoded";
    return "multipart/form-data; boundary=" + m_boundary;
}

// The multipart body: each part's head, its bytes and a line end, then the closing boundary.
std::vector<WebForm::Piece> WebForm::Pieces(bool own) const {
    std::vector<Piece> pieces;
    for (const Part& p : m_parts) {
        std::string head = "--" + m_boundary + "\r\n";
        head += "Content-Disposition: form-data; name=\"" + QuotedParameter(p.name) + "\"";
        if (p.binary) {
            head += "; filename=\"" + QuotedParameter(p.fileName) + "\"\r\n";
            head += "Content-Type: " + p.mimeType + "\r\n";
        } else {
            head += "\r\n";
        }
        head += "\r\n";
        pieces.push_back({std::move(head)});
        if (p.file)
            pieces.push_back({{}, nullptr, p.file});
        else if (own)
            pieces.push_back({p.data});
        else
            pieces.push_back({{}, &p.data});
        pieces.push_back({"\r\n"});
    }
    pieces.push_back({"--" + m_boundary + "--\r\n"});
    return pieces;
}

WebForm::Reader::Reader(std::vector<Piece> pieces) : m_pieces(std::move(pieces)) {
    for (const Piece& p : m_pieces) {
        m_starts.push_back(m_length);
        m_length += Size(p);
    }
}

int64_t WebForm::Reader::Size(const Piece& p) {
    if (p.file) return p.file->length;
    return static_cast<int64_t>((p.borrowed ? *p.borrowed : p.text).size());
}

size_t WebForm::Reader::Read(std::span<uint8_t> buffer) {
    size_t done = 0;
    while (done < buffer.size() && m_position < m_length) {
        // The piece holding the position: the last one starting at or before it.
        const size_t i = static_cast<size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), m_position) -
                                             m_starts.begin() - 1);
        const Piece& p = m_pieces[i];
        const int64_t in = m_position - m_starts[i];
        const size_t want =
            static_cast<size_t>(std::min<int64_t>(Size(p) - in, static_cast<int64_t>(buffer.size() - done)));
        if (p.file) {
            if (p.file->ReadAt(in, buffer.data() + done, want) != want)
                throw IoError("the file '" + p.file->path +
                              "' is shorter than when it was added to the form");
        } else {
            std::memcpy(buffer.data() + done, (p.borrowed ? *p.borrowed : p.text).data() + in, want);
        }
        done += want;
        m_position += static_cast<int64_t>(want);
    }
    return done;
}

void WebForm::Reader::Seek(int64_t position) {
    if (position < 0 || position > m_length)
        throw ArgumentError("a form body of " + std::to_string(m_length) + " bytes has no position " +
                            std::to_string(position));
    m_position = position;
}

Bytes WebForm::Body() const {
    if (!m_hasBinary) {
        std::string out;
        for (std::size_t i = 0; i < m_parts.size(); ++i) {
            if (i) out += '&';
            out += text::FormEscape(m_parts[i].name);
            out += '=';
            out += text::FormEscape(m_parts[i].data);
        }
        return Bytes(out.begin(), out.end());
    }
    // Multipart: the pieces sized first, so that the body is made once and every part copied once.
    Reader reader(Pieces(false));
    Bytes out(static_cast<std::size_t>(reader.Length()));
    reader.Read(out);
    return out;
}

std::unique_ptr<WebForm::Reader> WebForm::BodyReader() const {
    std::vector<Piece> pieces;
    if (m_hasBinary) {
        pieces = Pieces(true);
    } else {
        const Bytes body = Body();
        pieces.push_back({std::string(body.begin(), body.end())});
    }
    return std::unique_ptr<Reader>(new Reader(std::move(pieces)));
}

}  // namespace engine
