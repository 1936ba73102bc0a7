// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real velkor-calc (VELKOR_CALC_PATH) as a script would: arguments,
// a locale, stdout and stderr captured through files so neither can block.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Declared here so the current environment can be copied as the base for the child's environment.
extern char** environ;

namespace velkor::testing {

// status keeps -1 when the spawn fails or the child does not exit normally, for instance when it
// is killed by a signal.
struct CalcOutcome {
    std::string out, err;
    int status = -1;
};

inline std::string slurp_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline CalcOutcome run_calc(const std::vector<std::string>& args, const std::string& locale = "C.UTF-8")
{
    // mkstemp overwrites the XXXXXX in place, so these buffers must be writable; they then hold
    // the real paths used for reading and unlinking.
    char out_path[] = "/tmp/velkor_calc_run_out_XXXXXX";
    char err_path[] = "/tmp/velkor_calc_run_err_XXXXXX";
    const int out_fd = mkstemp(out_path);
    const int err_fd = mkstemp(err_path);

    std::vector<std::string> env_store;
    // Drops any inherited LC_ALL entries so that the single one appended below sets the child's
    // locale.
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("LC_ALL=", 0) != 0) env_store.emplace_back(*e);
    env_store.push_back("LC_ALL=" + locale);
    std::vector<char*> envp;
    // These pointers stay valid because env_store is not changed again.
    for (auto& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv_store{VELKOR_CALC_PATH};
    argv_store.insert(argv_store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_store) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&fa, err_fd, STDERR_FILENO);
    pid_t pid = 0;
    CalcOutcome r;
    // posix_spawn does not search PATH, so argv[0] must be a usable path.
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    close(out_fd);
    close(err_fd);
    // The files are read only after waitpid, so the child has finished writing.
    r.out = slurp_file(out_path);
    r.err = slurp_file(err_path);
    unlink(out_path);
    unlink(err_path);
    return r;
}

}  // namespace velkor::testing
