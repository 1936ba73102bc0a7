// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkor {

VelkorType Konfiguration{};

namespace {

// Closes on every way out, so a failed read or an overflow does not leak the descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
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

std::string base_name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name no other program is likely to use; O_EXCL settles any collision.
std::string temporary_name(const std::string& path, unsigned attempt) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    x ^= (static_cast<std::uint64_t>(::getpid()) << 32) ^ (std::uint64_t{attempt} * 0x9E3779B97F4A7C15u);
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9u;
        suffix += kAlphabet[x % (sizeof kAlphabet - 1)];
    }
    return directory_prefix(path) + "." + base_name(path) + "." + suffix;
}

// Writes the record, flushes it and closes; on failure returns errno, else 0.
int write_flush_close(FileDescriptor& fd, const VelkorType& record, WriteFunction write_fn) {
    std::size_t done = 0;
    while (done < record.bytes.size()) {
        const ssize_t n = write_fn(fd.get(), record.bytes.data() + done, record.bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;  // no progress and no reason given: treat as full
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) return errno;
    if (fd.close() != 0) return errno;
    return 0;
}

void sync_directory(const std::string& path) {
    const std::string dir = directory_prefix(path);
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The new file is in place already; a directory that cannot be synced
    // (some file systems refuse) only weakens durability, it loses nothing.
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

void load_settings(const SettingsFields& fields, bool& info_gelesen, const std::string& path) {
    // Read and write access, as a file that we could not write back at close
    // counts as missing; on a read-only file system reading alone will do.
    int raw = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (raw < 0 && errno == EROFS) raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (raw < 0) {
        info_gelesen = false;
        return;
    }
    FileDescriptor fd(raw);

    // Read straight into the buffer: a short file leaves its bytes there.
    std::size_t got = 0;
    while (got < kRecordSize) {
        const ssize_t n = ::read(fd.get(), Konfiguration.bytes.data() + got, kRecordSize - got);
        if (n < 0) {
            if (errno == EINTR) continue;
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

SaveResult save_settings(const SettingsFields& fields, const std::string& path, WriteFunction write_fn) {
    if (write_fn == nullptr) write_fn = ::write;

    // Everything that makes the file "not writable" is decided before anything
    // is created, so that this class of failure leaves no trace.
    bool replaces_regular_file = false;
    mode_t previous_mode = 0;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // replaced by the rename below; whatever it points to is not ours to touch
        } else if (!S_ISREG(st.st_mode)) {
            return SaveResult::CannotCreate;
        } else {
            // Read and write, as an open for update would have asked.
            if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0) return SaveResult::CannotCreate;
            replaces_regular_file = true;
            previous_mode = st.st_mode & 0777;
        }
    } else if (errno != ENOENT) {
        return SaveResult::CannotCreate;
    }

    std::string temp;
    int raw = -1;
    for (unsigned attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temp = temporary_name(path, attempt);
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) return SaveResult::CannotCreate;
    }
    if (raw < 0) return SaveResult::CannotCreate;
    FileDescriptor fd(raw);

    auto fail = [&](int err) {
        ::unlink(temp.c_str());
        throw InOutError(write_error_message(err));
    };

    // Rewriting the file in place would have kept its permissions; keep them here too.
    if (replaces_regular_file && ::fchmod(fd.get(), previous_mode) != 0) fail(errno);

    store_value(Konfiguration, Slot::vorhandenerDrehkoMax, fields.vorhandenerDrehkoMax.Value());
    store_value(Konfiguration, Slot::vorhandenerDrehkoMin, fields.vorhandenerDrehkoMin.Value());
    store_value(Konfiguration, Slot::fmax, fields.fmax.Value());
    store_value(Konfiguration, Slot::fmin, fields.fmin.Value());
    store_value(Konfiguration, Slot::L, fields.L.Value());

    if (const int err = write_flush_close(fd, Konfiguration, write_fn); err != 0) fail(err);
    if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno);
    sync_directory(path);
    return SaveResult::Saved;
}

}  // namespace velkor
