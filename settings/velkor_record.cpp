// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/velkor_record.h"

#include <bit>
#include <limits>

namespace velkor {
namespace {

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr std::uint64_t kDoubleFraction = (std::uint64_t{1} << 52) - 1;

// m shifted right by `shift` bits, rounded to nearest, ties to even.
std::uint64_t shift_right_rounded(std::uint64_t m, int shift) {
    if (shift <= 0) return m;
    if (shift > 64) return 0;  // below half of the last place
    if (shift == 64) {
        // Only a remainder above one half rounds up to 1; an exact half goes to the even 0.
        return m > kIntegerBit ? 1 : 0;
    }
    const std::uint64_t q = m >> shift;
    const std::uint64_t rem = m & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    return (rem > half || (rem == half && (q & 1))) ? q + 1 : q;
}

double with_sign(bool negative, std::uint64_t magnitude_bits) {
    return std::bit_cast<double>(magnitude_bits | (negative ? kIntegerBit : 0));
}

Decoded not_a_number() { return {Decoded::Kind::NotANumber, std::numeric_limits<double>::quiet_NaN()}; }

}  // namespace

Extended encode_extended(double v) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const bool negative = (bits >> 63) != 0;
    const int e11 = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & kDoubleFraction;

    std::uint64_t m = 0;
    int e15 = 0;
    if (e11 == 0x7ff) {
        e15 = 0x7fff;
        // A NaN keeps its payload and becomes quiet, as loading it on the x87 would make it.
        m = fraction == 0 ? kIntegerBit : (kIntegerBit | (std::uint64_t{1} << 62) | (fraction << 11));
    } else if (e11 == 0) {
        if (fraction != 0) {
            // A double denormal is a normal extended number: fraction * 2^-1074, normalised.
            const int top = 63 - std::countl_zero(fraction);
            m = fraction << (63 - top);
            e15 = top - 1074 + kExtendedBias;
        }
    } else {
        m = kIntegerBit | (fraction << 11);
        e15 = e11 - kDoubleBias + kExtendedBias;
    }

    const auto se = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | e15);
    Extended out{};
    for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(m >> (8 * i));
    out[8] = static_cast<std::uint8_t>(se & 0xff);
    out[9] = static_cast<std::uint8_t>(se >> 8);
    return out;
}

Decoded decode_extended(std::span<const std::uint8_t, kExtendedSize> bytes) {
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < 8; ++i) m |= std::uint64_t{bytes[i]} << (8 * i);
    const auto se = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    const bool negative = (se >> 15) != 0;
    int e15 = se & 0x7fff;

    if (e15 == 0x7fff) {
        if ((m & kIntegerBit) == 0) return not_a_number();  // pseudo-infinity, pseudo-NaN
        if ((m & ~kIntegerBit) != 0) return not_a_number();
        return {Decoded::Kind::Number, with_sign(negative, std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity()))};
    }
    if (e15 == 0) {
        if (m == 0) return {Decoded::Kind::Number, with_sign(negative, 0)};
        e15 = 1;  // denormals and pseudo-denormals share the scale of exponent 1
    } else if ((m & kIntegerBit) == 0) {
        return not_a_number();  // unnormal
    }

    // value = m * 2^(e15 - bias - 63); bring the leading bit to bit 63.
    const int lz = std::countl_zero(m);
    m <<= lz;
    int e = e15 - kExtendedBias - lz;  // exponent of the leading bit

    const Decoded overflow{Decoded::Kind::Overflow,
                           with_sign(negative, std::bit_cast<std::uint64_t>(std::numeric_limits<double>::infinity()))};
    if (e > kDoubleBias) return overflow;

    if (e >= 1 - kDoubleBias) {
        std::uint64_t q = shift_right_rounded(m, 11);
        if (q == (std::uint64_t{1} << 53)) {  // rounding carried into a new leading bit
            q >>= 1;
            ++e;
            if (e > kDoubleBias) return overflow;
        }
        const auto biased = static_cast<std::uint64_t>(e + kDoubleBias);
        return {Decoded::Kind::Number, with_sign(negative, (biased << 52) | (q & kDoubleFraction))};
    }

    // Below the normal range: count in units of 2^-1074. A carry up to 2^52
    // lands on the smallest normal double through the same bit pattern.
    const int shift = 11 + (1 - kDoubleBias - e);
    return {Decoded::Kind::Number, with_sign(negative, shift_right_rounded(m, shift))};
}

void store_value(VelkorType& record, Slot slot, double v) {
    const Extended x = encode_extended(v);
    const std::size_t at = slot_offset(slot);
    for (std::size_t i = 0; i < kExtendedSize; ++i) record.bytes[at + i] = x[i];
}

Decoded load_value(const VelkorType& record, Slot slot) {
    return decode_extended(std::span<const std::uint8_t, kExtendedSize>(record.bytes.data() + slot_offset(slot), kExtendedSize));
}

}  // namespace velkor
