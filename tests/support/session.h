// Runs the engine program as a GUI would: input through a pipe, standard output and standard
// error collected, with a hang check that kills the process once its time is up.
#pragma once

#include <string>
#include <vector>

struct SessionOptions {
    std::string program;           // the binary to run
    std::string workDirectory;     // its working directory (Marox.ini and the log live there)
    int timeoutSeconds = 120;      // a hang check only: the process is killed after it
    bool waitForBanner = false;    // write no input until "feature done=0" has been printed
    bool interruptFirst = false;   // with waitForBanner: send the interrupt signal before the input
    int addressSpaceMegabytes = 0; // when set, the program's address space is limited to this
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

// Writes the lines (each with "\n") to the program's standard input, then closes it.
SessionResult RunSession(const std::vector<std::string>& lines, const SessionOptions& options);
// The same with the exact bytes of the input.
SessionResult RunSessionBytes(const std::string& input, const SessionOptions& options);

// The lines of a text, without their line ends.
std::vector<std::string> TextLines(const std::string& text);

// The texts of a log file: each line's "X: (ticks) " prefix replaced by "X: ", so that lines can
// be compared whatever the clock said. Lines without the prefix (a diagram's rows) stay as they are.
std::vector<std::string> LogLines(const std::string& logText);
