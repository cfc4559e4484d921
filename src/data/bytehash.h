#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <cstring>

// A quick hash of a short text for the program's own hash tables: eight bytes
// at a time, each word mixed in by a multiplication. Every bit of the result
// depends on every byte, so that both its low bits (a table's slot) and its
// high bits (a tag kept beside the slot) can be used.
inline uint64_t hashBytes(QByteArrayView bytes)
{
    constexpr uint64_t factor = 0x9E3779B97F4A7C15ULL;
    uint64_t hash = uint64_t(bytes.size()) * factor;
    const char* p = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * factor;
        hash ^= hash >> 29;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, std::size_t(n));
    hash = (hash ^ tail) * factor;
    return hash ^ (hash >> 32);
}
