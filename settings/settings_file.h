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
// Neither step ever waits on the file: only a regular file counts as a
// settings file, and it is opened without blocking, so a FIFO or a device of
// that name (or a symbolic link to one) is a file that cannot be opened.
//
// The save never truncates the old file: it writes a temporary file next to
// it, flushes it to disk and renames it over "Velkor.cfg", so a failure at any
// point leaves the previous file byte for byte as it was. The temporary file
// has no name while it is written where the file system allows it, and
// temporaries that a killed save left behind are removed by the next save. A
// symbolic link named "Velkor.cfg" is replaced by the new file, never
// followed, so its target stays untouched.
//
// Where an existing regular file may be written but not replaced that way
// (a directory we may not create files in, a sticky directory, a file of
// another owner or with more than one name), it is rewritten in place: the
// whole record in one write over the old bytes, then the length, then a flush
// to disk. Owner, permissions and hard links stay as they were.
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
// write permission, not a regular file: a directory, a FIFO, a device) sets
// `info_gelesen` to false and nothing else.
// Throws InOutError("Read past end of file") for a file under 80 bytes (no
// field changed), OverflowError at the first value beyond a double (the fields
// before it keep their new values). A NaN leaves its field unchanged.
void load_settings(const SettingsFields& fields, bool& info_gelesen, const std::string& path = kSettingsFileName);

enum class SaveResult {
    Saved,
    CannotCreate,  // nothing touched; show the message, then the program ends
};

// Test seams of the save; the program uses the defaults.
using WriteFunction = ssize_t (*)(int fd, const void* data, std::size_t size);
struct SaveSeams {
    WriteFunction write = nullptr;   // the write of the record (same contract as ::write)
    bool unnamed_temporary = true;   // false: as on a file system without unnamed temporary files
};

// Stores the fields' current values into `Konfiguration` (order
// vorhandenerDrehkoMax, vorhandenerDrehkoMin, fmax, fmin, L) and replaces
// `path` with the 80 bytes of it.
// CannotCreate when the file may not be written: an existing file not readable
// and writable by us, a directory or other non-regular file of that name, a
// new file or a symbolic link in a directory where we cannot create or replace
// files, a read-only file system. Nothing is changed then.
// Throws InOutError when writing or flushing fails ("Disk Full" for a full
// disk or quota), or when the file system fails a step that it should have
// allowed. The previous file is unchanged then, except when it was being
// rewritten in place, and no temporary file is left.
SaveResult save_settings(const SettingsFields& fields, const std::string& path = kSettingsFileName,
                         const SaveSeams& seams = {});

}  // namespace velkor
