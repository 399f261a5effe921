/*
 * Carries the out-of-line operations of CString: case changes, trimming, replacing, removing,
 * inserting and deleting text, case-blind comparison and printf-style formatting. Each works in
 * place on the held std::string. Those that return CString& can be chained, as Trim does; the
 * others return a count or the new length. Format and AppendFormat both go through VFormat, which
 * measures the output before it writes it.
 */
#include "platform/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <strings.h>

CString& CString::MakeLower()
{
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values,
    // which is undefined.
    for (char& c : text_)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeUpper()
{
    for (char& c : text_)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::TrimLeft()
{
    std::size_t first = 0;
    while (first < text_.size() && std::isspace(static_cast<unsigned char>(text_[first])))
        ++first;
    text_.erase(0, first);
    return *this;
}

CString& CString::TrimRight()
{
    std::size_t end = text_.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text_[end - 1])))
        --end;
    text_.erase(end);
    return *this;
}

int CString::Replace(const char* from, const char* to)
{
    const std::string needle(from ? from : "");
    const std::string replacement(to ? to : "");
    // An empty pattern would match at every position and never move on, so nothing is replaced and
    // 0 is returned.
    if (needle.empty())
        return 0;
    int count = 0;
    std::size_t pos = 0;
    while ((pos = text_.find(needle, pos)) != std::string::npos) {
        text_.replace(pos, needle.size(), replacement);
        // The search resumes behind the inserted text, so a replacement that holds the pattern is
        // not replaced again: replacing "a" by "aa" in "aa" gives "aaaa" and returns 2.
        pos += replacement.size();
        ++count;
    }
    return count;
}

int CString::Replace(char from, char to)
{
    int count = 0;
    for (char& c : text_) {
        if (c == from) {
            c = to;
            ++count;
        }
    }
    return count;
}

int CString::Remove(char c)
{
    const auto before = text_.size();
    text_.erase(std::remove(text_.begin(), text_.end(), c), text_.end());
    // The count is the drop in length: removing '-' from "a-b-c" leaves "abc" and returns 2.
    return static_cast<int>(before - text_.size());
}

int CString::Insert(int index, const char* text)
{
    // The index is clamped into 0..length, so -3 inserts at the front and 99 appends at the end.
    text_.insert(Clamp(index), text ? text : "");
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // erase stops at the end of the text: Delete(3, 10) on "abcdef" leaves "abc". A count of zero
    // or less deletes nothing.
    if (count > 0)
        text_.erase(Clamp(index), static_cast<std::size_t>(count));
    return GetLength();
}

int CString::CompareNoCase(const char* other) const
{
    // A null pointer is compared as an empty string.
    return strcasecmp(text_.c_str(), other ? other : "");
}

void CString::VFormat(const char* format, va_list args, bool append)
{
    va_list copy;
    // The first vsnprintf may use up the va_list, so the measuring pass works on a copy and the
    // writing pass on the original.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // The length excludes the terminator. The size passed to the second call is one more, so the
    // terminator falls on the string's own trailing null. A negative length, meaning a format
    // error, leaves an empty result.
    std::string result(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(result.data(), result.size() + 1, format, args);
    if (append)
        text_ += result;
    else
        text_ = std::move(result);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VFormat(format, args, false);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VFormat(format, args, true);
    va_end(args);
}
