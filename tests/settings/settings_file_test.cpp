// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <cerrno>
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

Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The file that closing the window with the stored defaults writes.
const Bytes kDefaultFile = read_file(VELKOR_TEST_DATA "/default.cfg");

void write_file(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A record with the five values in file order (fmin, fmax, Cvmin, Cvmax, L).
Bytes record(double fmin, double fmax, double cvmin, double cvmax, double l) {
    VelkorType r;
    store_value(r, Slot::fmin, fmin);
    store_value(r, Slot::fmax, fmax);
    store_value(r, Slot::vorhandenerDrehkoMin, cvmin);
    store_value(r, Slot::vorhandenerDrehkoMax, cvmax);
    store_value(r, Slot::L, l);
    return Bytes(r.bytes.begin(), r.bytes.end());
}

void put_raw(Bytes& file, Slot slot, std::uint16_t sign_exponent, std::uint64_t significand) {
    const std::size_t at = slot_offset(slot);
    for (std::size_t i = 0; i < 8; ++i) file[at + i] = static_cast<std::uint8_t>(significand >> (8 * i));
    file[at + 8] = static_cast<std::uint8_t>(sign_exponent & 0xff);
    file[at + 9] = static_cast<std::uint8_t>(sign_exponent >> 8);
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/velkor-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir / kSettingsFileName;
        Konfiguration = VelkorType{};
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }

    void load() { load_settings(fields, info_gelesen, file.string()); }
    SaveResult save(WriteFunction w = nullptr) { return save_settings(fields, file.string(), w); }

    // fmin, fmax, Cvmin, Cvmax, L as the fields hold them now.
    std::vector<double> values() const {
        return {fmin.Value(), fmax.Value(), cvmin.Value(), cvmax.Value(), l.Value()};
    }
    const std::vector<double> defaults{13.95, 14.4, 5, 50, 1};

    fs::path dir, file;
    EntryField fmin{{0.01, 100, 2, 0.1, 13.95}};
    EntryField fmax{{0.01, 100, 2, 0.1, 14.4}};
    EntryField l{{0.01, 10000, 2, 1, 1}};
    EntryField cvmin{{0.1, 2000, 1, 1, 5}};
    EntryField cvmax{{0.1, 2000, 1, 1, 50}};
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

TEST_F(SettingsFile, FirstStartWithoutFileKeepsDefaultsAndCloseWritesThem) {
    load();
    EXPECT_FALSE(info_gelesen);
    EXPECT_VALUES(defaults);
    EXPECT_EQ(Konfiguration, VelkorType{});

    EXPECT_EQ(save(), SaveResult::Saved);
    EXPECT_EQ(read_file(file), kDefaultFile);
    EXPECT_EQ(entries(dir), std::set<std::string>{kSettingsFileName});
}

TEST_F(SettingsFile, ValuesRoundTripExactlyThroughTheFile) {
    // Off screen a field limits but does not round, so these reach the file unchanged.
    fmin.SetValue(13.957);
    fmax.SetValue(0.1 + 0.2);
    cvmin.SetValue(0.10000000000000002);
    cvmax.SetValue(1999.9999999999998);
    l.SetValue(1234.5678);
    const std::vector<double> saved = values();
    ASSERT_EQ(save(), SaveResult::Saved);

    EntryField f1{{0.01, 100, 2, 0.1, 13.95}}, f2{{0.01, 100, 2, 0.1, 14.4}}, f3{{0.01, 10000, 2, 1, 1}},
        f4{{0.1, 2000, 1, 1, 5}}, f5{{0.1, 2000, 1, 1, 50}};
    Konfiguration = VelkorType{};
    bool flag = true;
    load_settings({f1, f2, f4, f5, f3}, flag, file.string());
    EXPECT_TRUE(flag);
    const double loaded[] = {f1.Value(), f2.Value(), f4.Value(), f5.Value(), f3.Value()};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_BITEQ(loaded[i], saved[i]);
}

TEST_F(SettingsFile, LoadLeavesFieldRulesToTheFieldsAndDoesNotReorderTheBand) {
    Bytes f = record(80, 20, 0.01, 5000, std::numeric_limits<double>::infinity());
    put_raw(f, Slot::fmin, 0xFFFF, 0x8000000000000000);  // -inf
    f[74] = 0x5A;                                         // padding is not read
    write_file(file, f);
    load();
    EXPECT_TRUE(info_gelesen);
    EXPECT_VALUES((std::vector<double>{0.01, 20, 0.1, 2000, 10000}));
}

TEST_F(SettingsFile, NaNLeavesItsFieldAndLoadsTheOthers) {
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
        fmin.SetValue(13.95);
        fmax.SetValue(14.4);
        cvmin.SetValue(5);
        cvmax.SetValue(50);
        l.SetValue(1);
        Bytes f = record(11, 22, 33, 44, 55);
        put_raw(f, c.slot, 0x4400, 0x8000000000000000);  // 2^1025
        write_file(file, f);
        try {
            load();
            ADD_FAILURE() << "no overflow raised";
        } catch (const OverflowError& e) {
            EXPECT_STREQ(e.what(), "Floating point overflow");
        }
        EXPECT_TRUE(info_gelesen);
        EXPECT_VALUES(c.expected);
    }
}

TEST_F(SettingsFile, ShortFileIsReadPastEndOfFileWithItsBytesInTheBuffer) {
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
        EXPECT_EQ(Bytes(Konfiguration.bytes.begin(), Konfiguration.bytes.end()), expected);
    }
}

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
    fs::create_directory(file);
    load();
    EXPECT_FALSE(info_gelesen);
    EXPECT_VALUES(defaults);
    EXPECT_EQ(save(), SaveResult::CannotCreate);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(entries(dir), std::set<std::string>{kSettingsFileName});
}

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

TEST_F(SettingsFile, NewFileGetsReadWriteForAllLessTheUmask) {
    for (mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
        SCOPED_TRACE(mask);
        fs::remove(file);
        const mode_t previous = ::umask(mask);
        const SaveResult r = save();
        ::umask(previous);
        ASSERT_EQ(r, SaveResult::Saved);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
    }
}

TEST_F(SettingsFile, ReplacedFileKeepsItsPermissions) {
    write_file(file, record(1, 2, 3, 4, 5));
    ::chmod(file.c_str(), 0604);
    ASSERT_EQ(save(), SaveResult::Saved);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604);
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
    if (size == kRecordSize) return ::write(fd, data, size / 2);
    errno = ENOSPC;
    return -1;
}
ssize_t writes_one_byte_at_a_time(int fd, const void* data, std::size_t) {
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
    old[12] = 0x77;
    write_file(file, old);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            save(c.write);
            ADD_FAILURE() << "no error raised";
        } catch (const InOutError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(read_file(file), old);
        EXPECT_EQ(entries(dir), std::set<std::string>{kSettingsFileName});
    }
}

TEST_F(SettingsFile, PartialAndInterruptedWritesStillWriteTheWholeRecord) {
    ASSERT_EQ(save(writes_one_byte_at_a_time), SaveResult::Saved);
    EXPECT_EQ(read_file(file), kDefaultFile);
}

// Root passes every permission check, so the cases about permissions run in a
// child process as the unprivileged user "nobody". The child reports what went
// wrong as text; empty means all held.
std::string run_unprivileged(const std::function<std::string()>& body, bool& skipped) {
    int pipefd[2];
    if (::pipe(pipefd) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipefd[0]);
        std::string result;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0))
            result = "\x01";
        else
            result = body();
        (void)!::write(pipefd[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipefd[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    skipped = out == "\x01";
    if (!WIFEXITED(status)) return "child did not exit";
    return skipped ? std::string() : out;
}

TEST_F(SettingsFile, FileWeMayReadButNotWriteCountsAsMissingAndCannotBeSaved) {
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

// A tiny tmpfs: a really full disk, and the same file system mounted read-only.
class SettingsFileOnTmpfs : public SettingsFile {
protected:
    void SetUp() override {
        SettingsFile::SetUp();
        mount_point = dir / "mnt";
        fs::create_directory(mount_point);
        if (::mount("velkor-test", mount_point.c_str(), "tmpfs", 0, "size=8k,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        mounted = true;
        file = mount_point / kSettingsFileName;
    }
    void TearDown() override {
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
        for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    try {
        save();
        ADD_FAILURE() << "no error raised";
    } catch (const InOutError& e) {
        EXPECT_STREQ(e.what(), "Disk Full");
    }
    EXPECT_EQ(read_file(file), old);
    EXPECT_EQ(entries(mount_point), (std::set<std::string>{kSettingsFileName, "filler"}));
}

TEST_F(SettingsFileOnTmpfs, ReadOnlyFileSystemStillLoadsButCannotSave) {
    const Bytes old = record(1, 2, 3, 4, 5);
    write_file(file, old);
    ASSERT_EQ(::mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    load();
    EXPECT_TRUE(info_gelesen);
    EXPECT_VALUES((std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(save(), SaveResult::CannotCreate);
    EXPECT_EQ(read_file(file), old);
}

}  // namespace
}  // namespace velkor
