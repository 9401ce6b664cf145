#pragma once

#include <cstdint>

// FNV-1a over 64-bit words, byte by byte from the lowest: a digest that is the
// same on every platform for the same words.
struct Fnv1a {
    std::uint64_t value = 0xcbf29ce484222325ULL;

    void add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            value ^= (word >> (8 * i)) & 0xff;
            value *= 0x100000001b3ULL;
        }
    }
};
