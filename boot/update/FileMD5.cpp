/*
 * Turns a file into the digest text and byte length the update code compares, rethrowing any
 * std::exception from the helpers as an engine::IoError whose prefix names the step.
 */
#include "boot/update/FileMD5.h"

#include <exception>

#include "engine/Errors.h"
#include "engine/crypto/Crypto.h"
#include "engine/io/Files.h"
#include "engine/text/Text.h"

namespace KVPublic {

std::string FileMD5::GetFileMD5(const std::string& filepath) {
    try {
        // HttpDownloader compares this text with the record's digest by plain ==, so the letter
        // case matters.
        return engine::text::HexUpper(engine::crypto::Md5File(filepath));
    } catch (const std::exception& e) {
        throw engine::IoError(std::string("GetFileMD5() fail, error:") + e.what());
    }
}

int64_t FileMD5::GetFileSize(const std::string& filepath) {
    try {
        return engine::files::Length(filepath);
    } catch (const std::exception& e) {
        throw engine::IoError(std::string("GetFileSize() fail, error:") + e.what());
    }
}

}  // namespace KVPublic
