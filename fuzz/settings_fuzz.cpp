// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a settings file: first every value slot through the
// decoder, then the whole file through load and save with real fields.
// A crash, a sanitizer report or a broken invariant (trap) is a finding;
// the load's own exceptions are expected.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "settings/settings_file.h"

namespace {

using namespace velkor;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void check_decoder(const std::uint8_t* p) {
    const Decoded d = decode_extended(std::span<const std::uint8_t, kExtendedSize>(p, kExtendedSize));
    switch (d.kind) {
    case Decoded::Kind::Number: {
        check(!std::isnan(d.value));
        // A decoded double widens back and decodes to itself.
        const Extended x = encode_extended(d.value);
        const Decoded again = decode_extended(std::span<const std::uint8_t, kExtendedSize>(x));
        check(again.kind == Decoded::Kind::Number);
        check(std::bit_cast<std::uint64_t>(again.value) == std::bit_cast<std::uint64_t>(d.value));
        break;
    }
    case Decoded::Kind::NotANumber:
        check(std::isnan(d.value));
        break;
    case Decoded::Kind::Overflow:
        check(std::isinf(d.value));
        break;
    }
#if defined(__x86_64__) || defined(__i386__)
    // The x87 itself as the reference (overflow masked, so it gives infinity).
    long double ld;
    std::memcpy(&ld, p, kExtendedSize);
    const double hw = static_cast<double>(ld);
    if (std::isnan(hw))
        check(d.kind == Decoded::Kind::NotANumber);
    else
        check(d.kind != Decoded::Kind::NotANumber &&
              std::bit_cast<std::uint64_t>(hw) == std::bit_cast<std::uint64_t>(d.value));
#endif
}

// On tmpfs, so the save's fsync costs nothing; removed again at exit.
struct ScratchDirectory {
    std::string path;
    ScratchDirectory() {
        char tmpl[] = "/dev/shm/velkor-fuzz-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) std::abort();
        path = tmpl;
    }
    ~ScratchDirectory() {
        ::unlink((path + "/" + kSettingsFileName).c_str());
        ::rmdir(path.c_str());
    }
};

const std::string& directory() {
    static const ScratchDirectory dir;
    return dir.path;
}

void check_load_and_save(const std::uint8_t* data, std::size_t size) {
    const std::string path = directory() + "/" + kSettingsFileName;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    EntryField fmin{{0.01, 100, 2, 0.1, 13.95}}, fmax{{0.01, 100, 2, 0.1, 14.4}}, l{{0.01, 10000, 2, 0.1, 1}},
        cvmin{{0.1, 2000, 1, 1, 5}}, cvmax{{0.1, 2000, 1, 1, 50}};
    const SettingsFields fields{fmin, fmax, cvmin, cvmax, l};
    Konfiguration = VelkorType{};
    bool info = true;
    bool read_past_end = false;
    try {
        load_settings(fields, info, path);
    } catch (const InOutError& e) {
        read_past_end = std::strcmp(e.what(), "Read past end of file") == 0;
        check(read_past_end);
    } catch (const OverflowError&) {
        check(size >= kRecordSize);
    }
    check(info);
    check(read_past_end == (size < kRecordSize));
    check(std::memcmp(Konfiguration.bytes.data(), data, std::min(size, kRecordSize)) == 0);
    for (const EntryField* f : {&fmin, &fmax, &cvmin, &cvmax, &l})
        check(f->Value() >= f->MinValue() && f->Value() <= f->MaxValue());

    // The save writes back exactly one record: the padding as read, the values as held.
    const VelkorType before = Konfiguration;
    check(save_settings(fields, path) == SaveResult::Saved);
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), {});
    check(file.size() == kRecordSize);
    for (std::size_t slot = 0; slot < 5; ++slot)
        check(std::memcmp(file.data() + slot * kSlotSize + kExtendedSize,
                          before.bytes.data() + slot * kSlotSize + kExtendedSize, kSlotSize - kExtendedSize) == 0);
    VelkorType written;
    std::memcpy(written.bytes.data(), file.data(), kRecordSize);
    const double held[] = {fmin.Value(), fmax.Value(), cvmin.Value(), cvmax.Value(), l.Value()};
    for (std::size_t slot = 0; slot < 5; ++slot) {
        const Decoded d = load_value(written, static_cast<Slot>(slot));
        check(d.kind == Decoded::Kind::Number &&
              std::bit_cast<std::uint64_t>(d.value) == std::bit_cast<std::uint64_t>(held[slot]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + kExtendedSize <= size && at < 4 * kRecordSize; at += kExtendedSize) check_decoder(data + at);
    check_load_and_save(data, size);
    return 0;
}
