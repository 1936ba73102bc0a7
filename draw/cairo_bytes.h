// SPDX-License-Identifier: GPL-3.0-or-later
// cairo writes SVG, PDF and PNG through a callback; ours collects the bytes
// in memory, so a file is only touched once the whole picture exists.
#pragma once

#include <cairo.h>

#include <stdexcept>
#include <string>

namespace velkor::draw::detail {

// closure: the std::string to append to. A failed allocation becomes
// cairo's own out-of-memory status rather than an exception through C.
inline cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

inline void check_status(cairo_status_t status)
{
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
}

}  // namespace velkor::draw::detail
