// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/velkor_record.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "tests/support/exact.h"

namespace velkor {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// An extended value from its parts, the way a damaged or foreign file may hold it.
Extended make(std::uint16_t sign_exponent, std::uint64_t significand) {
    Extended x{};
    // The significand goes in low byte first, so the explicit integer bit 0x8000000000000000 ends
    // up as 0x80 in x[7], as in every case table below.
    for (std::size_t i = 0; i < 8; ++i) x[i] = static_cast<std::uint8_t>(significand >> (8 * i));
    // Sign and 15-bit exponent follow in bytes 8 and 9, also low byte first. For example, 0x3FFF
    // gives x[8]=0xFF and x[9]=0x3F, the last two bytes of the stored 1.
    x[8] = static_cast<std::uint8_t>(sign_exponent & 0xff);
    x[9] = static_cast<std::uint8_t>(sign_exponent >> 8);
    return x;
}

// Wraps the whole array in a fixed-extent span, so decode_extended always sees exactly
// kExtendedSize bytes.
Decoded decode(const Extended& x) { return decode_extended(std::span<const std::uint8_t, kExtendedSize>(x)); }

// The stored defaults of the five fields.
TEST(VelkorRecord, EncodesTheDefaultsAsTheFileHoldsThem) {
    // Each entry pairs a default with its ten stored bytes. For example, 5 = 1.25·2^2 has exponent
    // 0x3FFF+2 = 0x4001 and significand 0xA000000000000000, which gives bytes ...0xA0, 0x01, 0x40.
    const struct {
        double value;
        Extended bytes;
    } cases[] = {
        {13.95, {0x00, 0x30, 0x33, 0x33, 0x33, 0x33, 0x33, 0xDF, 0x02, 0x40}},
        {14.4, {0x00, 0x68, 0x66, 0x66, 0x66, 0x66, 0x66, 0xE6, 0x02, 0x40}},
        {5, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x01, 0x40}},
        {50, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8, 0x04, 0x40}},
        {1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0x3F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(encode_extended(c.value), c.bytes);
        const Decoded d = decode(c.bytes);
        EXPECT_EQ(d.kind, Decoded::Kind::Number);
        EXPECT_BITEQ(d.value, c.value);
    }
}

TEST(VelkorRecord, DefaultRecordPlacesSlotsInFileOrderAndLeavesPaddingAlone) {
    VelkorType r;
    // Filling with 0xEE makes any write outside a slot's ten value bytes show up in the padding
    // check below.
    r.bytes.fill(0xEE);
    // The slots are stored in the reverse of file order, so the layout cannot depend on the order
    // of the calls.
    store_value(r, Slot::vorhandenerDrehkoMax, 50);
    store_value(r, Slot::vorhandenerDrehkoMin, 5);
    store_value(r, Slot::fmax, 14.4);
    store_value(r, Slot::fmin, 13.95);
    store_value(r, Slot::L, 1);

    // The cast static_cast<Slot>(slot) below treats enumerator values 0 to 4 as this file order.
    // Each slot is 16 bytes: 10 value bytes, then 6 untouched padding bytes.
    const double in_file_order[] = {13.95, 14.4, 5, 50, 1};
    for (std::size_t slot = 0; slot < 5; ++slot) {
        const Extended x = encode_extended(in_file_order[slot]);
        EXPECT_EQ(0, std::memcmp(r.bytes.data() + 16 * slot, x.data(), 10)) << "slot " << slot;
        for (std::size_t pad = 10; pad < 16; ++pad) EXPECT_EQ(r.bytes[16 * slot + pad], 0xEE);
        EXPECT_BITEQ(load_value(r, static_cast<Slot>(slot)).value, in_file_order[slot]);
    }
}

// The expected parts follow from the 16383 exponent bias. DBL_MIN = 2^-1022 gives 16383-1022 =
// 0x3C01. -3·2^-1074 = -1.5·2^-1073 gives sign 0x8000 | 0x3BCE and significand 0xC000000000000000.
TEST(VelkorRecord, WidensSpecialDoublesExactly) {
    const struct {
        double value;
        std::uint16_t se;
        std::uint64_t m;
    } cases[] = {
        {0.0, 0x0000, 0},
        {-0.0, 0x8000, 0},
        {kInf, 0x7FFF, 0x8000000000000000},
        {-kInf, 0xFFFF, 0x8000000000000000},
        {DBL_MAX, 0x43FE, 0xFFFFFFFFFFFFF800},
        {DBL_MIN, 0x3C01, 0x8000000000000000},
        {std::numeric_limits<double>::denorm_min(), 0x3BCD, 0x8000000000000000},  // 2^-1074, normal in extended
        {-3 * std::numeric_limits<double>::denorm_min(), 0xBBCE, 0xC000000000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(encode_extended(c.value), make(c.se, c.m));
    }
    // Only the kind is checked for NaN, because no payload bits are fixed here.
    const Decoded nan = decode(encode_extended(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(nan.kind, Decoded::Kind::NotANumber);
}

// Every double, whatever its class, comes back as the same bits (NaN as NaN).
TEST(VelkorRecord, RandomDoublesRoundTripBitExactly) {
    // A fixed seed makes any failing pattern reproducible.
    std::mt19937_64 rng(20240517);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = rng();
        // Clearing the exponent field leaves only sign and fraction, giving denormals and zeros.
        // The cases i%4 of 0 and 3 stay fully random.
        if (i % 4 == 1) bits &= 0x800FFFFFFFFFFFFF;  // denormals and zeros
        if (i % 4 == 2) bits |= 0x7FF0000000000000;  // infinities and NaNs
        const double v = std::bit_cast<double>(bits);
        const Extended x = encode_extended(v);
        // A double carries 53 significant bits, so the low 11 of the 64-bit significand stay zero.
        // This line checks the lowest 3 of them, in x[0].
        ASSERT_EQ(x[0] & 0x07, 0) << "a widened double keeps the lowest 11 bits zero";
        const Decoded d = decode(x);
        if (std::isnan(v)) {
            ASSERT_EQ(d.kind, Decoded::Kind::NotANumber);
        } else {
            ASSERT_EQ(d.kind, Decoded::Kind::Number);
            ASSERT_BITEQ(d.value, v);
        }
    }
}

// The last kept bit of the significand is 0x800 and half of it is 0x400. Take 0x8000000000000C00:
// the kept part 1+2^-52 is odd, so the tie rounds up to 0x8000000000001000 = 1+2^-51. With
// 0x...0400 the kept part is even, so the value stays 1.0.
TEST(VelkorRecord, RoundsToNearestWithTiesToEven) {
    constexpr double kMinDenorm = std::numeric_limits<double>::denorm_min();
    const struct {
        const char* name;
        std::uint16_t se;
        std::uint64_t m;
        double expected;
    } cases[] = {
        {"1 + 2^-53, tie to even 1", 0x3FFF, 0x8000000000000400, 1.0},
        {"1 + 3*2^-53, tie to even upwards", 0x3FFF, 0x8000000000000C00, 1.0 + 0x1p-51},
        {"just above the tie", 0x3FFF, 0x8000000000000401, 1.0 + 0x1p-52},
        {"just below the tie", 0x3FFF, 0x80000000000003FF, 1.0},
        {"carry into the next binade", 0x3FFF, 0xFFFFFFFFFFFFFFFF, 2.0},
        {"negative tie", 0xBFFF, 0x8000000000000C00, -(1.0 + 0x1p-51)},
        {"below half an ulp above DBL_MAX", 0x43FE, 0xFFFFFFFFFFFFFBFF, DBL_MAX},
        {"2^-1075 exactly, tie to zero", 0x3BCC, 0x8000000000000000, 0.0},
        {"just above 2^-1075", 0x3BCC, 0x8000000000000001, kMinDenorm},
        {"1.5 units of the last denormal place, tie to 2", 0x3BCD, 0xC000000000000000, 2 * kMinDenorm},
        {"2.5 units, tie to 2", 0x3BCE, 0xA000000000000000, 2 * kMinDenorm},
        {"denormal carrying to DBL_MIN", 0x3C00, 0xFFFFFFFFFFFFF800, DBL_MIN},
        {"deep underflow keeps its sign", 0x8001, 0x8000000000000000, -0.0},
        {"extended denormal", 0x0000, 0x0000000000000001, 0.0},
        {"negative extended denormal", 0x8000, 0x4000000000000000, -0.0},
        {"pseudo-denormal", 0x0000, 0x8000000000000000, 0.0},
        {"negative zero", 0x8000, 0, -0.0},
        {"infinity", 0x7FFF, 0x8000000000000000, kInf},
        {"negative infinity", 0xFFFF, 0x8000000000000000, -kInf},
    };
    // Zeros, underflows and true infinities all decode as Number here. Only finite values too
    // large for a double become Overflow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(make(c.se, c.m));
        EXPECT_EQ(d.kind, Decoded::Kind::Number);
        EXPECT_BITEQ(d.value, c.expected);
    }
}

// DBL_MAX has significand ...F800, whose kept part is odd. Adding the tie 0x400 therefore rounds
// up past DBL_MAX, and the result is Overflow rather than DBL_MAX.
TEST(VelkorRecord, FiniteValuesBeyondDoubleAreOverflow) {
    const struct {
        const char* name;
        std::uint16_t se;
        std::uint64_t m;
    } cases[] = {
        {"half an ulp above DBL_MAX, tie goes up", 0x43FE, 0xFFFFFFFFFFFFFC00},
        {"2^1024", 0x43FF, 0x8000000000000000},
        {"largest extended", 0x7FFE, 0xFFFFFFFFFFFFFFFF},
        {"negative", 0xC3FF, 0x8000000000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(make(c.se, c.m));
        EXPECT_EQ(d.kind, Decoded::Kind::Overflow);
        EXPECT_TRUE(std::isinf(d.value));
        // The infinity carries the sign from bit 15 of the sign-exponent word.
        EXPECT_EQ(std::signbit(d.value), (c.se & 0x8000) != 0);
    }
}

// What a damaged file may hold where the x87 itself would give the default NaN.
TEST(VelkorRecord, NaNsAndInvalidEncodingsAreNotANumber) {
    const struct {
        const char* name;
        std::uint16_t se;
        std::uint64_t m;
    } cases[] = {
        {"quiet NaN", 0x7FFF, 0xC000000000000000},
        {"signalling NaN", 0x7FFF, 0x8000000000000001},
        {"indefinite", 0xFFFF, 0xC000000000000000},
        {"pseudo-infinity", 0x7FFF, 0x0000000000000000},
        {"pseudo-NaN", 0x7FFF, 0x4000000000000001},
        {"unnormal", 0x3FFF, 0x4000000000000000},
        {"unnormal zero", 0x4002, 0x0000000000000000},
        {"unnormal beyond double range", 0x7FFE, 0x7FFFFFFFFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decode(make(c.se, c.m));
        EXPECT_EQ(d.kind, Decoded::Kind::NotANumber);
        // The value itself is also NaN, so a caller that reads only value still cannot mistake it
        // for a number.
        EXPECT_TRUE(std::isnan(d.value));
    }
}

// Where the machine has the x87 format itself, its own conversion is an
// independent reference for arbitrary bit patterns; the exponents are drawn
// mostly around the double range, where the rounding cases live.
TEST(VelkorRecord, AgreesWithTheX87ConversionOnRandomPatterns) {
    // Only when long double has a 64-bit significand and is little-endian does copying the ten
    // bytes give the same value.
    if constexpr (std::numeric_limits<long double>::digits != 64 || std::endian::native != std::endian::little) {
        GTEST_SKIP() << "long double is not the x87 format here";
    } else {
        std::mt19937_64 rng(7);
        for (int i = 0; i < 500000; ++i) {
            std::uint64_t m = rng();
            // ANDing the low 11 discarded bits with random bits leaves many of them zero, which
            // makes exact halfway patterns more common.
            if (i % 3 == 0) m &= ~std::uint64_t{0x7FF} | (rng() & 0x7FF);  // some exact ties
            // Low 12 bits set to exactly 0x400 give a tie whose kept lowest bit 0x800 is clear,
            // which tests the round-to-even direction.
            if (i % 5 == 0) m = (m & 0xFFFFFFFFFFFFF000) | 0x400;
            std::uint16_t se;
            // A quarter of the cases use any sign and exponent. The rest use biased exponents
            // 15300 to 17499, around the double range 0x3C01..0x43FE, so subnormal and overflow
            // edges are both hit.
            if (i % 4 == 0)
                se = static_cast<std::uint16_t>(rng());
            else
                se = static_cast<std::uint16_t>(((rng() & 1) << 15) | (15300 + rng() % (17500 - 15300)));
            const Extended x = make(se, m);

            long double ld;
            std::memcpy(&ld, x.data(), kExtendedSize);
            // This conversion uses the current rounding mode, which is round-to-nearest-even
            // unless changed.
            const double hardware = static_cast<double>(ld);
            const Decoded d = decode(x);
            // The hardware yields NaN for invalid encodings as well as NaNs, and these must map to
            // NotANumber.
            if (std::isnan(hardware)) {
                ASSERT_EQ(d.kind, Decoded::Kind::NotANumber) << std::hex << se << " " << m;
            } else {
                // The masked hardware gives infinity where our caller raises the overflow.
                ASSERT_NE(d.kind, Decoded::Kind::NotANumber) << std::hex << se << " " << m;
                // For Overflow the decoded value is the signed infinity that the hardware also
                // returns.
                ASSERT_BITEQ(d.value, hardware) << std::hex << se << " " << m;
            }
        }
    }
}

}  // namespace
}  // namespace velkor
