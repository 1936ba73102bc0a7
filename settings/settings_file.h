// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file "Velkor.cfg": the five input values between runs.
//
// `Konfiguration` is the buffer between file and fields for the whole run. The
// load fills all 80 bytes of it; the save overwrites only the five values, so
// padding read at start is written back unchanged (zero when nothing was read).
//
// Both steps work on the fields' models only. Showing the errors is the
// caller's job: exceptions go to the general error report, and
// `SaveResult::CannotCreate` to the message "Konfigurationsdatei konnte nicht
// geschrieben werden!".
//
// The save never truncates the old file in place: it writes a temporary file
// next to it, flushes it to disk and renames it over "Velkor.cfg". A failure
// at any point leaves the previous file byte for byte as it was, and a
// symbolic link named "Velkor.cfg" is replaced by the new file, never
// followed, so its target stays untouched.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <sys/types.h>

#include "core/fields/entry_field.h"
#include "core/calc/extended.h"  // OverflowError: a stored value beyond the range of a double
#include "settings/velkor_record.h"

namespace velkor {

inline constexpr const char* kSettingsFileName = "Velkor.cfg";

extern VelkorType Konfiguration;

// An input/output error of the file operations, with the runtime's wording:
// "Read past end of file", "Disk Full", ...
class InOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};


struct SettingsFields {
    EntryField& fmin;
    EntryField& fmax;
    EntryField& vorhandenerDrehkoMin;
    EntryField& vorhandenerDrehkoMax;
    EntryField& L;
};

// Fills the fields from the first record of `path` into `Konfiguration`, in
// the order vorhandenerDrehkoMax, vorhandenerDrehkoMin, fmax, fmin, L.
// A file that cannot be opened for reading and writing (missing, no read or no
// write permission, a directory) sets `info_gelesen` to false and nothing else.
// Throws InOutError("Read past end of file") for a file under 80 bytes (no
// field changed), OverflowError at the first value beyond a double (the fields
// before it keep their new values). A NaN leaves its field unchanged.
void load_settings(const SettingsFields& fields, bool& info_gelesen, const std::string& path = kSettingsFileName);

enum class SaveResult {
    Saved,
    CannotCreate,  // nothing touched; show the message, then the program ends
};

// Test seam: the write used for the record (same contract as ::write).
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);

// Stores the fields' current values into `Konfiguration` (order
// vorhandenerDrehkoMax, vorhandenerDrehkoMin, fmax, fmin, L) and replaces
// `path` with the 80 bytes of it.
// CannotCreate when the file may not be written: an existing file not readable
// and writable by us, a directory or other non-regular file of that name, a
// directory we cannot create files in, a read-only file system.
// Throws InOutError when writing, flushing or renaming fails after the
// temporary file exists ("Disk Full" for a full disk); the temporary file is
// removed and the previous file is unchanged.
SaveResult save_settings(const SettingsFields& fields, const std::string& path = kSettingsFileName,
                         WriteFunction write_fn = nullptr);

}  // namespace velkor
