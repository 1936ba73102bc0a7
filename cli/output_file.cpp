// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <utility>

#include "cli/messages.h"

namespace velkor::cli {
namespace {

bool g_stdout_closed = false;

// A write that makes no progress this many times in a row is given up.
constexpr int kStalledWrites = 1000;
// Links followed from the named path, as the kernel's own limit.
constexpr int kMaxLinks = 40;
// Unique temporary names tried before giving up.
constexpr int kNameAttempts = 100;

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now; 0 or the errno of a failed close. EINTR still closed it.
    int close()
    {
        const int fd = std::exchange(m_fd, -1);
        if (fd < 0 || ::close(fd) == 0 || errno == EINTR) return 0;
        return errno;
    }

private:
    int m_fd;
};

// All of `bytes`, across partial and interrupted writes; 0 or the errno.
// A non-blocking descriptor (a caller's pipe may be one) is waited for.
int write_all(int fd, std::string_view bytes)
{
    int stalled = 0;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            stalled = 0;
            continue;
        }
        if (n == 0) return EIO;  // no error, no progress: the device takes nothing
        const int err = errno;
        if (err != EINTR && err != EAGAIN) return err;
        if (++stalled >= kStalledWrites) return err;
        if (err == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
        }
    }
    return 0;
}

[[noreturn]] void fail(const std::string& path, int err)
{
    throw OutputError(shown_path(path) + " konnte nicht geschrieben werden: " + system_error_text(err));
}

[[noreturn]] void fail_standard_output(int err)
{
    throw OutputError("Ausgabe konnte nicht geschrieben werden: " + system_error_text(err));
}

std::string directory_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path after following symbolic links, with what lstat says about it
// (nothing when it does not exist: a new file, or a dangling link's target).
struct Resolved {
    std::string path;
    std::optional<struct stat> st;
};

// As resolve() below: 0, or the errno that stopped it.
int resolve_quietly(const std::string& named, Resolved& out)
{
    std::string path = named;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            out = {path, std::nullopt};
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            out = {path, st};
            return 0;
        }
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return errno;
        // Changed under our feet: look again.
        if (static_cast<std::size_t>(n) == target.size()) continue;
        target.resize(static_cast<std::size_t>(n));
        path = target.starts_with('/') ? target : directory_of(path) + '/' + target;
    }
    return ELOOP;
}

Resolved resolve(const std::string& named)
{
    Resolved r;
    if (const int err = resolve_quietly(named, r)) fail(named, err);
    return r;
}

// ".velkor-" and six letters or digits: short, so the name fits wherever the
// target's own name does.
std::string random_name()
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string name = ".velkor-";
    for (int i = 0; i < 6; ++i) name += kChars[pick(device)];
    return name;
}

// A file for the new content in the directory `dir`: unnamed where the file
// system allows it (`name` empty), else under a new unique name.
Fd open_temporary(int dir, bool unnamed, std::string& name)
{
    name.clear();
    if (unnamed) {
        const int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return Fd(fd);
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = random_name();
        const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return Fd(fd);
    }
    errno = EEXIST;
    return Fd();
}

// Gives an unnamed temporary file its unique name; 0 or the errno.
int name_temporary(int dir, int fd, std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = random_name();
        if (::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != EEXIST) break;
    }
    const int err = errno;
    name.clear();
    return err;
}

struct Attempt {
    int err = 0;
    bool naming = false;  // the unnamed file could not be named
};

// Writes a complete file beside `name` in `dir` and renames it over `name`.
// Nothing of it is left behind on failure.
Attempt replace_atomically(int dir, const std::string& name, std::string_view content, const struct stat* old,
                           bool unnamed)
{
    std::string tmp;
    Fd fd = open_temporary(dir, unnamed, tmp);
    if (fd.get() < 0) return {errno};
    auto discard = [&](int err, bool naming = false) {
        fd.close();
        if (!tmp.empty()) ::unlinkat(dir, tmp.c_str(), 0);
        return Attempt{err, naming};
    };
    mode_t mode;
    if (old) {
        // Root replacing a user's file gives it back to the user.
        if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) && ::fchown(fd.get(), old->st_uid, old->st_gid) != 0)
            return discard(errno);
        mode = old->st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (const int err = write_all(fd.get(), content)) return discard(err);
    if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0) return discard(errno);
    if (tmp.empty())
        if (const int err = name_temporary(dir, fd.get(), tmp)) return discard(err, true);
    if (const int err = fd.close()) return discard(err);
    if (::renameat(dir, tmp.c_str(), dir, name.c_str()) != 0) return discard(errno);
    return {};
}

// The old bytes overwritten by the new ones, then cut to length: never an
// empty file in between, and owner, mode and hard links stay.
void rewrite_in_place(const std::string& named, const std::string& path, std::string_view content)
{
    Fd fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) fail(named, errno);
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0) fail(named, errno);
    if (!S_ISREG(st.st_mode)) fail(named, EBUSY);
    // Room for the longer content before the first old byte is overwritten:
    // on a full disk the file stays as it was. A file system that cannot
    // reserve space finds out while writing, as before.
    if (static_cast<off_t>(content.size()) > st.st_size) {
        int rc = -1;
        for (int attempt = 0; attempt < kStalledWrites && rc != 0; ++attempt) {
            rc = ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(content.size()));
            if (rc != 0 && errno != EINTR) break;
        }
        if (rc != 0 && errno != EOPNOTSUPP && errno != ENOSYS && errno != EINTR) fail(named, errno);
    }
    if (const int err = write_all(fd.get(), content)) fail(named, err);
    if (::ftruncate(fd.get(), static_cast<off_t>(content.size())) != 0 || ::fsync(fd.get()) != 0) fail(named, errno);
    if (const int err = fd.close()) fail(named, err);
}

// Refusals that say "not this way here", where writing the file itself may
// still be allowed: no new file in the directory, no rename in a sticky one,
// a file that is a mount point, an owner we cannot give the new file.
bool replacing_refused(int err) { return err == EACCES || err == EPERM || err == EBUSY; }

void write_regular(const std::string& named, const Resolved& target, std::string_view content)
{
    const std::string name = name_of(target.path);
    if (name.empty()) fail(named, EISDIR);
    const struct stat* old = target.st ? &*target.st : nullptr;
    // Only a file swapped in while we looked gets here so; no guessing then.
    if (old && !S_ISREG(old->st_mode)) fail(named, S_ISDIR(old->st_mode) ? EISDIR : EBUSY);
    // Replacing needs only the directory's permission; a file the caller may
    // not write is not theirs to replace either.
    if (old && ::access(target.path.c_str(), W_OK) != 0) fail(named, errno);
    if (old && old->st_nlink > 1) return rewrite_in_place(named, target.path, content);

    Fd dir(::open(directory_of(target.path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) fail(named, errno);
    Attempt a = replace_atomically(dir.get(), name, content, old, true);
    // Without /proc an unnamed file cannot be named: use a named one.
    if (a.naming) a = replace_atomically(dir.get(), name, content, old, false);
    if (a.err == 0) return;
    if (old && replacing_refused(a.err)) return rewrite_in_place(named, target.path, content);
    fail(named, a.err);
}

// A device, FIFO or socket as `>` opens it. A FIFO without a reader would
// block that open without a word: the user is told first, then it waits.
int open_for_writing(const std::string& path, const struct stat& st)
{
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    if (S_ISFIFO(st.st_mode)) {
        const int fd = ::open(path.c_str(), flags | O_NONBLOCK);
        if (fd >= 0) {
            // Blocking again, as a plain open would have left it.
            const int fl = ::fcntl(fd, F_GETFL);
            if (fl != -1) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO) return -1;
        write_standard_error(message_line(shown_path(path) + ": FIFO ohne Leser; warte, bis einer liest"));
    }
    return ::open(path.c_str(), flags);
}

}  // namespace

void secure_standard_streams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (fd == 1) g_stdout_closed = true;
        // The lowest free number: this very one.
        ::open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_NOCTTY);
    }
    ::signal(SIGPIPE, SIG_IGN);
}

void write_standard_output(std::string_view bytes)
{
    if (g_stdout_closed) fail_standard_output(EBADF);
    if (const int err = write_all(STDOUT_FILENO, bytes)) fail_standard_output(err);
}

void finish_standard_output()
{
    if (g_stdout_closed) return;
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR) fail_standard_output(errno);
    // Closed for good: a later write fails as a closed one.
    g_stdout_closed = true;
}

bool write_standard_error(std::string_view text) { return write_all(STDERR_FILENO, text) == 0; }

bool names_standard_output(const std::string& path)
{
    if (path == "-") return true;
    if (g_stdout_closed) return false;
    struct stat named{}, out{};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 && named.st_dev == out.st_dev &&
           named.st_ino == out.st_ino;
}

bool same_output_file(const std::string& a, const std::string& b)
{
    if (a == b) return true;
    Resolved ra, rb;
    if (resolve_quietly(a, ra) != 0 || resolve_quietly(b, rb) != 0) return false;
    if (ra.st || rb.st)
        return ra.st && rb.st && ra.st->st_dev == rb.st->st_dev && ra.st->st_ino == rb.st->st_ino;
    // Neither there yet: the same new name in the same directory.
    struct stat da{}, db{};
    return name_of(ra.path) == name_of(rb.path) && ::stat(directory_of(ra.path).c_str(), &da) == 0 &&
           ::stat(directory_of(rb.path).c_str(), &db) == 0 && da.st_dev == db.st_dev && da.st_ino == db.st_ino;
}

void write_output_file(const std::string& path, std::string_view content)
{
    if (path.empty()) fail(path, ENOENT);
    if (names_standard_output(path)) return write_standard_output(content);

    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        // Not there (or a link to nothing): made new below.
        if (errno != ENOENT) fail(path, errno);
    } else if (S_ISDIR(st.st_mode)) {
        fail(path, EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        // A device, a FIFO or a socket: only writing to it reaches it. No
        // O_CREAT: should it vanish meanwhile, nothing is made in its place.
        Fd fd(open_for_writing(path, st));
        if (fd.get() < 0) fail(path, errno);
        // Swapped for a regular file meanwhile: that one is replaced whole.
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            if (const int err = write_all(fd.get(), content)) fail(path, err);
            if (const int err = fd.close()) fail(path, err);
            return;
        }
    }
    write_regular(path, resolve(path), content);
}

}  // namespace velkor::cli
