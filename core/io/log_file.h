// CLogFile: the optional log of every line the engine reads and writes and of its reports. Each
// line is appended by opening, writing, flushing and closing the file, so it is on disk at once and
// the file may be moved or deleted while the engine runs. The reader thread and the main thread
// both log; the lock keeps their lines whole and in tick order.
#pragma once

#include <fstream>

#include "core/io/spin_lock.h"
#include "core/types.h"
#include "platform/cstring.h"

// Kinds of log line, written as the letters of "RIO".
constexpr i32 LogRead = 0;    // R: a line read from standard input by the reader thread
constexpr i32 LogTaken = 1;   // I: a line taken from the queue by the command loop
constexpr i32 LogOutput = 2;  // O: everything the engine writes and reports

class CLogFile {
public:
    // Stores the name; when it is not empty, creates the file if missing (never truncating it).
    void Open(const CString& name);
    // One log line: the kind letter, ": (", the tick count as a signed decimal, ") ", the text and
    // a line end. Does nothing, not even take the lock, while no log file is set.
    void Write(const CString& text, i32 kind);
    // Like Write with kind O, but no line end is added: pieces written one after another share a
    // physical line, each with its own prefix; text that brings its own line ends keeps them.
    void WriteOutputLine(const CString& text);
    // Appends the line and a line end to the file.
    void AppendLine(const CString& line);

    bool IsEnabled() const { return enabled != 0; }

private:
    void Append(const CString& text, bool addLineEnd);
    CString Prefixed(const CString& text, i32 kind) const;

    CString fileName;
    // Closed between lines. Its error state is never cleared: after a failed open, write or flush
    // no further line reaches the file for the rest of the run.
    std::ofstream stream;
    u8 enabled = 0;
    CSpinLock lock;
};

extern CLogFile LogFile;

// Set-up of the global log, the third of the program's global objects: the name comes from the
// setting log_file of the configuration store (default empty: no log), so InitConfigStore runs
// first.
void InitLogFile();

// Logs a copy of the text through the global log.
void LogText(const CString& text, i32 kind);
