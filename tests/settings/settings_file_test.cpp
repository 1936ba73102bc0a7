// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/exact.h"

namespace velkor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as bytes. A missing or unreadable file gives an empty vector, because the
// stream yields nothing.
Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The file that closing the window with the stored defaults writes.
const Bytes kDefaultFile = read_file(VELKOR_TEST_DATA "/default.cfg");

// Truncates and writes without checking for errors; the tests use it only to set up files before a
// load.
void write_file(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Collects the bare names of all entries, so a test can show that a save left no temporary or
// stray file behind.
std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A record with the five values in file order (fmin, fmax, Cvmin, Cvmax, L).
Bytes record(double fmin, double fmax, double cvmin, double cvmax, double l) {
    // The record is built through store_value, so its bytes are the ones the program itself
    // writes. Padding keeps whatever a value-initialised VelkorType holds.
    VelkorType r;
    store_value(r, Slot::fmin, fmin);
    store_value(r, Slot::fmax, fmax);
    store_value(r, Slot::vorhandenerDrehkoMin, cvmin);
    store_value(r, Slot::vorhandenerDrehkoMax, cvmax);
    store_value(r, Slot::L, l);
    return Bytes(r.bytes.begin(), r.bytes.end());
}

// Writes a raw x87 extended value into a slot: eight significand bytes low byte first, then the
// sign-and-exponent word, also low byte first. This reaches values a double cannot carry, such as
// unnormals and exponents beyond the double range.
void put_raw(Bytes& file, Slot slot, std::uint16_t sign_exponent, std::uint64_t significand) {
    const std::size_t at = slot_offset(slot);
    for (std::size_t i = 0; i < 8; ++i) file[at + i] = static_cast<std::uint8_t>(significand >> (8 * i));
    file[at + 8] = static_cast<std::uint8_t>(sign_exponent & 0xff);
    file[at + 9] = static_cast<std::uint8_t>(sign_exponent >> 8);
}

// Gives each test a fresh temporary directory, the settings file path inside it, and five fields
// with their own bounds and start values.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array.
        char tmpl[] = "/tmp/velkor-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir / kSettingsFileName;
        // Konfiguration is not a fixture member and outlives each test, so it is reset here;
        // otherwise a test could see the bytes an earlier load left in it.
        Konfiguration = VelkorType{};
    }
    void TearDown() override {
        std::error_code ec;
        // Some tests take permissions from the directory, so owner rights are given back first to
        // let remove_all delete it. The error_code keeps teardown from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    // load_settings fills the fields and the flag in place. The flag starts true so a test can see
    // the loader clear it when it reads no file.
    void load() { load_settings(fields, info_gelesen, file.string()); }
    // Passing nullptr for the write function leaves the ordinary write in place; unnamed chooses
    // between an unnamed and a named temporary.
    SaveResult save(WriteFunction w = nullptr, bool unnamed = true) { return save_settings(fields, file.string(), {w, unnamed}); }

    // fmin, fmax, Cvmin, Cvmax, L as the fields hold them now.
    std::vector<double> values() const {
        // Returned in file order, which differs from the order of the members below.
        return {fmin.Value(), fmax.Value(), cvmin.Value(), cvmax.Value(), l.Value()};
    }
    // The last number in each field's options is its start value; these are those start values in
    // file order.
    const std::vector<double> defaults{13.95, 14.4, 5, 50, 1};

    fs::path dir, file;
    // The first two numbers bound a loaded value: the load test below clamps -inf to 0.01 and 5000
    // to 2000 through them.
    EntryField fmin{{0.01, 100, 2, 0.1, 13.95}};
    EntryField fmax{{0.01, 100, 2, 0.1, 14.4}};
    EntryField l{{0.01, 10000, 2, 1, 1}};
    EntryField cvmin{{0.1, 2000, 1, 1, 5}};
    EntryField cvmax{{0.1, 2000, 1, 1, 50}};
    // Declared after the fields, so they exist before it is built. It refers to them: a SetValue
    // on fmax shows in the next save.
    SettingsFields fields{fmin, fmax, cvmin, cvmax, l};
    bool info_gelesen = true;
};

#define EXPECT_VALUES(expected)                                                   \
    do {                                                                          \
        const std::vector<double> got_ = values();                                \
        const std::vector<double> want_ = (expected);                             \
        for (std::size_t i_ = 0; i_ < want_.size(); ++i_) {                     \
            SCOPED_TRACE("field " + std::to_string(i_) + " (fmin fmax Cvmin Cvmax L)"); \
            EXPECT_BITEQ(got_[i_], want_[i_]);                                    \
        }                                                                         \
    } while (0)

// Runs `body` in a child process and waits at most `timeout`: a body that
// hangs is killed and reported, so a regression to a blocking open or read
// fails instead of stopping the test run. Root passes every permission check,
// so the cases about permissions ask for the unprivileged user "nobody". The
// child reports what went wrong as text; empty means all held.
struct ChildResult {
    // Holds the text the child wrote back; an empty text means every check in the body held.
    std::string problems;
    bool skipped = false;  // we could not become "nobody"
};

// The child writes its result into a pipe and exits. The parent polls for output until end of file
// or the deadline, then reaps the child.
ChildResult run_in_child(const std::function<std::string()>& body, bool unprivileged,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    int pipefd[2];
    if (::pipe(pipefd) != 0) return {"pipe failed"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipefd[0]);
        std::string result;
        // Only root switches user. Supplementary groups go first, then the group, then the user:
        // once setresuid gives up root, the other two calls would be refused.
        if (unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
             ::setresuid(65534, 65534, 65534) != 0)) {
            // A single 0x01 byte tells the parent the switch failed, which it reports as a skip
            // rather than a problem.
            result = "\x01";
        } else {
            // An exception becomes text, so the child still reaches _exit below and reports. _exit
            // also skips the destructors of the fixture state copied by fork.
            try {
                result = body();
            } catch (const std::exception& e) {
                result = std::string("exception: ") + e.what();
            }
        }
        (void)!::write(pipefd[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipefd[1]);
    std::string out;
    bool timed_out = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The remaining time is recomputed each round, so retries after EINTR never stretch the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{pipefd[0], POLLIN, 0};
        // poll returns 0 when the time runs out with nothing to read. A poll error falls through
        // to the read.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0) {
            timed_out = true;
            break;
        }
        char buf[256];
        const ssize_t n = ::read(pipefd[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero means end of file: the child closed its end of the pipe by exiting.
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipefd[0]);
    // A hanging child is killed first, since waitpid would otherwise block on it.
    if (timed_out) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (timed_out) return {"still running after " + std::to_string(timeout.count()) + " ms"};
    // The skip marker is checked before the exit status, because a child that failed to switch
    // user still exits normally.
    if (out == "\x01") return {"", true};
    // A child ended by a signal, such as a crash in the body, is reported as a problem.
    if (!WIFEXITED(status)) return {"child did not exit"};
    return {out};
}

std::string run_unprivileged(const std::function<std::string()>& body, bool& skipped) {
    ChildResult r = run_in_child(body, true);
    skipped = r.skipped;
    return r.problems;
}

// With no file, the load clears the flag and touches neither the fields nor Konfiguration. The
// save then writes exactly the reference file and nothing else.
TEST_F(SettingsFile, FirstStartWithoutFileKeepsDefaultsAndCloseWritesThem) {
    load();
    EXPECT_FALSE(info_gelesen);
    EXPECT_VALUES(defaults);
    EXPECT_EQ(Konfiguration, VelkorType{});

    EXPECT_EQ(save(), SaveResult::Saved);
    EXPECT_EQ(read_file(file), kDefaultFile);
    EXPECT_EQ(entries(dir), std::set<std::string>{kSettingsFileName});
}

// Each value is one that text conversion or rounding to the field's decimals could change, so
// matching bit for bit after a reload shows the file stores the binary value.
TEST_F(SettingsFile, ValuesRoundTripExactlyThroughTheFile) {
    // Off screen a field limits but does not round, so these reach the file unchanged.
    fmin.SetValue(13.957);
    fmax.SetValue(0.1 + 0.2);
    cvmin.SetValue(0.10000000000000002);
    cvmax.SetValue(1999.9999999999998);
    l.SetValue(1234.5678);
    const std::vector<double> saved = values();
    ASSERT_EQ(save(), SaveResult::Saved);

    // New fields with the same options, so any value that differs from its start value can only
    // have come from the file.
    EntryField f1{{0.01, 100, 2, 0.1, 13.95}}, f2{{0.01, 100, 2, 0.1, 14.4}}, f3{{0.01, 10000, 2, 1, 1}},
        f4{{0.1, 2000, 1, 1, 5}}, f5{{0.1, 2000, 1, 1, 50}};
    Konfiguration = VelkorType{};
    bool flag = true;
    // The fields are passed in file order fmin, fmax, Cvmin, Cvmax, L, although their names are
    // numbered differently.
    load_settings({f1, f2, f4, f5, f3}, flag, file.string());
    EXPECT_TRUE(flag);
    const double loaded[] = {f1.Value(), f2.Value(), f4.Value(), f5.Value(), f3.Value()};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_BITEQ(loaded[i], saved[i]);
}

TEST_F(SettingsFile, LoadLeavesFieldRulesToTheFieldsAndDoesNotReorderTheBand) {
    // Each out-of-range value is clamped by its own field: -inf to 0.01, 0.01 to 0.1, 5000 to 2000
    // and infinity to 10000.
    Bytes f = record(80, 20, 0.01, 5000, std::numeric_limits<double>::infinity());
    put_raw(f, Slot::fmin, 0xFFFF, 0x8000000000000000);  // -inf
    f[74] = 0x5A;                                         // padding is not read
    write_file(file, f);
    load();
    EXPECT_TRUE(info_gelesen);
    EXPECT_VALUES((std::vector<double>{0.01, 20, 0.1, 2000, 10000}));
}

TEST_F(SettingsFile, NaNLeavesItsFieldAndLoadsTheOthers) {
    // The two invalid values leave fmax at 14.4 and L at 1, while the other three fields load.
    Bytes f = record(1, 2, 3, 4, 5);
    put_raw(f, Slot::fmax, 0x7FFF, 0xC000000000000000);  // NaN
    put_raw(f, Slot::L, 0x3FFF, 0x4000000000000000);     // unnormal: invalid, so NaN as well
    write_file(file, f);
    load();
    EXPECT_VALUES((std::vector<double>{1, 14.4, 3, 4, 1}));
}

// The loader's order shows in how far it got: Cvmax, Cvmin, fmax, fmin, L.
TEST_F(SettingsFile, OverflowStopsTheLoadAfterTheFieldsBeforeItInLoadOrder) {
    const struct {
        Slot slot;
        std::vector<double> expected;  // fmin fmax Cvmin Cvmax L
    } cases[] = {
        {Slot::vorhandenerDrehkoMax, {13.95, 14.4, 5, 50, 1}},
        {Slot::vorhandenerDrehkoMin, {13.95, 14.4, 5, 44, 1}},
        {Slot::fmax, {13.95, 14.4, 33, 44, 1}},
        {Slot::fmin, {13.95, 22, 33, 44, 1}},
        {Slot::L, {11, 22, 33, 44, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.slot));
        // Each case starts from the start values, since the previous case loaded some file values.
        fmin.SetValue(13.95);
        fmax.SetValue(14.4);
        cvmin.SetValue(5);
        cvmax.SetValue(50);
        l.SetValue(1);
        Bytes f = record(11, 22, 33, 44, 55);
        // The exponent word 0x4400 less the bias 0x3FFF is 1025, past a double's largest exponent
        // of 1023.
        put_raw(f, c.slot, 0x4400, 0x8000000000000000);  // 2^1025
        write_file(file, f);
        try {
            load();
            ADD_FAILURE() << "no overflow raised";
        } catch (const OverflowError& e) {
            EXPECT_STREQ(e.what(), "Floating point overflow");
        }
        // The flag stays true: the file was found, even though the load then raised.
        EXPECT_TRUE(info_gelesen);
        EXPECT_VALUES(c.expected);
    }
}

TEST_F(SettingsFile, ShortFileIsReadPastEndOfFileWithItsBytesInTheBuffer) {
    // The sizes are an empty file, a single byte, and one byte short of the whole record.
    for (std::size_t size : {0u, 1u, 79u}) {
        SCOPED_TRACE(size);
        Konfiguration = VelkorType{};
        Bytes f = record(1, 2, 3, 4, 5);
        f.resize(size);
        write_file(file, f);
        try {
            load();
            ADD_FAILURE() << "no error raised";
        } catch (const InOutError& e) {
            EXPECT_STREQ(e.what(), "Read past end of file");
        }
        EXPECT_TRUE(info_gelesen);
        EXPECT_VALUES(defaults);
        Bytes expected(kRecordSize, 0);
        std::copy(f.begin(), f.end(), expected.begin());
        // Konfiguration holds the bytes the file had, followed by zeros, while the fields keep
        // their start values.
        EXPECT_EQ(Bytes(Konfiguration.bytes.begin(), Konfiguration.bytes.end()), expected);
    }
}

// The second record and the extra byte are ignored on load; the save writes a single record, which
// shortens the file.
TEST_F(SettingsFile, LongerFileUsesTheFirstRecordAndShrinksToOneAtSave) {
    Bytes f = record(1, 2, 3, 4, 5);
    const Bytes second = record(6, 7, 8, 9, 10);
    f.insert(f.end(), second.begin(), second.end());
    f.push_back(0x42);
    write_file(file, f);
    load();
    EXPECT_VALUES((std::vector<double>{1, 2, 3, 4, 5}));

    ASSERT_EQ(save(), SaveResult::Saved);
    EXPECT_EQ(read_file(file), record(1, 2, 3, 4, 5));
}

// Bytes 10 to 15 of each 16-byte slot are padding. The load keeps them in Konfiguration and the
// save writes them back, so only fmax's ten value bytes, 16 to 25, change.
TEST_F(SettingsFile, PaddingReadAtStartIsWrittenBackAsRead) {
    Bytes f = record(1, 2, 3, 4, 5);
    for (std::size_t slot = 0; slot < 5; ++slot)
        for (std::size_t i = 10; i < 16; ++i) f[16 * slot + i] = static_cast<std::uint8_t>(0xA0 + 16 * slot + i);
    write_file(file, f);
    load();
    fmax.SetValue(12.5);
    ASSERT_EQ(save(), SaveResult::Saved);

    Bytes expected = f;
    const Bytes value = record(1, 12.5, 3, 4, 5);
    std::copy_n(value.begin() + 16, 10, expected.begin() + 16);
    EXPECT_EQ(read_file(file), expected);
}

TEST_F(SettingsFile, DirectoryNamedLikeTheFileCountsAsMissingAndCannotBeCreated) {
    // A directory at the file's name counts as missing on load. The save cannot put a file there
    // and leaves the directory as it was.
    fs::create_directory(file);
    load();
    EXPECT_FALSE(info_gelesen);
    EXPECT_VALUES(defaults);
    EXPECT_EQ(save(), SaveResult::CannotCreate);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(entries(dir), std::set<std::string>{kSettingsFileName});
}

// The save puts a regular file in place of the link and leaves the link's target untouched.
TEST_F(SettingsFile, SymbolicLinkIsReplacedAndItsTargetStaysUnchanged) {
    const fs::path target = dir / "elsewhere.bin";
    const Bytes old = record(1, 2, 3, 4, 5);
    write_file(target, old);
    fs::create_symlink(target, file);

    load();  // reading may follow the link
    EXPECT_VALUES((std::vector<double>{1, 2, 3, 4, 5}));
    fmin.SetValue(1.5);
    ASSERT_EQ(save(), SaveResult::Saved);

    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(read_file(file), record(1.5, 2, 3, 4, 5));
    EXPECT_EQ(read_file(target), old);
}

TEST_F(SettingsFile, DanglingSymbolicLinkIsReplacedNotFollowed) {
    const fs::path target = dir / "not-there";
    fs::create_symlink(target, file);
    load();
    EXPECT_FALSE(info_gelesen);
    ASSERT_EQ(save(), SaveResult::Saved);
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(read_file(file), kDefaultFile);
    EXPECT_FALSE(fs::exists(target));
}

// A FIFO blocks a reader until a writer comes, which at start is never: the
// window would not come up. Anything but a regular file counts as missing.
TEST_F(SettingsFile, FileThatIsNotRegularCountsAsMissingAndIsNeverWaitedOn) {
    // A FIFO under another name serves as the target of the link case.
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    const struct {
        const char* name;
        std::function<void()> make;
        SaveResult save;  // a link is replaced, not followed; a FIFO itself cannot be replaced
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); }, SaveResult::CannotCreate},
        {"link to a FIFO", [&] { fs::create_symlink(pipe, file); }, SaveResult::Saved},
        {"link to a character device", [&] { fs::create_symlink("/dev/zero", file); }, SaveResult::Saved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears whatever the previous case left at the name.
        fs::remove(file);
        c.make();
        // symlink_status looks at the link itself, so the check compares a link as a link, not its
        // target.
        const fs::file_status before = fs::symlink_status(file);
        // The load runs in a child with a five-second limit, so an open that blocks on the FIFO
        // fails the test instead of hanging the run.
        const ChildResult r = run_in_child(
            [&] {
                std::string p;
                load();
                if (info_gelesen) p += "InfoGelesen stayed true; ";
                if (values() != defaults) p += "fields changed; ";
                return p;
            },
            false, std::chrono::seconds(5));
        EXPECT_EQ(r.problems, "");
        EXPECT_EQ(fs::symlink_status(file).type(), before.type()) << "the load changed the file";

        EXPECT_EQ(save(), c.save);
        if (c.save == SaveResult::Saved) {
            EXPECT_EQ(read_file(file), kDefaultFile);
        }
        EXPECT_TRUE(fs::is_fifo(pipe));
        EXPECT_EQ(entries(dir), (std::set<std::string>{kSettingsFileName, "pipe"}));
    }
}

// Renaming a new file over one with two names would leave the other name
// with the old values.
TEST_F(SettingsFile, FileWithSeveralNamesIsRewrittenInPlaceAndKeepsThem) {
    Bytes old = record(1, 2, 3, 4, 5);
    old.resize(123, 0x42);  // longer than a record: the length is set after the write
    write_file(file, old);
    const fs::path other = dir / "backup.cfg";
    fs::create_hard_link(file, other);
    load();
    fmax.SetValue(2.5);
    ASSERT_EQ(save(), SaveResult::Saved);
    EXPECT_EQ(read_file(file), record(1, 2.5, 3, 4, 5));
    // Both names still lead to the same inode with two links, so the bytes were written over the
    // old file rather than renamed over it.
    EXPECT_TRUE(fs::equivalent(file, other));
    EXPECT_EQ(fs::hard_link_count(file), 2u);
    EXPECT_EQ(entries(dir), (std::set<std::string>{kSettingsFileName, "backup.cfg"}));
}

TEST_F(SettingsFile, NewFileGetsReadWriteForAllLessTheUmask) {
    // The new file's mode is 0666 less the mask: 022 gives 0644, 027 gives 0640 and 0 gives 0666.
    for (mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        fs::remove(file);
        // umask is process-wide, so it is restored straight after the save and before any ASSERT
        // could return early with it changed.
        const mode_t previous = ::umask(mask);
        const SaveResult r = save();
        ::umask(previous);
        ASSERT_EQ(r, SaveResult::Saved);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
    }
}

TEST_F(SettingsFile, ReplacedFileKeepsItsPermissionsAndOwner) {
    // The mode 0604 differs from anything 0666 less a usual umask gives, so a newly created file
    // would not match it.
    write_file(file, record(1, 2, 3, 4, 5));
    ::chmod(file.c_str(), 0604);
    // Only root can give a file away, and root saving a user's file must.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_EQ(save(), SaveResult::Saved);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604);
    EXPECT_EQ(st.st_uid, before.st_uid);
    EXPECT_EQ(st.st_gid, before.st_gid);
    // Nothing was loaded, so the save writes the fields' start values.
    EXPECT_EQ(read_file(file), kDefaultFile);
}

// Test doubles for the write of the record.
ssize_t fails_with_no_space(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}
ssize_t fails_with_io_error(int, const void*, std::size_t) {
    errno = EIO;
    return -1;
}
ssize_t writes_half_then_no_space(int fd, const void* data, std::size_t size) {
    // The first call writes half of a full record and the retry for the rest fails. This shows the
    // save keeps going after a short write and then reports the full disk.
    if (size == kRecordSize) return ::write(fd, data, size / 2);
    errno = ENOSPC;
    return -1;
}
ssize_t writes_one_byte_at_a_time(int fd, const void* data, std::size_t) {
    // The counter survives across calls. Every third call fails with EINTR and the others write a
    // single byte, so the save must loop and retry until the whole record is out.
    static int calls = 0;
    if (++calls % 3 == 0) {  // interrupted now and then
        errno = EINTR;
        return -1;
    }
    return ::write(fd, data, 1);
}

TEST_F(SettingsFile, FailedWriteLeavesThePreviousFileIntactAndNoTemporaryFile) {
    const struct {
        const char* name;
        WriteFunction write;
        std::string message;
    } cases[] = {
        {"full disk", fails_with_no_space, "Disk Full"},
        {"half written, then full", writes_half_then_no_space, "Disk Full"},
        {"device error", fails_with_io_error, std::string("Disk write error: ") + std::strerror(EIO)},
    };
    Bytes old = record(1, 2, 3, 4, 5);
    // Byte 12 is padding in the first slot, so the old file differs from any record a save could
    // produce.
    old[12] = 0x77;
    write_file(file, old);
    for (const auto& c : cases) {
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (unnamed ? ", unnamed temporary" : ", named temporary"));
            try {
                save(c.write, unnamed);
                ADD_FAILURE() << "no error raised";
            } catch (const InOutError& e) {
                // The message for a device error carries the system's text for EIO.
                EXPECT_EQ(e.what(), c.message);
            }
            EXPECT_EQ(read_file(file), old);
            EXPECT_EQ(entries(dir), std::set<std::string>{kSettingsFileName});
        }
    }
}

TEST_F(SettingsFile, PartialAndInterruptedWritesStillWriteTheWholeRecord) {
    ASSERT_EQ(save(writes_one_byte_at_a_time), SaveResult::Saved);
    EXPECT_EQ(read_file(file), kDefaultFile);
}

TEST_F(SettingsFile, FileWeMayReadButNotWriteCountsAsMissingAndCannotBeSaved) {
    // The directory is given to nobody, so only the file's own mode keeps nobody from writing.
    // Load then treats the readable file as missing.
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    const Bytes old = record(1, 2, 3, 4, 5);
    write_file(file, old);
    ::chmod(file.c_str(), 0644);  // owned by root: readable, not writable for nobody

    bool skipped = false;
    const std::string problems = run_unprivileged(
        [&] {
            std::string p;
            load();
            if (info_gelesen) p += "InfoGelesen stayed true; ";
            if (values() != defaults) p += "fields changed; ";
            if (save() != SaveResult::CannotCreate) p += "save did not report CannotCreate; ";
            return p;
        },
        skipped);
    if (skipped) GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(problems, "");
    // Checked outside the child: the file and the directory are exactly as they were.
    EXPECT_EQ(read_file(file), old);
    EXPECT_EQ(entries(dir), std::set<std::string>{kSettingsFileName});
}

TEST_F(SettingsFile, DirectoryWeMayNotWriteCannotBeSavedTo) {
    ::chmod(dir.c_str(), 0755);  // owned by root: nobody may look, not create
    bool skipped = false;
    const std::string problems = run_unprivileged(
        [&] { return save() == SaveResult::CannotCreate ? std::string() : std::string("save did not report CannotCreate"); },
        skipped);
    if (skipped) GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(problems, "");
    EXPECT_TRUE(entries(dir).empty());
}

// Where the file may be written but a new file cannot take its place, the
// record goes over the old bytes; owner, permissions and inode stay. Each row
// as "nobody", with the file owned by root, mode 0666, longer than a record.
TEST_F(SettingsFile, FileWeMayWriteButNotReplaceIsRewrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up files of another user";
    const struct {
        const char* name;
        mode_t dir_mode;
        uid_t dir_owner;
    } rows[] = {
        {"directory we may not write", 0755, 0},
        {"sticky world-writable directory", 01777, 0},
        {"our directory, a file of another owner", 0755, 65534},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with a new directory at the same path, because the previous row changed
        // its owner and mode.
        fs::remove_all(dir);
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
        Bytes old = record(1, 2, 3, 4, 5);
        // At 97 bytes the file is longer than a record, so the in-place rewrite must also shorten
        // it.
        old.resize(97, 0x42);
        write_file(file, old);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        ASSERT_EQ(::chown(dir.c_str(), row.dir_owner, row.dir_owner), 0);
        ASSERT_EQ(::chmod(dir.c_str(), row.dir_mode), 0);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);

        const ChildResult r = run_in_child(
            [&] {
                std::string p;
                load();
                if (!info_gelesen || values() != std::vector<double>{1, 2, 3, 4, 5}) p += "load failed; ";
                fmin.SetValue(1.5);
                if (save() != SaveResult::Saved) p += "save did not report Saved; ";
                return p;
            },
            true);
        if (r.skipped) GTEST_SKIP() << "cannot switch to an unprivileged user";
        EXPECT_EQ(r.problems, "");
        EXPECT_EQ(read_file(file), record(1.5, 2, 3, 4, 5));
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        // The inode, root ownership and mode 0666 are unchanged: the record went over the old
        // bytes, not into a new file.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, 0u);
        EXPECT_EQ(after.st_gid, 0u);
        EXPECT_EQ(after.st_mode & 07777, 0666);
        EXPECT_EQ(entries(dir), std::set<std::string>{kSettingsFileName});
    }
}

// There is no moment with an empty or short file: a write that fails over
// the old bytes leaves them, at their old length.
TEST_F(SettingsFile, FailedRewriteInPlaceNeverTruncatedTheFileFirst) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up a directory of another user";
    Bytes old = record(1, 2, 3, 4, 5);
    old.resize(97, 0x42);
    write_file(file, old);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    // As nobody, every write attempt reports a full disk. The file afterwards keeps its 97 old
    // bytes.
    const ChildResult r = run_in_child(
        [&] {
            try {
                save(fails_with_no_space);
            } catch (const InOutError& e) {
                return std::string(e.what()) == "Disk Full" ? std::string() : std::string("message ") + e.what();
            }
            return std::string("no error raised");
        },
        true);
    if (r.skipped) GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(r.problems, "");
    EXPECT_EQ(read_file(file), old);
}

// A single file bound into place, as containers mount a configuration,
// cannot be renamed over (EBUSY); it can be written.
TEST_F(SettingsFile, FileMountedInPlaceIsRewrittenInPlace) {
    const fs::path source = dir / "host.cfg";
    write_file(source, record(1, 2, 3, 4, 5));
    // An empty file serves as the mount point for the bind.
    write_file(file, {});
    if (::mount(source.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount a file: " << std::strerror(errno);
    std::string problem;
    try {
        load();
        fmin.SetValue(1.5);
        if (save() != SaveResult::Saved) problem = "not saved";
    } catch (const std::exception& e) {
        problem = e.what();
    }
    ::umount2(file.c_str(), MNT_DETACH);
    EXPECT_EQ(problem, "");
    // The write reached the mounted source file, and no temporary was left in the directory.
    EXPECT_EQ(read_file(source), record(1.5, 2, 3, 4, 5));
    EXPECT_EQ(entries(dir), (std::set<std::string>{kSettingsFileName, "host.cfg"}));
}

// A link in a sticky directory that belongs to someone else cannot be
// replaced, and is never written through: that is a file we cannot write.
TEST_F(SettingsFile, SymbolicLinkWeMayNotReplaceCannotBeSaved) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up a link of another user";
    const fs::path target = dir / "target.cfg";
    const Bytes old = record(1, 2, 3, 4, 5);
    write_file(target, old);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    fs::create_symlink(target, file);
    // In a sticky world-writable directory, nobody may not rename over or remove a link that root
    // owns.
    ASSERT_EQ(::chmod(dir.c_str(), 01777), 0);
    const ChildResult r = run_in_child(
        [&] {
            load();
            fmin.SetValue(1.5);
            return save() == SaveResult::CannotCreate ? std::string() : std::string("save did not report CannotCreate");
        },
        true);
    if (r.skipped) GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(r.problems, "");
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(read_file(target), old);
    EXPECT_EQ(entries(dir), (std::set<std::string>{kSettingsFileName, "target.cfg"}));
}

// What a save killed half way leaves goes with the next save, and only that:
// our name pattern, a regular file, ours, and not locked by a save running now.
TEST_F(SettingsFile, NextSaveRemovesTemporariesOfKilledSavesAndNothingElse) {
    // Temporaries are named a dot, the file name, a dot and six characters.
    const std::string p = std::string(".") + kSettingsFileName + ".";
    const std::set<std::string> stale = {p + "a1B2c3", p + "ZZZZZZ"};
    // Kept are names with five or seven characters or a hyphen, a name without the leading dot, a
    // link, a directory, a FIFO, the locked file and an unrelated name.
    std::set<std::string> kept = {kSettingsFileName, p + "abc12", p + "abc1234", p + "ab-123",
                                  std::string(kSettingsFileName) + ".abc123", p + "lnk123", p + "dir123",
                                  p + "fifo12", p + "busy12", "target"};
    for (const auto& name : stale) write_file(dir / name, record(1, 2, 3, 4, 5));
    for (const auto& name : {p + "abc12", p + "abc1234", p + "ab-123", std::string(kSettingsFileName) + ".abc123",
                             p + "busy12", std::string("target")})
        write_file(dir / name, record(1, 2, 3, 4, 5));
    fs::create_symlink(dir / "target", dir / (p + "lnk123"));
    fs::create_directory(dir / (p + "dir123"));
    ASSERT_EQ(::mkfifo((dir / (p + "fifo12")).c_str(), 0666), 0);
    // Only root can make a file of another owner, which tests the rule that only our own
    // temporaries go.
    if (::geteuid() == 0) {
        const std::string foreign = p + "nobody";
        write_file(dir / foreign, record(1, 2, 3, 4, 5));
        ASSERT_EQ(::chown((dir / foreign).c_str(), 65534, 65534), 0);
        kept.insert(foreign);
    }
    // A save running in another process holds its temporary locked.
    const int busy = ::open((dir / (p + "busy12")).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    const ChildResult r = run_in_child(
        [&] { return save() == SaveResult::Saved ? std::string() : std::string("not saved"); }, false);
    ::close(busy);
    EXPECT_EQ(r.problems, "");
    EXPECT_EQ(entries(dir), kept);
    EXPECT_EQ(read_file(file), kDefaultFile);
}

// Saves killed at any moment: the file is always one whole record, and after
// the next save nothing else is left, with and without unnamed temporaries.
TEST_F(SettingsFile, SavesKilledAtAnyMomentLeaveOneWholeRecordAndNothingBehind) {
    const Bytes first = record(1, 2, 3, 4, 5), second = record(6, 7, 8, 9, 10);
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporaries" : "named temporaries");
        write_file(file, first);
        // A fixed seed gives the same kill delays on every run: between 200 and 3199 microseconds.
        std::uint32_t lcg = 12345;
        for (int kill = 0; kill < 150; ++kill) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                // The child saves the first and the second record in turn, without end, until it
                // is killed.
                for (unsigned i = 0;; ++i) {
                    fmin.SetValue(i % 2 ? 6 : 1);
                    fmax.SetValue(i % 2 ? 7 : 2);
                    cvmin.SetValue(i % 2 ? 8 : 3);
                    cvmax.SetValue(i % 2 ? 9 : 4);
                    l.SetValue(i % 2 ? 10 : 5);
                    try {
                        // Exit codes 1 and 2 end the child by itself, which the check on
                        // WIFSIGNALED below reports.
                        if (save(nullptr, unnamed) != SaveResult::Saved) ::_exit(1);
                    } catch (...) {
                        ::_exit(2);
                    }
                }
            }
            ASSERT_GT(pid, 0);
            lcg = lcg * 1664525u + 1013904223u;
            ::usleep(200 + (lcg >> 8) % 3000);
            ::kill(pid, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;
            const Bytes now = read_file(file);
            // After every kill the file is one of the two records, whole.
            ASSERT_TRUE(now == first || now == second) << "after kill " << kill << ": " << now.size() << " bytes";
        }
        // One uninterrupted save must clear every temporary the killed saves left behind.
        ASSERT_EQ(save(nullptr, unnamed), SaveResult::Saved);
        EXPECT_EQ(entries(dir), std::set<std::string>{kSettingsFileName});
    }
}

// A tiny tmpfs: a really full disk, and the same file system mounted read-only.
class SettingsFileOnTmpfs : public SettingsFile {
protected:
    void SetUp() override {
        SettingsFile::SetUp();
        mount_point = dir / "mnt";
        fs::create_directory(mount_point);
        // Mounting needs privilege; without it the test is skipped.
        if (::mount("velkor-test", mount_point.c_str(), "tmpfs", 0, "size=8k,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        mounted = true;
        // From here on the settings file lives on the 8 KiB tmpfs.
        file = mount_point / kSettingsFileName;
    }
    void TearDown() override {
        // Unmounted before the base TearDown removes the directory that holds the mount point.
        if (mounted) ::umount2(mount_point.c_str(), MNT_DETACH);
        SettingsFile::TearDown();
    }
    fs::path mount_point;
    bool mounted = false;
};

TEST_F(SettingsFileOnTmpfs, FullDiskLeavesThePreviousFileIntact) {
    const Bytes old = record(1, 2, 3, 4, 5);
    write_file(file, old);
    {
        std::ofstream filler(mount_point / "filler", std::ios::binary);
        const std::string block(512, 'x');
        // Up to 64 blocks of 512 bytes, 32 KiB in all, is more than the 8 KiB the tmpfs holds, so
        // writing stops once the stream fails on the full disk.
        for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    try {
        save();
        ADD_FAILURE() << "no error raised";
    } catch (const InOutError& e) {
        EXPECT_STREQ(e.what(), "Disk Full");
    }
    EXPECT_EQ(read_file(file), old);
    // No temporary is left on the full file system.
    EXPECT_EQ(entries(mount_point), (std::set<std::string>{kSettingsFileName, "filler"}));
}

TEST_F(SettingsFileOnTmpfs, ReadOnlyFileSystemStillLoadsButCannotSave) {
    const Bytes old = record(1, 2, 3, 4, 5);
    write_file(file, old);
    // The same tmpfs is remounted read-only; the file written before stays readable.
    ASSERT_EQ(::mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    load();
    EXPECT_TRUE(info_gelesen);
    EXPECT_VALUES((std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(save(), SaveResult::CannotCreate);
    EXPECT_EQ(read_file(file), old);
}

}  // namespace
}  // namespace velkor
