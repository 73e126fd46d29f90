#pragma once
// An RC4 stream cipher with one running keystream: InitKey schedules a key, and every Encrypt (or Decrypt,
// the same operation) continues the keystream where the previous call stopped, until Reset goes back to the
// start of the last key's keystream. Nothing in the game uses it yet.
//
// Before any key is scheduled the permutation is all zero bytes, so output equals input. InitKey("") only
// resets: after an earlier key it restarts that key's keystream. The byte count is unsigned and the indices
// wrap at 256, so the keystream stays right past 2^31 bytes. An instance is used from one thread; its owner
// keeps it.
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/Bytes.h"

namespace KVPublic::GamePlatform {

class RC4Tool {
public:
    void InitKey(std::string_view strKey);
    void Reset();
    // The keystream byte for position idx (the byte count): the standard RC4 output step.
    uint8_t GetKey(uint64_t idx);
    engine::Bytes Encrypt(engine::ByteView array);
    engine::Bytes Decrypt(engine::ByteView array) { return Encrypt(array); }

private:
    std::array<uint8_t, 256> m_edkey{};     // the working permutation
    std::array<uint8_t, 256> m_edkeySrc{};  // the permutation right after the last key schedule
    uint8_t m_mixIdx = 0;
    uint64_t m_dataIdx = 0;  // bytes processed since the last reset
};

}  // namespace KVPublic::GamePlatform
