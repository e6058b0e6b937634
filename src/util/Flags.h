#pragma once
// Flag fields are tested as masks that must be fully set.

#include <cstdint>

constexpr bool HasFlags(int64_t value, int64_t mask) { return (value & mask) == mask; }
constexpr int64_t SetFlags(int64_t value, int64_t mask) { return value | mask; }
constexpr int64_t ClearFlags(int64_t value, int64_t mask) { return value & ~mask; }
