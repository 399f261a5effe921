/*
 * Runs a program as a child process with its three standard streams on pipes. The test writes the
 * input, while a collector thread gathers standard output and error under a mutex and signals a
 * condition variable. Waits search the gathered output from a cursor that each successful wait
 * moves past its match. Finish closes the input, joins the collector and reaps the child; it must
 * come before the results are read, and the destructor calls it when no one has. RunSession and
 * RunSessionBytes wrap a whole session, and the text helpers split output and log lines for
 * comparison.
 */
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/line_scanner.h"

namespace {

void WriteAll(int fd, const char* data, std::size_t size)
{
    // Loops because write may take only part of the bytes; an interruption by a signal is retried.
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

}  // namespace

ProgramSession::ProgramSession(const SessionOptions& options) : options_(options)
{
    // A program that ends before reading all its input must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        // Both flags are set, so waits return at once and Finish returns an empty result.
        ended_ = finished_ = true;
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // In the child, the pipe ends become standard input, output and error. All six originals
        // are then closed so the child holds no extra end, and closing in[1] in the parent ends
        // its input.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        if (!options.workDirectory.empty() && chdir(options.workDirectory.c_str()) != 0)
            _exit(126);
        if (options.addressSpaceMegabytes > 0) {
            // Megabytes to bytes: 512 gives 536870912. The soft and hard limits are set alike.
            const rlim_t bytes = static_cast<rlim_t>(options.addressSpaceMegabytes) * 1048576;
            const rlimit limit = {bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (options.fileSizeBytes > 0) {
            const rlimit limit = {static_cast<rlim_t>(options.fileSizeBytes), static_cast<rlim_t>(options.fileSizeBytes)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The program gets no arguments beyond its own name.
        execl(options.program.c_str(), options.program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The write end of the input stays out of any later child (another session's program would
    // otherwise hold it open and this program would never see the end of its input).
    fcntl(in[1], F_SETFD, FD_CLOEXEC);
    // The read ends are likewise kept out of later children.
    fcntl(out[0], F_SETFD, FD_CLOEXEC);
    fcntl(err[0], F_SETFD, FD_CLOEXEC);
    input_ = in[1];
    // From here the collector owns out[0] and err[0] and closes them.
    collector_ = std::thread(&ProgramSession::Collect, this, out[0], err[0]);
}

ProgramSession::~ProgramSession()
{
    if (!finished_)
        Finish();
}

void ProgramSession::Collect(int outFd, int errFd)
{
    // Both outputs until both pipes close or the hang check's time is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.timeoutSeconds);
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            timedOut_ = true;
            // On timeout the program is killed. Finish's waitpid then reports the signal, and
            // timedOut is set.
            kill(pid_, SIGKILL);
            break;
        }
        // poll waits at most a second at a time, so the deadline is checked at least once a second
        // even when the program prints nothing.
        if (poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000))) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            // End of file or a read error closes that stream. The loop ends once both streams are
            // closed.
            if (got <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            (i == 0 ? output_ : errors_).append(buffer, static_cast<std::size_t>(got));
            // Each chunk wakes the waiters to search again.
            changed_.notify_all();
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0)
            close(fd.fd);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // ended_ lets a wait stop when the output has ended without its text.
    ended_ = true;
    changed_.notify_all();
}

void ProgramSession::Send(const std::string& line)
{
    SendBytes(line + "\n");
}

void ProgramSession::SendBytes(const std::string& bytes)
{
    // After Finish or a failed start, input_ is -1 and sends are dropped.
    if (input_ >= 0)
        WriteAll(input_, bytes.data(), bytes.size());
}

bool ProgramSession::WaitFor(const std::string& text)
{
    return WaitForAny({text}) == 0;
}

int ProgramSession::WaitForAny(const std::vector<std::string>& texts)
{
    std::unique_lock<std::mutex> lock(mutex_);
    std::size_t found = std::string::npos;
    int which = -1;
    // The predicate runs on each wake-up and searches every text from cursor_, so output passed by
    // an earlier wait never matches again.
    changed_.wait(lock, [&] {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::size_t at = output_.find(texts[i], cursor_);
            // Of several texts the earliest match wins; on a tie at the same position, the text
            // listed first wins.
            if (at < found) {
                found = at;
                which = static_cast<int>(i);
            }
        }
        return found != std::string::npos || ended_;
    });
    // -1 when the output ended without any text found; the cursor stays where it was.
    if (which < 0)
        return -1;
    // The cursor moves past the match, so waiting for "ok" twice needs two occurrences of it.
    cursor_ = found + texts[which].size();
    return which;
}

std::string ProgramSession::Output()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

std::string ProgramSession::OutputSinceWait()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return output_.substr(cursor_);
}

void ProgramSession::Interrupt()
{
    if (pid_ > 0)
        kill(pid_, SIGINT);
}

SessionResult ProgramSession::Finish()
{
    SessionResult result;
    // A second call returns an empty result, not the first call's result.
    if (finished_)
        return result;
    finished_ = true;
    if (input_ >= 0) {
        // The input is closed first so the program sees its end of input. Joining before that
        // could block until the hang check fires.
        close(input_);
        input_ = -1;
    }
    if (collector_.joinable())
        collector_.join();
    int status = 0;
    if (pid_ > 0)
        waitpid(pid_, &status, 0);
    std::lock_guard<std::mutex> lock(mutex_);
    result.output = output_;
    result.errors = errors_;
    result.timedOut = timedOut_;
    // exitCode and signal keep their defaults when no child was started.
    if (pid_ > 0 && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (pid_ > 0 && WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

SessionResult RunSessionBytes(const std::string& input, const SessionOptions& options)
{
    ProgramSession session(options);
    std::string before;
    if (options.waitForBanner) {
        // The wait's result is ignored; before holds whatever output arrived by then, and the
        // interrupt follows it.
        session.WaitFor("feature done=0\n");
        before = session.Output();
        if (options.interruptFirst)
            session.Interrupt();
    }
    std::size_t at = 0;
    int lines = 0;
    while (at < input.size()) {
        std::size_t end = input.find('\n', at);
        // Sends line by line, each with its new line; a last piece without one is sent as it is.
        end = end == std::string::npos ? input.size() : end + 1;
        session.SendBytes(input.substr(at, end - at));
        at = end;
        if (options.linesPerPause > 0 && ++lines % options.linesPerPause == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(options.pauseMilliseconds));
    }
    SessionResult result = session.Finish();
    result.outputBeforeInput = before;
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
    // New lines are dropped, and a trailing new line adds no empty line: "a\nb\n" gives ["a",
    // "b"]. A '\r' stays in the line.
    while (std::getline(stream, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> LogLines(const std::string& logText)
{
    std::vector<std::string> lines;
    for (const std::string& line : TextLines(logText)) {
        CLineScanner s(line);
        char kind = 0;
        // A line of the form "O: (n) text", where n is signed digits, becomes "O: text", so the
        // number drops out of comparisons: "O: (-12) move e4" gives "O: move e4". Any other line
        // is kept as it is.
        if (s.OneOf("RIO", &kind) && s.Literal(": (") && s.SignedDigits() && s.Literal(") "))
            lines.push_back(std::string(1, kind) + ": " + std::string(s.Rest()));
        else
            lines.push_back(line);
    }
    return lines;
}

::testing::AssertionResult ContainsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    std::size_t at = 0;
    for (const std::string& line : lines) {
        // Subsequence match: other lines may lie between the expected ones, and each line matches
        // at most one entry. An empty expected list always succeeds.
        if (at < expected.size() && line == expected[at])
            ++at;
    }
    if (at == expected.size())
        return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& line : lines)
        all += "  " + line + "\n";
    // at is below expected.size() here, so expected[at] is the first entry not found.
    return ::testing::AssertionFailure() << "missing in order: \"" << expected[at] << "\"\nlines:\n" << all;
}
