// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor {

VelkorType Konfiguration{};

namespace {

// Bounds for the loops that retry: a name taken, a call interrupted.
constexpr unsigned kMaxAttempts = 100;
// Enough for any working directory a person keeps; a larger one is searched
// for stale temporaries only this far.
constexpr unsigned kMaxDirectoryEntries = 1u << 16;
constexpr std::size_t kSuffixLength = 6;
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Closes on every way out, so a failed read or an overflow does not leak the descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    // Closing a written file can report a late write error, so the save asks for it.
    int close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd);
    }

private:
    int m_fd;
};

std::string write_error_message(int err) {
    if (err == ENOSPC || err == EDQUOT) return "Disk Full";
    return std::string("Disk write error: ") + std::strerror(err);
}

// A failure the user can cure by making room or that says the disk itself
// failed: reported, with the previous file intact, so the window stays and the
// user may close again. Rewriting in place there would put the only copy of
// the old values at risk for a failure that has a remedy.
bool is_space_or_device_error(int err) { return err == ENOSPC || err == EDQUOT || err == EIO; }

void set_field(EntryField& field, const VelkorType& record, Slot slot) {
    const Decoded d = load_value(record, slot);
    switch (d.kind) {
    case Decoded::Kind::Number:
        field.SetValue(d.value);
        break;
    case Decoded::Kind::NotANumber:
        break;  // the field keeps its value, as a NaN write does
    case Decoded::Kind::Overflow:
        throw OverflowError();
    }
}

std::string directory_prefix(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string directory_of(const std::string& path) {
    const std::string dir = directory_prefix(path);
    return dir.empty() ? std::string(".") : dir;
}

std::string base_name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".Velkor.cfg.": what every temporary of ours begins with, in its directory.
std::string temporary_prefix(const std::string& path) { return "." + base_name(path) + "."; }

// A name no other program is likely to use; O_EXCL and link() settle any collision.
std::string temporary_name(const std::string& path, unsigned attempt) {
    std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    x ^= (static_cast<std::uint64_t>(::getpid()) << 32) ^ (std::uint64_t{attempt} * 0x9E3779B97F4A7C15u);
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9u;
        suffix += kAlphabet[x % (sizeof kAlphabet - 1)];
    }
    return directory_prefix(path) + temporary_prefix(path) + suffix;
}

bool is_temporary_name(const char* name, const std::string& prefix) {
    const std::size_t length = std::strlen(name);
    if (length != prefix.size() + kSuffixLength || std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return false;
    for (std::size_t i = prefix.size(); i < length; ++i)
        if (std::strchr(kAlphabet, name[i]) == nullptr) return false;
    return true;
}

// Opens `path` only if it is a regular file, and without ever waiting: a FIFO
// would block the open or the read until some writer came, a device might do
// anything. O_NONBLOCK stays set: it changes nothing for a regular file on
// disk, and a special file that calls itself regular (some in /proc) answers
// EAGAIN instead of blocking. -1 when it is not a regular file or cannot be
// opened.
int open_regular(const char* path, int flags) {
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes the whole record at the file's offset; 0 or the errno of the failure.
int write_record(int fd, const VelkorType& record, WriteFunction write_fn) {
    std::size_t done = 0;
    for (unsigned interrupted = 0; done < record.bytes.size();) {
        const ssize_t n = write_fn(fd, record.bytes.data() + done, record.bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR && ++interrupted < kMaxAttempts) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;  // no progress and no reason given: treat as full
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

void sync_directory(const std::string& path) {
    const int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The new file is in place already; a directory that cannot be synced
    // (some file systems refuse) only weakens durability, it loses nothing.
    (void)::fsync(fd);
    ::close(fd);
}

// A save killed between naming its temporary and renaming it (or, where the
// file system has no unnamed temporaries, at any time while writing) leaves
// ".Velkor.cfg.XXXXXX" behind. A running save holds a lock on its temporary,
// which the kernel drops when the process dies, so a file of that name that
// we own and can lock is a leftover and goes.
void remove_stale_temporaries(const std::string& path) {
    const int dir_fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return;
    DIR* dir = ::fdopendir(dir_fd);
    if (dir == nullptr) {
        ::close(dir_fd);
        return;
    }
    const std::string prefix = temporary_prefix(path);
    for (unsigned seen = 0; seen < kMaxDirectoryEntries; ++seen) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        if (!is_temporary_name(entry->d_name, prefix)) continue;
        struct stat named {};
        if (::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid())
            continue;
        FileDescriptor fd(::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || opened.st_dev != named.st_dev ||
            opened.st_ino != named.st_ino || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        (void)::unlinkat(dir_fd, entry->d_name, 0);  // one we cannot remove stays; the save goes on
    }
    ::closedir(dir);
}

enum class Stage {
    Done,
    Create,    // no temporary file could be made
    Keep,      // its owner or permissions could not be made those of the file it replaces
    Write,     // writing or flushing it failed
    Name,      // it could not take the file's place
    Unnamed,   // an unnamed temporary could not be given a name at all
};

struct Outcome {
    Stage stage = Stage::Done;
    int err = 0;
};

// A new file for the record, locked against the stale-file sweep of another
// save. Unnamed where the file system can, so that a kill leaves nothing.
class Temporary {
public:
    Temporary(const std::string& path, bool unnamed) : m_path(path) {
        if (unnamed) {
            m_fd = ::open(directory_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            // Kernels and file systems without unnamed temporaries say so in one of these ways.
            if (m_fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
                m_err = errno;
                return;
            }
        }
        for (unsigned attempt = 0; m_fd < 0 && attempt < kMaxAttempts; ++attempt) {
            m_name = temporary_name(path, attempt);
            m_fd = ::open(m_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (m_fd < 0) {
                m_err = errno;
                m_name.clear();
                if (m_err != EEXIST) return;
            }
        }
        if (m_fd >= 0) (void)::flock(m_fd, LOCK_EX | LOCK_NB);  // only for the sweep; none there is no harm
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (!m_name.empty()) ::unlink(m_name.c_str());
        if (m_fd >= 0) ::close(m_fd);
    }

    int fd() const { return m_fd; }
    int error() const { return m_err; }

    // Gives an unnamed temporary a unique name: link() will not replace
    // "Velkor.cfg", so rename() does that afterwards.
    Outcome name() {
        if (!m_name.empty()) return {};
        const std::string proc_path = "/proc/self/fd/" + std::to_string(m_fd);
        for (unsigned attempt = 0; attempt < kMaxAttempts; ++attempt) {
            const std::string name = temporary_name(m_path, attempt);
            int r = ::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
            // Older kernels keep AT_EMPTY_PATH to privileged callers; /proc is the same file.
            if (r != 0 && (errno == ENOENT || errno == EPERM))
                r = ::linkat(AT_FDCWD, proc_path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
            if (r == 0) {
                m_name = name;
                return {};
            }
            if (errno == EEXIST) continue;
            if (is_space_or_device_error(errno)) return {Stage::Name, errno};
            return {Stage::Unnamed, errno};
        }
        return {Stage::Name, EEXIST};
    }

    // Puts the temporary in the file's place; it is the file from then on.
    Outcome take_place() {
        if (::rename(m_name.c_str(), m_path.c_str()) != 0) return {Stage::Name, errno};
        m_name.clear();
        sync_directory(m_path);
        // Kept open until here: the lock must cover the name until it is gone.
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) return {Stage::Write, errno};
        return {};
    }

private:
    std::string m_path;
    std::string m_name;  // empty while unnamed, and once in place
    int m_fd = -1;
    int m_err = 0;
};

// The atomic way: a new file with the record, flushed, then renamed over
// `path`. `keep` is the file being replaced, whose owner and permissions the
// new one takes; nullptr for a new file or a replaced symbolic link.
Outcome replace_through_temporary(const std::string& path, const VelkorType& record, WriteFunction write_fn,
                                  bool unnamed, const struct stat* keep) {
    Temporary temp(path, unnamed);
    if (temp.fd() < 0) return {Stage::Create, temp.error()};
    if (keep != nullptr) {
        struct stat own {};
        if (::fstat(temp.fd(), &own) != 0) return {Stage::Keep, errno};
        // Only root may give a file away; for anyone else a file of another
        // owner is rewritten in place instead.
        if ((own.st_uid != keep->st_uid || own.st_gid != keep->st_gid) &&
            ::fchown(temp.fd(), keep->st_uid, keep->st_gid) != 0)
            return {Stage::Keep, errno};
        if (::fchmod(temp.fd(), keep->st_mode & 0777) != 0) return {Stage::Keep, errno};
    }
    if (const int err = write_record(temp.fd(), record, write_fn); err != 0) return {Stage::Write, err};
    if (::fsync(temp.fd()) != 0) return {Stage::Write, errno};
    if (const Outcome named = temp.name(); named.stage != Stage::Done) return named;
    return temp.take_place();
}

// The way that keeps owner, permissions and hard links, for a file we may
// write but not replace: the record over the old bytes in one write, never a
// truncation first, so there is no moment with an empty file; then the length.
int rewrite_in_place(FileDescriptor& fd, const VelkorType& record, WriteFunction write_fn) {
    if (::lseek(fd.get(), 0, SEEK_SET) != 0) return errno;
    if (const int err = write_record(fd.get(), record, write_fn); err != 0) return err;
    if (::ftruncate(fd.get(), static_cast<off_t>(kRecordSize)) != 0) return errno;
    if (::fsync(fd.get()) != 0) return errno;
    if (fd.close() != 0) return errno;
    return 0;
}

}  // namespace

void load_settings(const SettingsFields& fields, bool& info_gelesen, const std::string& path) {
    // Looked at before opening, as opening a device can have effects of its own;
    // open_regular checks again what was really opened.
    struct stat st {};
    int raw = -1;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Read and write access, as a file that we could not write back at
        // close counts as missing; on a read-only file system reading alone will do.
        raw = open_regular(path.c_str(), O_RDWR);
        if (raw < 0 && errno == EROFS) raw = open_regular(path.c_str(), O_RDONLY);
    }
    if (raw < 0) {
        info_gelesen = false;
        return;
    }
    FileDescriptor fd(raw);

    // Read straight into the buffer: a short file leaves its bytes there.
    std::size_t got = 0;
    for (unsigned interrupted = 0; got < kRecordSize;) {
        const ssize_t n = ::read(fd.get(), Konfiguration.bytes.data() + got, kRecordSize - got);
        if (n < 0) {
            if (errno == EINTR && ++interrupted < kMaxAttempts) continue;
            throw InOutError("Disk read error");
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got < kRecordSize) throw InOutError("Read past end of file");

    set_field(fields.vorhandenerDrehkoMax, Konfiguration, Slot::vorhandenerDrehkoMax);
    set_field(fields.vorhandenerDrehkoMin, Konfiguration, Slot::vorhandenerDrehkoMin);
    set_field(fields.fmax, Konfiguration, Slot::fmax);
    set_field(fields.fmin, Konfiguration, Slot::fmin);
    set_field(fields.L, Konfiguration, Slot::L);
}

SaveResult save_settings(const SettingsFields& fields, const std::string& path, const SaveSeams& seams) {
    const WriteFunction write_fn = seams.write != nullptr ? seams.write : ::write;
    remove_stale_temporaries(path);

    // Everything that makes the file "not writable" is decided before anything
    // is written, so that this class of failure leaves no trace.
    enum class Target { New, Link, Regular } target = Target::New;
    FileDescriptor existing;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            target = Target::Link;  // replaced below; whatever it points to is not ours to touch
        } else if (!S_ISREG(st.st_mode)) {
            return SaveResult::CannotCreate;  // a directory, a FIFO, a device: never opened
        } else {
            // Read and write, as an open for update would have asked; no link followed.
            target = Target::Regular;
            existing.reset(open_regular(path.c_str(), O_RDWR | O_NOFOLLOW));
            if (existing.get() < 0 || ::fstat(existing.get(), &st) != 0) return SaveResult::CannotCreate;
        }
    } else if (errno != ENOENT) {
        return SaveResult::CannotCreate;
    }

    store_value(Konfiguration, Slot::vorhandenerDrehkoMax, fields.vorhandenerDrehkoMax.Value());
    store_value(Konfiguration, Slot::vorhandenerDrehkoMin, fields.vorhandenerDrehkoMin.Value());
    store_value(Konfiguration, Slot::fmax, fields.fmax.Value());
    store_value(Konfiguration, Slot::fmin, fields.fmin.Value());
    store_value(Konfiguration, Slot::L, fields.L.Value());

    // Renaming a new file over one with several names would split them.
    if (target != Target::Regular || st.st_nlink == 1) {
        const struct stat* keep = target == Target::Regular ? &st : nullptr;
        Outcome outcome = replace_through_temporary(path, Konfiguration, write_fn, seams.unnamed_temporary, keep);
        if (outcome.stage == Stage::Unnamed)  // no way to name it here: a named temporary then
            outcome = replace_through_temporary(path, Konfiguration, write_fn, false, keep);
        if (outcome.stage == Stage::Done) return SaveResult::Saved;
        if (outcome.stage == Stage::Write) throw InOutError(write_error_message(outcome.err));
        // A file that cannot be created is the message, as an open that creates would have failed.
        if (target != Target::Regular && outcome.stage == Stage::Create) return SaveResult::CannotCreate;
        if (is_space_or_device_error(outcome.err)) throw InOutError(write_error_message(outcome.err));
        // Not allowed here (permissions, a sticky directory, an owner we cannot give).
        if (target != Target::Regular) return SaveResult::CannotCreate;
    }
    if (const int err = rewrite_in_place(existing, Konfiguration, write_fn); err != 0)
        throw InOutError(write_error_message(err));
    return SaveResult::Saved;
}

}  // namespace velkor
