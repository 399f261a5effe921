#include "core/io/text_helpers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "platform/system.h"

void WriteText(std::FILE* file, const CString& text)
{
    std::fwrite(text.GetString(), 1, static_cast<std::size_t>(text.GetLength()), file);
}

bool FileExists(const CString& fileName)
{
    // A directory opens for reading on some systems but holds no lines.
    std::error_code error;
    if (std::filesystem::is_directory(fileName.GetString(), error))
        return false;
    std::ifstream file(fileName.GetString(), std::ios::binary);
    return file.is_open();
}

CTextLinesRead ReadTextLines(const CString& fileName, CStringArray& lines)
{
    // Binary, so that the bytes arrive as they are on every system; the CR of a CRLF line end is
    // removed here, which makes both kinds of file read the same. The stream's own read turns a
    // failing system read (a directory, an I/O error) into its bad state rather than an exception.
    CTextLinesRead result;
    std::ifstream file(fileName.GetString(), std::ios::binary);
    if (!file.is_open())
        return result;
    // Kept apart until the end: a file that fails half way gives no lines at all.
    CStringArray read;
    std::string line;
    i32 lineNumber = 1;
    // False once a line is too long: the reading ends there.
    auto takeLine = [&]() {
        if (static_cast<long long>(line.size()) > MaxTextLineLength) {
            result.longLine = lineNumber;
            return false;
        }
        if (!line.empty())
            read.Add(CString(line));
        line.clear();
        ++lineNumber;
        return true;
    };
    std::vector<char> block(1 << 16);
    bool ended = false;
    while (!ended && file) {
        file.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::size_t got = static_cast<std::size_t>(file.gcount());
        for (std::size_t i = 0; i < got && !ended; ++i) {
            if (block[i] == '\n') {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                ended = !takeLine();
                continue;
            }
            line.push_back(block[i]);
            // Too long even if a CR ends it: the reading ends without taking in the rest.
            if (static_cast<long long>(line.size()) > MaxTextLineLength + 1) {
                result.longLine = lineNumber;
                ended = true;
            }
        }
    }
    if (file.bad())
        return CTextLinesRead();
    // A last line without a line feed counts, a CR at its end included.
    if (!ended)
        takeLine();
    lines.Append(read);
    result.readable = true;
    return result;
}

CString LongLineText(const CString& fileName, i32 lineNumber)
{
    return "Line " + IntToText(lineNumber) + " of " + fileName + " is longer than " + IntToText(MaxTextLineLength) +
           " characters";
}

void SplitAtChar(CString text, CString& left, CString& right, char separator)
{
    const int at = text.Find(separator);
    if (at < 0) {
        left.Empty();
        right = text;
        return;
    }
    left = text.Left(at);
    right = text.Mid(at + 1);
}

void SplitAtText(CString text, CString& left, CString& right, CString separator)
{
    const int at = text.Find(separator.GetString());
    if (at < 0) {
        left.Empty();
        right = text;
        return;
    }
    left = text.Left(at);
    right = text.Mid(at + separator.GetLength());
}

void SplitWords(CString text, CStringArray& words)
{
    CString word;
    while (!text.IsEmpty() && text.Find(' ') >= 0) {
        SplitAtChar(text, word, text, ' ');
        words.Add(word);
    }
    words.Add(text);
}

CString GetEnvironmentText(const CString& name)
{
    return CString(platform::GetEnvironmentText(name.GetString()));
}

CString TempDirectory()
{
    // TEMP is the Windows name and mostly unset here; without a fallback the temporary files would
    // fall into the working directory, over the user's own files of the same names.
    CString directory = GetEnvironmentText("TEMP");
    if (directory.IsEmpty())
        directory = GetEnvironmentText("TMPDIR");
    if (directory.IsEmpty())
        directory = "/tmp";
    if (directory[directory.GetLength() - 1] == '/')
        return directory;
    return directory + "/";
}

CString TodayPgnDate()
{
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    char text[32] = "????.??.??";
    if (local)
        std::strftime(text, sizeof text, "%Y.%m.%d", local);
    return CString(text);
}

CString IntToText(i32 value)
{
    return CString(std::to_string(value));
}

i32 TextToInt(const CString& text)
{
    int at = 0;
    const int length = text.GetLength();
    while (at < length && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < length && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Counted in 64 bits and held at the edge, so a number of any length cannot overflow.
    constexpr i64 limit = static_cast<i64>(std::numeric_limits<i32>::max()) + 1;
    i64 value = 0;
    for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > limit)
            value = limit;
    }
    if (negative)
        return static_cast<i32>(-value);
    return static_cast<i32>(value < limit ? value : limit - 1);
}

i32 TextToMilliseconds(const CString& text)
{
    return std::max(TextToInt(text), 0);
}

CString Int64ToText(u64 value)
{
    return CString(std::to_string(value));
}

CString FormatNumber10(double value)
{
    const int length = std::snprintf(nullptr, 0, "%10.2f", value);
    if (length > 10)
        return CString('*', 10);
    char text[16];
    std::snprintf(text, sizeof text, "%10.2f", value);
    return CString(text);
}

CString SignPrefix(i32 value)
{
    return value > 0 ? CString("+") : CString();
}

CString TrimLeadingBlanks(const CString& text)
{
    int first = 0;
    while (first < text.GetLength() && text[first] == ' ')
        ++first;
    return text.Mid(first);
}
