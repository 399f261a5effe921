#include "core/io/log_file.h"

#include "core/io/config_store.h"
#include "core/io/text_helpers.h"
#include "platform/system.h"

CLogFile LogFile;

void CLogFile::Open(const CString& name)
{
    fileName = name;
    stream.clear();
    enabled = fileName.IsEmpty() ? 0 : 1;
    if (!enabled)
        return;
    // The test open: a log that cannot be created leaves the stream failed for the whole run.
    stream.open(fileName.GetString(), std::ios::out | std::ios::app);
    stream.close();
}

CString CLogFile::Prefixed(const CString& text, i32 kind) const
{
    static const char KindLetters[] = "RIO";
    const char letter = kind >= LogRead && kind <= LogOutput ? KindLetters[kind] : 'O';
    // The tick count prints as a signed number, as the log has always shown it.
    const i32 ticks = static_cast<i32>(platform::GetTickCount());
    return CString(letter) + ": (" + IntToText(ticks) + ") " + text;
}

void CLogFile::Write(const CString& text, i32 kind)
{
    if (!enabled)
        return;
    // Held from the tick read to the close, so the ticks in the file never go down.
    CSpinLockGuard guard(lock);
    AppendLine(Prefixed(text, kind));
}

void CLogFile::WriteOutputLine(const CString& text)
{
    if (!enabled)
        return;
    CSpinLockGuard guard(lock);
    Append(Prefixed(text, LogOutput), false);
}

void CLogFile::AppendLine(const CString& line)
{
    Append(line, true);
}

void CLogFile::Append(const CString& text, bool addLineEnd)
{
    if (!enabled || stream.fail())
        return;
    stream.open(fileName.GetString(), std::ios::out | std::ios::app);
    if (stream.fail())
        return;
    stream.write(text.GetString(), text.GetLength());
    if (addLineEnd)
        stream.put('\n');
    stream.flush();
    stream.close();
}

void InitLogFile()
{
    LogFile.Open(ConfigStore.GetString("log_file", ""));
}

void LogText(const CString& text, i32 kind)
{
    LogFile.Write(text, kind);
}
