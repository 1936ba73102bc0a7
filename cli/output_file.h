// SPDX-License-Identifier: GPL-3.0-or-later
// Every byte velkor-calc writes goes through here: standard output, standard
// error and the files the caller names (the dial scale and any other export).
// Each write is checked to the end; a failure becomes an OutputError whose
// text names the output and the cause in German. What to write, and when, is
// left to the program's main.
//
// A named file:
//   "-", or the very file standard output is    written to standard output
//   a regular file                              replaced whole: a new file under a
//                                               unique name in its directory, then
//                                               renamed over it (owner and mode kept)
//   a symbolic link                             followed; its target is written
//   a device, a FIFO, a socket                  written to directly, as `>` would
//                                               (a FIFO without a reader is waited
//                                               for, after a line on stderr)
//   a directory                                 refused
// A regular file that cannot be replaced so (a directory the caller may not
// write, a sticky directory, more than one hard link) is rewritten in place:
// room for the new bytes reserved first (a full disk leaves it untouched),
// the new bytes over the old, then cut to length. The temporary file has no
// name until it is complete where the file system allows that, so a run
// killed while writing leaves nothing behind.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace velkor::cli {

class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Once at start: a standard stream that is closed gets /dev/null in its
// place, so that no file opened later takes its number (a scale file opened
// as descriptor 1 would receive the summary as well); standard output is
// still reported as closed. A reader of the output that goes away is then
// an EPIPE error to report rather than a silent death by SIGPIPE.
void secure_standard_streams();

// Throws OutputError "Ausgabe konnte nicht geschrieben werden: <Ursache>".
void write_standard_output(std::string_view bytes);

// Closes standard output, where a network file system may report a write it
// took earlier as failed. Throws OutputError as above.
void finish_standard_output();

// Best effort: false when stderr did not take all of it.
bool write_standard_error(std::string_view text);

// "-", or a path that reaches the file, pipe or terminal standard output
// is open on (/dev/stdout, /proc/self/fd/1, the file `>` named).
bool names_standard_output(const std::string& path);

// Whether two names reach one file, or one new file: the same string, the
// same file after links (hard links too), or, where neither is there yet,
// the same name in the same directory. Only looks; false where it cannot.
bool same_output_file(const std::string& a, const std::string& b);

// Writes `content` to `path` as described above. Throws OutputError
// "<Pfad> konnte nicht geschrieben werden: <Ursache>".
void write_output_file(const std::string& path, std::string_view content);

}  // namespace velkor::cli
