// Runs the engine program as a GUI would: input through a pipe, standard output and standard
// error collected, with a hang check that kills the process once its time is up.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SessionOptions {
    std::string program;           // the binary to run
    std::string workDirectory;     // its working directory (Marox.ini and the log live there)
    int timeoutSeconds = 120;      // a hang check only: the process is killed after it
    bool waitForBanner = false;    // write no input until "feature done=0" has been printed
    bool interruptFirst = false;   // with waitForBanner: send the interrupt signal before the input
    int addressSpaceMegabytes = 0; // when set, the program's address space is limited to this
    long fileSizeBytes = 0;        // when set, no file of the program's may grow past this many bytes
    int linesPerPause = 0;         // when set, pause after this many lines ...
    int pauseMilliseconds = 0;     // ... for this long, so the engine keeps up with the input
};

struct SessionResult {
    int exitCode = -1;      // -1 when the process did not exit normally
    int signal = 0;         // the signal that ended it, 0 when it exited
    bool timedOut = false;  // killed by the hang check
    std::string output;     // standard output
    std::string errors;     // standard error
    std::string outputBeforeInput;  // with waitForBanner: what was printed before any input
};

// A running program that the test talks to line by line, reacting to what it prints, as a GUI
// does. The hang check of the options counts from the start.
class ProgramSession {
public:
    explicit ProgramSession(const SessionOptions& options);
    // Kills the program when it is still running.
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // Writes the line and "\n"; nothing happens once the program has gone.
    void Send(const std::string& line);
    void SendBytes(const std::string& bytes);
    // Waits until `text` appears in standard output after the end of the last text waited for,
    // and moves past it. False when the program ends or the hang check's time runs out first.
    bool WaitFor(const std::string& text);
    // The same for whichever of the texts comes first: its index, or -1.
    int WaitForAny(const std::vector<std::string>& texts);
    // Standard output so far, and the part after the last text waited for.
    std::string Output();
    std::string OutputSinceWait();
    // Sends the interrupt signal.
    void Interrupt();
    // Closes the input and waits for the end of the program (killed after the hang check's time).
    SessionResult Finish();

private:
    void Collect(int outFd, int errFd);

    SessionOptions options_;
    pid_t pid_ = -1;
    int input_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    std::string errors_;
    std::size_t cursor_ = 0;
    bool ended_ = false;     // both output pipes closed
    bool timedOut_ = false;  // the hang check killed the program
    bool finished_ = false;
    std::thread collector_;
};

// Writes the lines (each with "\n") to the program's standard input, then closes it.
SessionResult RunSession(const std::vector<std::string>& lines, const SessionOptions& options);
// The same with the exact bytes of the input.
SessionResult RunSessionBytes(const std::string& input, const SessionOptions& options);

// `expected` appears in `lines` in this order, other lines between them allowed.
::testing::AssertionResult ContainsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

// The lines of a text, without their line ends.
std::vector<std::string> TextLines(const std::string& text);

// The texts of a log file: each line's "X: (ticks) " prefix replaced by "X: ", so that lines can
// be compared whatever the clock said. Lines without the prefix (a diagram's rows) stay as they are.
std::vector<std::string> LogLines(const std::string& logText);
