// SPDX-License-Identifier: GPL-3.0-or-later
// The settings record `VelkorType`: 80 bytes, five x87 80-bit extended values,
// each in a 16-byte slot (10 value bytes, 6 padding bytes), little-endian.
//
// The codec works on bytes and bits only (sign, 15-bit biased exponent, 64-bit
// significand with an explicit integer bit), never on a `long double`, so the
// file means the same on every platform and compiler. Reading and writing the
// file, and what a field does with a decoded value, are settings_file's job.
//
// Encoding a double widens it exactly: 13.95 -> 00 30 33 33 33 33 33 DF 02 40,
// the lowest 11 significand bits always zero.
//
// Decoding rounds to the nearest double, ties to even, the way the x87 stores
// an extended value into a double with overflow unmasked and the rest masked:
//   - a finite value whose rounded magnitude exceeds the largest double is an
//     overflow (the caller raises it); one that rounds down to DBL_MAX is not;
//   - tiny values underflow quietly to double denormals or to a signed zero;
//     every value with exponent field 0 (denormal or pseudo-denormal) lies
//     below 2^-16381 and so becomes a signed zero;
//   - infinities stay infinities; quiet and signalling NaNs are NaN;
//   - the encodings the x87 rejects as invalid operands (unnormals: exponent
//     1..32766 with the integer bit clear; pseudo-infinities and pseudo-NaNs:
//     exponent 32767 with the integer bit clear) decode as NaN, because the
//     masked invalid operation would have produced the default NaN there.
//   A pseudo-denormal (exponent 0, integer bit set) counts as if its exponent
//   were 1, as the x87 reads it; it underflows to zero all the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velkor {

inline constexpr std::size_t kExtendedSize = 10;
inline constexpr std::size_t kSlotSize = 16;
inline constexpr std::size_t kRecordSize = 80;

struct VelkorType {
    std::array<std::uint8_t, kRecordSize> bytes{};
    bool operator==(const VelkorType&) const = default;
};
static_assert(sizeof(VelkorType) == kRecordSize);

// The five values in file order; the enumerator is the slot index.
enum class Slot : std::size_t { fmin = 0, fmax = 1, vorhandenerDrehkoMin = 2, vorhandenerDrehkoMax = 3, L = 4 };

constexpr std::size_t slot_offset(Slot s) { return static_cast<std::size_t>(s) * kSlotSize; }

using Extended = std::array<std::uint8_t, kExtendedSize>;

struct Decoded {
    enum class Kind {
        Number,      // `value` is the rounded double, possibly +-inf or +-0
        NotANumber,  // NaN or an invalid encoding: the field keeps its value
        Overflow,    // finite, but beyond the range of a double
    };
    Kind kind = Kind::Number;
    double value = 0;  // NaN for NotANumber, +-inf (signed) for Overflow
};

Extended encode_extended(double v);
Decoded decode_extended(std::span<const std::uint8_t, kExtendedSize> bytes);

// Value bytes of one slot; the padding bytes are neither read nor written.
void store_value(VelkorType& record, Slot slot, double v);
Decoded load_value(const VelkorType& record, Slot slot);

}  // namespace velkor
