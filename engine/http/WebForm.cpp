#include "engine/http/WebForm.h"

#include <algorithm>
#include <random>
#include <string_view>

#include "engine/text/Text.h"

namespace engine {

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

void WebForm::AddBinary(std::string name, Bytes data, std::string fileName, std::string mimeType) {
    Part part{std::move(name), std::string(data.begin(), data.end()), true, std::move(fileName),
              std::move(mimeType)};
    m_parts.push_back(std::move(part));
    m_hasBinary = true;
    KeepBoundaryUnique();
}

// A boundary must not occur inside any part; a fresh random one is drawn until none holds it. The parts
// before the newest were checked against the current boundary already, so only a new boundary looks at them
// again.
void WebForm::KeepBoundaryUnique() {
    auto holds = [this](const Part& p) {
        return p.data.find(m_boundary) != std::string::npos || p.name.find(m_boundary) != std::string::npos ||
               p.fileName.find(m_boundary) != std::string::npos;
    };
    auto anyHolds = [&] { return std::any_of(m_parts.begin(), m_parts.end(), holds); };
    bool clash = m_boundary.empty() || (!m_parts.empty() && holds(m_parts.back()));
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
    // Multipart: the heads first, so that the body is sized once and every part copied once.
    std::vector<std::string> heads;
    std::size_t total = m_boundary.size() + 6;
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
        total += head.size() + p.data.size() + 2;
        heads.push_back(std::move(head));
    }
    Bytes out;
    out.reserve(total);
    auto put = [&out](std::string_view text) { out.insert(out.end(), text.begin(), text.end()); };
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        put(heads[i]);
        put(m_parts[i].data);
        put("\r\n");
    }
    put("--" + m_boundary + "--\r\n");
    return out;
}

}  // namespace engine
