#pragma once
// KVPublic::FileMD5: the digests of files recorded in the update manifests and the patch list, as 32
// upper-case hexadecimal digits (docs/formats.md, "Update manifest and patch list").
#include <cstdint>
#include <string>

namespace KVPublic {

class FileMD5 {
public:
    // The MD5 digest of the file's whole content, upper case. Any failure is an engine::IoError whose text is
    // "GetFileMD5() fail, error:" followed by the reason.
    static std::string GetFileMD5(const std::string& filepath);
    // The file's length in bytes. A failure is an engine::IoError whose text is "GetFileSize() fail, error:"
    // followed by the reason.
    static int64_t GetFileSize(const std::string& filepath);
};

}  // namespace KVPublic
