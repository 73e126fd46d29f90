#pragma once
// Reading xlog files back: the framing walk the writer uses to cut a torn tail, and the decoder of the tools.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "native/xlog/Crypto.h"

namespace xlog {

// How far a file's framing is whole: `headerOk` tells whether the file starts with a valid segment header (an
// empty file counts as whole), `goodEnd` is the end of the last complete header or block before the first
// torn or damaged one (the file's size when nothing is wrong).
struct Framing {
    bool headerOk = true;
    uint64_t goodEnd = 0;
};
// readAt(offset, buffer, count) reads exactly count bytes or returns false.
using ReadAt = std::function<bool(uint64_t offset, uint8_t* buffer, size_t count)>;
Framing ScanFraming(uint64_t size, const ReadAt& readAt);

struct Record {
    int level = 0;
    int64_t timeMs = 0;
    bool hasThread = false;  // the segment was not in the simple format
    uint32_t pid = 0;
    uint32_t tid = 0;
    std::string text;  // bytes as written
};

struct Problem {
    uint64_t offset = 0;
    std::string message;
    bool noKey = false;  // an encrypted segment left unread because no private key was given: not damage
};

struct Decoded {
    std::vector<Record> records;
    std::vector<Problem> problems;  // in file order; empty when the file is clean
    size_t segments = 0;
    bool Clean() const { return problems.empty(); }
};

// Decodes a whole file's bytes. Encrypted segments need the log service's private key; without it (or with a
// wrong one) their blocks are reported and skipped. After damage to the framing the decoder looks for the
// next segment header and goes on from there; a torn last block ends the file.
Decoded Decode(std::span<const uint8_t> file, const std::optional<Key>& privateKey);

// Level letters of the text form: 0 V, 1 D, 2 I, 3 W, 4 E, 5 F; '?' for anything else.
char LevelLetter(int level);

}  // namespace xlog
