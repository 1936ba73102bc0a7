// SPDX-License-Identifier: GPL-3.0-or-later
// The program's 24-bit colour values hold red in the low byte, then green,
// then blue; every drawing layer splits them here.
#pragma once

#include <cstdint>

namespace velkor {

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb rgb_of(std::uint32_t colour)
{
    return {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>((colour >> 8) & 0xFF),
            static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
}

}  // namespace velkor
