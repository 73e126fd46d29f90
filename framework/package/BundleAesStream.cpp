/*
 * Serves plain bytes from an encrypted source, in one of two ways chosen by the source's length at
 * construction. A short source is decrypted whole into m_BaseInfo and not read again; a longer one
 * has its head decrypted there and its mask derived from that head. Read copies from the head,
 * then reads the tail from the source and unmasks it in the caller's buffer through DcryptMore.
 * Seek moves the plain position and the source together, because Read takes tail bytes from
 * wherever the source stands.
 */
#include "framework/package/BundleAesStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/text/Format.h"
#include "framework/package/AesFast.h"
#include "framework/package/AesTool.h"

BundleAesStream::BundleAesStream(std::unique_ptr<engine::Stream> source, std::string_view key)
    : m_rdStream(std::move(source)) {
    if (!m_rdStream) throw engine::MissingArgumentError("source");
    const int64_t length = m_rdStream->Length();
    m_rdStream->Seek(0, Origin::Begin);
    if (length <= AesFast::EcptedSize) {
        engine::Bytes all(static_cast<size_t>(length));
        size_t got = ReadSource(all.data(), all.size());
        if (got != all.size())
            throw engine::FormatError(engine::text::Format("file read err atpos {0} with leght{1} {2} head",
                                                           0, length, static_cast<int64_t>(got)));
        m_BaseInfo = AesTool::Decrypt(all, key);
        // The plain length is known only after decryption here, since the padding takes 1 to 16
        // bytes.
        m_Length = static_cast<int64_t>(m_BaseInfo.size());
        m_bAllLoad = true;
        return;
    }
    uint8_t head[AesFast::EcptedSize];
    size_t got = ReadSource(head, sizeof head);
    if (got != sizeof head)
        throw engine::FormatError(engine::text::Format("file read err atpos {0} with leght{1} {2} head", 0,
                                                       AesFast::EcptedSize, static_cast<int64_t>(got)));
    m_BaseInfo.resize(AesFast::EcptSize);
    AesFast::DecryptHead(engine::ByteView(head, sizeof head), key, m_BaseInfo.data());
    // The tail has the same length in both forms, so the head's 16 extra bytes are the whole
    // difference: a 5000-byte file holds 4984 plain bytes.
    m_Length = length - AesFast::plusSize;
    m_mixSrc = AesFast::MakeMixSrc(m_BaseInfo);
}

BundleAesStream::~BundleAesStream() {
    if (!m_closed && m_rdStream) m_rdStream->Close();
}

void BundleAesStream::CheckOpen() const {
    if (m_closed) throw engine::InvalidOperation("the stream is closed");
}

int64_t BundleAesStream::Length() const {
    CheckOpen();
    return m_Length;
}

int64_t BundleAesStream::Position() const {
    CheckOpen();
    return m_curPos;
}

void BundleAesStream::Close() {
    if (m_closed) return;
    m_rdStream->Close();
    m_closed = true;
}

// A stream may return fewer bytes than asked for, so this loops until a read gives 0; callers
// compare the result with the count to detect a short source.
size_t BundleAesStream::ReadSource(uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        size_t n = m_rdStream->Read(std::span<uint8_t>(out + done, count - done));
        if (n == 0) break;
        done += n;
    }
    return done;
}

void BundleAesStream::DcryptMore(std::span<uint8_t> buffer, size_t offset, size_t size, int64_t q) {
    if (q < AesFast::EcptSize) {
        engine::log::Error("DcryptMore" + std::to_string(q));
        return;
    }
    const int64_t d = q - AesFast::EcptSize;
    const int64_t k = d / 16, r = d % 16;
    // Masked bytes stand at plain positions 1024 + 16k. For q = 1030, d is 6, k is 0 and r is 6,
    // so the first one is 10 bytes further on, at 1040, and uses mask index 1.
    size_t first = r == 0 ? offset : offset + static_cast<size_t>(16 - r);
    size_t index = static_cast<size_t>((r == 0 ? k : k + 1) % AesFast::MixLength);
    size_t end = std::min(offset + size, buffer.size());
    if (first >= end) return;
    AesFast::Unmask(buffer.first(end), first, index, m_mixSrc.data());
}

size_t BundleAesStream::Read(std::span<uint8_t> buffer) {
    CheckOpen();
    const int64_t p = m_curPos;
    if (p >= m_Length || buffer.empty()) return 0;
    size_t c = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(buffer.size()), m_Length - p));
    // Both cases are served from memory without moving the source. In a fast file it already
    // stands at 1040, where the tail begins.
    if (m_bAllLoad || p + static_cast<int64_t>(c) <= AesFast::EcptSize) {
        std::memcpy(buffer.data(), m_BaseInfo.data() + p, c);
        m_curPos += static_cast<int64_t>(c);
        return c;
    }
    // A read may cross the head's end: at position 1000 with 100 bytes wanted, 24 come from the
    // head and 76 from the source. The position is then 1024, which is what DcryptMore needs to
    // find the masked bytes.
    size_t fromHead = 0;
    if (p < AesFast::EcptSize) {
        fromHead = static_cast<size_t>(AesFast::EcptSize - p);
        std::memcpy(buffer.data(), m_BaseInfo.data() + p, fromHead);
        m_curPos += static_cast<int64_t>(fromHead);
    }
    const size_t rest = c - fromHead;
    const size_t got = ReadSource(buffer.data() + fromHead, rest);
    if (got != rest)
        throw engine::FormatError(engine::text::Format("file read err atpos {0} with leght{1} {2} head",
                                                       m_curPos, static_cast<int64_t>(rest),
                                                       static_cast<int64_t>(got)));
    DcryptMore(buffer, fromHead, rest, m_curPos);
    m_curPos += static_cast<int64_t>(rest);
    return c;
}

void BundleAesStream::MoveSource(int64_t t) {
    const int64_t cur = m_rdStream->Position();
    if (cur == t) return;
    const int64_t len = m_rdStream->Length();
    // Takes the origin nearest to the target. With cur 5000, len 100000 and t 99000 the distances
    // are 99000, 94000 and 1000, so it seeks -1000 from the end.
    const int64_t fromStart = std::llabs(t), fromCur = std::llabs(t - cur), fromEnd = std::llabs(t - len);
    if (fromCur <= fromStart && fromCur <= fromEnd)
        m_rdStream->Seek(t - cur, Origin::Current);
    else if (fromStart <= fromEnd)
        m_rdStream->Seek(t, Origin::Begin);
    else
        m_rdStream->Seek(t - len, Origin::End);
}

int64_t BundleAesStream::Seek(int64_t offset, Origin origin) {
    CheckOpen();
    int64_t target = origin == Origin::Begin     ? offset
                     : origin == Origin::Current ? m_curPos + offset
                                                 : m_Length + offset;
    if (target < 0)
        throw engine::ArgumentError("an attempt was made to move the position before the beginning");
    target = std::min(target, m_Length);
    // A target inside the head parks the source at 1040, ready for a read that runs on into the
    // tail; 3000 puts it at 3016.
    if (!m_bAllLoad)
        MoveSource(target > AesFast::EcptSize ? target + AesFast::plusSize : AesFast::EcptedSize);
    m_curPos = target;
    return target;
}
