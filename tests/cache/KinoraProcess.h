#pragma once

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace kinora::testing {

// The kinora program in a child process on a home directory and a service address: the
// other terminal of a test. Killed when this object goes away before it has ended.
class KinoraProcess {
public:
    KinoraProcess(const std::filesystem::path& home, const std::string& service, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { KINORA_BINARY, "--home", home.string(), "--service", service });
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (m_logs.path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (m_logs.path() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0)
            m_pid = -1;
    }
    ~KinoraProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    KinoraProcess(const KinoraProcess&) = delete;
    KinoraProcess& operator=(const KinoraProcess&) = delete;

    // The exit status; -1 when it was killed or had not ended within the limit.
    int exitStatus(std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_pid > 0 ? -1 : m_status;
    }

    // The child's process ID while it runs (-1 once it has ended).
    pid_t pid() const { return m_pid; }

    std::string out() const { return read(m_logs.path() / "out"); }
    std::string err() const { return read(m_logs.path() / "err"); }

private:
    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TemporaryDirectory m_logs;
    pid_t m_pid { -1 };
    int m_status { -1 };
};

} // namespace kinora::testing
