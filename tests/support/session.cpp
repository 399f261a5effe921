#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct SharedOutput {
    std::mutex mutex;
    std::condition_variable changed;
    std::string output;
    bool ended = false;
};

void WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;  // the program has gone (EPIPE): the rest of the input is not read
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void FeedInput(pid_t pid, int fd, const std::string& input, const SessionOptions& options, SharedOutput& shared,
               std::string& before)
{
    if (options.waitForBanner) {
        std::unique_lock<std::mutex> lock(shared.mutex);
        shared.changed.wait(lock, [&] { return shared.ended || shared.output.find("feature done=0\n") != std::string::npos; });
        before = shared.output;
        if (options.interruptFirst && !shared.ended)
            kill(pid, SIGINT);
    }
    std::size_t at = 0;
    int lines = 0;
    while (at < input.size()) {
        std::size_t end = input.find('\n', at);
        end = end == std::string::npos ? input.size() : end + 1;
        WriteAll(fd, input.data() + at, end - at);
        at = end;
        if (options.linesPerPause > 0 && ++lines % options.linesPerPause == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(options.pauseMilliseconds));
    }
    close(fd);
}

}  // namespace

SessionResult RunSessionBytes(const std::string& input, const SessionOptions& options)
{
    SessionResult result;
    // A program that ends before reading all its input must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        if (!options.workDirectory.empty() && chdir(options.workDirectory.c_str()) != 0)
            _exit(126);
        if (options.addressSpaceMegabytes > 0) {
            const rlim_t bytes = static_cast<rlim_t>(options.addressSpaceMegabytes) * 1048576;
            const rlimit limit = {bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        execl(options.program.c_str(), options.program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);

    SharedOutput shared;
    std::thread writer(FeedInput, pid, in[1], std::cref(input), std::cref(options), std::ref(shared),
                       std::ref(result.outputBeforeInput));

    // Collect both outputs until both pipes close or the time is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000))) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            if (i == 0) {
                std::lock_guard<std::mutex> lock(shared.mutex);
                shared.output.append(buffer, static_cast<std::size_t>(got));
                shared.changed.notify_all();
            } else {
                result.errors.append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.ended = true;
        shared.changed.notify_all();
    }
    int status = 0;
    waitpid(pid, &status, 0);
    writer.join();
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0)
            close(fd.fd);
    }
    result.output = shared.output;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

SessionResult RunSession(const std::vector<std::string>& lines, const SessionOptions& options)
{
    std::string input;
    for (const std::string& line : lines)
        input += line + "\n";
    return RunSessionBytes(input, options);
}

std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> LogLines(const std::string& logText)
{
    static const std::regex Prefix("^([RIO]): \\(-?[0-9]+\\) ");
    std::vector<std::string> lines;
    for (const std::string& line : TextLines(logText))
        lines.push_back(std::regex_replace(line, Prefix, "$1: ", std::regex_constants::format_first_only));
    return lines;
}
