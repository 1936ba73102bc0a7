// SPDX-License-Identifier: GPL-3.0-or-later
// Bit-exact comparison of doubles that prints both sides as hex floats, so a
// one-ulp miss is readable in the failure message.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velkor::testing {

inline std::string hex(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a (%.17g)", v, v);
    return buf;
}

inline ::testing::AssertionResult BitEqual(const char* ae, const char* be, double a, double b)
{
    if (std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ae << " = " << hex(a) << "\n" << be << " = " << hex(b);
}

}  // namespace velkor::testing

#define EXPECT_BITEQ(a, b) EXPECT_PRED_FORMAT2(::velkor::testing::BitEqual, a, b)
#define ASSERT_BITEQ(a, b) ASSERT_PRED_FORMAT2(::velkor::testing::BitEqual, a, b)
