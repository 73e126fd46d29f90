/*
 * Turns stream calls into calls on a Java asset object, which keeps the read position. The
 * constructor obtains that object or throws, so a constructed stream starts open. Reads, seeks and
 * the two size queries pass through CheckOpen first, and Close ends the use of the object for
 * good.
 */
#include "services/AndroidStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "services/NativeHelp.h"

namespace KVPublic {

using engine::java::Value;

const engine::java::ClassRef& AndroidStream::jc() {
    // A class that is missing throws here and the next call tries again.
    static const engine::java::ClassRef handle(kClassName);
    return handle;
}

std::string AndroidStream::ParsePath(std::string_view strPath) {
    return NativeHelp::ParsePath(strPath);  // the same rule as the device helper's
}

bool AndroidStream::IsAssetExist(std::string_view path) {
    Value answer = jc().InvokeStatic("IsAssetExist", {Value(ParsePath(path))});
    return !answer.IsNull() && answer.Bool();
}

AndroidStream::AndroidStream(std::string_view strPath) {
    const std::string path = ParsePath(strPath);
    engine::log::Warning("打印视频获取路径：" + path);
    assetInfo = jc().CallStatic<engine::java::ObjectRef>("CreateAsset", path);
    if (!assetInfo) {
        const std::string message = "file not exist " + path;
        engine::log::Info(message);
        throw engine::NotFound(message);
    }
}

AndroidStream::~AndroidStream() {
    // An exception leaving a destructor would end the process, so Close runs under the guard.
    engine::log::Guard("AndroidStream", [this] { Close(); });
}

void AndroidStream::CheckOpen() const {
    if (closed) throw engine::InvalidOperation("The packaged-asset stream is closed");
}

size_t AndroidStream::Read(std::span<uint8_t> buffer) {
    CheckOpen();
    // Java takes a signed 32-bit count, so a larger buffer is filled only in part and the caller
    // has to read again.
    const int32_t count =
        static_cast<int32_t>(std::min<size_t>(buffer.size(), std::numeric_limits<int32_t>::max()));
    if (count == 0) return 0;
    const engine::Bytes answer = assetInfo.Call<engine::Bytes>("Read", count);
    // With 4 bytes asked and 6 answered, n is 4 and the seek below goes back by 2 from the current
    // position (origin 1).
    const size_t n = std::min(answer.size(), static_cast<size_t>(count));
    if (n > 0) std::memcpy(buffer.data(), answer.data(), n);
    // An answer longer than asked has moved the Java position past what the caller got: move it back so the
    // surplus is read again next time and the position stays where the caller is.
    if (answer.size() > n) assetInfo.Call<int64_t>("Seek", -static_cast<int64_t>(answer.size() - n), 1);
    return n;
}

int32_t AndroidStream::Read(std::span<uint8_t> buffer, int32_t offset, int32_t count) {
    if (offset < 0 || count < 0)
        throw engine::ArgumentError("Read needs a non-negative offset and count (offset " +
                                    std::to_string(offset) + ", count " + std::to_string(count) + ")");
    CheckOpen();
    // For a buffer of 10, offset 8 and count 5, left is 2 and so is take. An offset past the end
    // makes left negative, which the next line turns into 0 before any cast to size_t.
    const int64_t left = static_cast<int64_t>(buffer.size()) - offset;
    if (left <= 0 || count == 0) return 0;
    const auto take = static_cast<size_t>(std::min<int64_t>(count, left));
    return static_cast<int32_t>(Read(buffer.subspan(static_cast<size_t>(offset), take)));
}

int64_t AndroidStream::Seek(int64_t offset, Origin origin) {
    static_assert(static_cast<int32_t>(Origin::Begin) == 0 && static_cast<int32_t>(Origin::Current) == 1 &&
                  static_cast<int32_t>(Origin::End) == 2);
    CheckOpen();
    return assetInfo.Call<int64_t>("Seek", offset, static_cast<int32_t>(origin));
}

int64_t AndroidStream::Length() const {
    CheckOpen();
    return assetInfo.Call<int64_t>("GetLength");
}

int64_t AndroidStream::Position() const {
    CheckOpen();
    return assetInfo.Call<int64_t>("GetPos");
}

void AndroidStream::Close() {
    if (closed) return;
    // Set before Java is called, so a Close that throws is not tried again by the destructor.
    closed = true;
    if (!assetInfo) return;
    // The member is cleared first and the local handle is released on both paths, after a failure
    // as well as after success.
    engine::java::ObjectRef asset = assetInfo;
    assetInfo = {};
    try {
        asset.Call("Close");
    } catch (...) {
        asset.Release();
        throw;
    }
    asset.Release();
}

}  // namespace KVPublic
