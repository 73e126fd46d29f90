#include "framework/package/AesBuild.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/Errors.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Stream.h"
#include "framework/Secrets.h"
#include "framework/package/AesFast.h"
#include "framework/package/AesTool.h"
#include "framework/package/BundleAesStream.h"

namespace {

// Files are converted a chunk at a time, so that memory stays the same at any size. A whole number of turns
// of the mask (512 blocks of 16 bytes), so that every chunk of a fast file's tail starts at the mask's first
// byte, and of cipher blocks, so that the whole form enciphers each chunk on its own.
constexpr size_t kChunk = size_t{1} << 20;
static_assert(kChunk % (AesFast::MixLength * AesFast::mixSpace) == 0);

// Reads until the buffer is full or the stream ends; the bytes read.
size_t ReadFull(engine::Stream& in, std::span<uint8_t> buffer) {
    size_t done = 0;
    while (done < buffer.size()) {
        const size_t n = in.Read(buffer.subspan(done));
        if (n == 0) break;
        done += n;
    }
    return done;
}

// The whole form, a chunk at a time: ECB enciphers every block alone, so only the last one, which carries
// the padding, needs the cipher's padded form.
void EncryptWhole(engine::Stream& in, engine::crypto::Cipher& cipher, std::span<uint8_t> buffer,
                  const engine::files::ChunkSink& out) {
    for (;;) {
        const size_t n = ReadFull(in, buffer);
        const size_t blocks = n - n % 16;
        cipher.EncryptInPlace(buffer.first(blocks));
        out(buffer.first(blocks));
        if (n < buffer.size()) {
            out(cipher.Encrypt(buffer.subspan(blocks, n - blocks)));
            return;
        }
    }
}

void DecryptWhole(engine::Stream& in, engine::crypto::Cipher& cipher, std::span<uint8_t> buffer,
                  const engine::files::ChunkSink& out) {
    for (int64_t left = in.Length(); left > 0;) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
        if (ReadFull(in, buffer.first(want)) != want)
            throw engine::FormatError("the encrypted package ended before its length");
        // CheckDecrypts made sure of a whole number of blocks, at least one.
        left -= static_cast<int64_t>(want);
        const size_t blocks = left > 0 ? want : want - 16;
        cipher.DecryptInPlace(buffer.first(blocks));
        out(buffer.first(blocks));
        if (left == 0) out(cipher.Decrypt(buffer.subspan(blocks, 16)));
    }
}

// The file's new contents, written a chunk at a time into the temporary that replaces it.
void ConvertInto(const std::string& path, std::string_view key, bool fast, bool encrypt,
                 const engine::files::ChunkSink& out) {
    std::vector<uint8_t> buffer(kChunk);
    auto in = std::make_unique<engine::FileReadStream>(path);
    if (!encrypt && fast) {
        // The package reader's own code: the stream decrypts as it reads.
        BundleAesStream plain(std::move(in), key);
        while (const size_t n = ReadFull(plain, buffer))
            out(std::span<const uint8_t>(buffer).first(n));
        return;
    }
    engine::crypto::Cipher& cipher = AesTool::InitRdel(key);
    if (!encrypt) return DecryptWhole(*in, cipher, buffer, out);
    if (!fast || in->Length() <= AesFast::EcptSize) return EncryptWhole(*in, cipher, buffer, out);
    uint8_t head[AesFast::EcptSize];
    if (ReadFull(*in, head) != sizeof head) throw engine::FormatError("the file ended before its length");
    out(cipher.Encrypt(engine::ByteView(head, sizeof head)));
    const engine::Bytes mask = AesFast::MakeMixSrc(engine::ByteView(head, sizeof head));
    // Masking is its own inverse: the tail is masked as the reader unmasks it.
    while (const size_t n = ReadFull(*in, buffer)) {
        AesFast::Unmask(std::span<uint8_t>(buffer).first(n), 0, 0, mask.data());
        out(std::span<const uint8_t>(buffer).first(n));
    }
}

bool Convert(const std::string& path, std::string_view key, bool fast, bool encrypt, std::string* error) {
    try {
        // A wrong key or a damaged file fails here, before anything is written.
        if (!encrypt) AesBuild::CheckDecrypts(path, key, fast);
        engine::files::WriteChunked(
            path, [&](const engine::files::ChunkSink& out) { ConvertInto(path, key, fast, encrypt, out); });
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

AesBuild::Result Walk(const std::string& folder, const AesBuild::Filter& filter, std::string_view key,
                      bool fast, bool encrypt) {
    AesBuild::Result result;
    for (std::string path : engine::files::ListFiles(folder, "*.*", true)) {
        std::replace(path.begin(), path.end(), '\\', '/');
        if (!AesBuild::Eligible(path) || (filter && !filter(path))) continue;
        std::string error;
        if (Convert(path, key, fast, encrypt, &error))
            ++result.files;
        else
            result.failures.push_back({path, error});
    }
    return result;
}

}  // namespace

bool AesBuild::Eligible(const std::string& path) {
    const std::string_view p = path;
    if (p.size() >= 5 && p.substr(p.size() - 5) == ".meta") return false;
    return p.find(".DS_Store") == std::string_view::npos;
}

bool AesBuild::NeedEncrypt(const std::string& path) {
    return engine::files::FileName(path) == "test.txt";
}

AesBuild::Result AesBuild::Encrypt(const std::string& folder, const Filter& filter, std::string_view key,
                                   bool fast) {
    return Walk(folder, filter, key, fast, true);
}

AesBuild::Result AesBuild::Decrypt(const std::string& folder, const Filter& filter, std::string_view key,
                                   bool fast) {
    return Walk(folder, filter, key, fast, false);
}

AesBuild::Result AesBuild::TestEncrypt() {
    return Encrypt(engine::Device().streamingAssetsPath, &AesBuild::NeedEncrypt,
                   VAvivozozo::Secrets::Get(VAvivozozo::Secrets::kAesBuildTestKey));
}

bool AesBuild::EncryptFile(const std::string& path, std::string_view key, bool fast, std::string* error) {
    return Convert(path, key, fast, true, error);
}

bool AesBuild::DecryptFile(const std::string& path, std::string_view key, bool fast, std::string* error) {
    return Convert(path, key, fast, false, error);
}

void AesBuild::CheckDecrypts(const std::string& path, std::string_view key, bool fast) {
    constexpr const char* kShort = "the encrypted package ended before its length";
    engine::FileReadStream in(path);
    const int64_t length = in.Length();
    if (length <= AesFast::EcptedSize) {
        engine::Bytes all(static_cast<size_t>(length));
        if (ReadFull(in, all) != all.size()) throw engine::FormatError(kShort);
        AesFast::Decrypt(all, key, fast);
    } else if (fast) {
        uint8_t file[AesFast::EcptedSize], head[AesFast::EcptSize];
        if (ReadFull(in, file) != sizeof file) throw engine::FormatError(kShort);
        AesFast::DecryptHead(engine::ByteView(file, sizeof file), key, head);
    } else {
        // The whole form: ECB deciphers each block alone, so the last block alone decides the padding.
        if (length % 16 != 0)
            throw engine::FormatError("cipher text of " + std::to_string(length) +
                                      " bytes is not a whole number of 16-byte blocks");
        uint8_t last[16];
        in.Seek(length - 16, engine::Stream::Origin::Begin);
        if (ReadFull(in, last) != sizeof last) throw engine::FormatError(kShort);
        AesTool::Decrypt(engine::ByteView(last, sizeof last), key);
    }
}
