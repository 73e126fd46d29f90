#pragma once
// A read-only, seekable stream over a file packaged inside the application, read through the app's Java asset
// reader "com.kovalt.assetreader.AssetReader" (its asset object answers GetLength, GetPos, Read, Seek and
// Close). The share service reads a packaged video through it; the asset loader asks IsAssetExist before it
// loads a packaged bundle. Used on the main thread; Java exceptions reach the caller as
// engine::java::Exception.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/io/Stream.h"
#include "engine/java/Bridge.h"

namespace KVPublic {

class AndroidStream : public engine::Stream {
public:
    static constexpr const char* kClassName = "com.kovalt.assetreader.AssetReader";

    // Opens the packaged file named by the path (cut with ParsePath). A file the package does not hold is an
    // engine::NotFound "file not exist " + the cut path.
    explicit AndroidStream(std::string_view strPath);
    // Closes the stream; a failure of the Java side is logged, never thrown.
    ~AndroidStream() override;

    // Whether the application package holds the file named by the path (Java "IsAssetExist" with the cut
    // path). A null answer counts as absent.
    static bool IsAssetExist(std::string_view path);
    // The asset's name in a packaged file's path: the part after the first "!assets/"; when that is absent,
    // the part after the first "!/assets/"; otherwise the path unchanged.
    static std::string ParsePath(std::string_view strPath);

    bool CanRead() const { return true; }
    bool CanSeek() const { return true; }
    bool CanWrite() const { return false; }

    // Reads at most buffer.size() bytes (and at most 2^31 - 1 in one call): the bytes Java's Read answers,
    // never more than asked. An empty buffer returns 0 without asking Java; a null answer reads as 0 bytes.
    size_t Read(std::span<uint8_t> buffer) override;
    // Reads up to `count` bytes into the buffer from `offset` on; `count` is lowered to what the buffer holds
    // past `offset`, and when nothing is left 0 comes back without asking Java. A negative offset or count is
    // an engine::ArgumentError.
    int32_t Read(std::span<uint8_t> buffer, int32_t offset, int32_t count);
    // Java "Seek" with the offset and the origin as 0 (begin), 1 (current) or 2 (end); the new position.
    int64_t Seek(int64_t offset, Origin origin) override;
    int64_t Length() const override;    // Java "GetLength"
    int64_t Position() const override;  // Java "GetPos"
    using Stream::Position;             // setting it is not offered (engine::NotImplemented)
    // The first call closes the Java asset object and releases its handle; later calls do nothing. Any other
    // use after closing is an engine::InvalidOperation.
    void Close() override;

private:
    void CheckOpen() const;
    static const engine::java::ClassRef& jc();

    engine::java::ObjectRef assetInfo;  // the Java asset object of the open file
    bool closed = false;
};

}  // namespace KVPublic
