// Stand-ins for the class library's text types: CString (a byte string) and CStringArray.
// Only the operations the engine uses exist; indices out of range are clamped rather than trusted.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/carray.h"

// A byte string held in a std::string. It converts implicitly from const char*, std::string,
// string_view and char, and implicitly to const char*, so it can be passed straight to C functions
// and to the text helpers.
class CString {
public:
    CString() = default;
    // A null pointer gives an empty string.
    CString(const char* text) : text_(text ? text : "") {}
    // Copies exactly length bytes, embedded nulls included. A length of zero or less gives an
    // empty string.
    CString(const char* text, int length) : text_(text, length > 0 ? length : 0) {}
    CString(std::string text) : text_(std::move(text)) {}
    CString(std::string_view text) : text_(text) {}
    // CString('-', 3) is "---". A count of zero or less gives an empty string. Being a
    // one-argument constructor, it also lets a lone char convert to CString.
    CString(char c, int count = 1) : text_(count > 0 ? count : 0, c) {}

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }

    // Unlike Left, Mid and Find, this index is used as given: it must lie in 0..GetLength()-1.
    char GetAt(int index) const { return text_[static_cast<std::size_t>(index)]; }
    char operator[](int index) const { return GetAt(index); }
    void SetAt(int index, char c) { text_[static_cast<std::size_t>(index)] = c; }

    // The pointer stays valid only until the text is next changed or the CString is destroyed.
    operator const char*() const { return text_.c_str(); }
    const char* GetString() const { return text_.c_str(); }
    const std::string& Str() const { return text_; }
    std::string_view View() const { return text_; }

    // The count is clamped: Left(-1) is empty and Left(99) is the whole text.
    CString Left(int count) const { return text_.substr(0, Clamp(count)); }
    CString Right(int count) const
    {
        const std::size_t n = Clamp(count);
        // Right(2) of "abcdef" is "ef". A count past the length is clamped to it, so the whole
        // text comes back.
        return text_.substr(text_.size() - n);
    }
    CString Mid(int first) const { return text_.substr(Clamp(first)); }
    CString Mid(int first, int count) const
    {
        const std::size_t start = Clamp(first);
        // The start is clamped and a count of zero or less gives an empty result. substr stops at
        // the end of the text, so Mid(4, 10) of "abcdef" is "ef".
        return text_.substr(start, count > 0 ? static_cast<std::size_t>(count) : 0);
    }

    // Index of the first match at or after `start`, or -1.
    int Find(char c, int start = 0) const { return ToIndex(text_.find(c, Clamp(start))); }
    int Find(const char* sub, int start = 0) const { return ToIndex(text_.find(sub, Clamp(start))); }
    // Searches from the end; gives -1 when the character does not occur.
    int ReverseFind(char c) const { return ToIndex(text_.rfind(c)); }

    CString& MakeLower();
    CString& MakeUpper();
    CString& TrimLeft();
    CString& TrimRight();
    // Trims the right side first, then the left; surrounding white space of any kind is removed.
    CString& Trim() { return TrimRight().TrimLeft(); }
    int Replace(const char* from, const char* to);
    int Replace(char from, char to);
    int Remove(char c);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    // Returns the sign of a byte-wise comparison. CompareNoCase ignores case.
    int Compare(const char* other) const { return text_.compare(other); }
    int CompareNoCase(const char* other) const;

    // The attribute lets the compiler check the arguments against the format. The format is
    // parameter 2 because the hidden this pointer counts as parameter 1.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CString& operator+=(const CString& other) { text_ += other.text_; return *this; }
    CString& operator+=(const char* other) { text_ += other ? other : ""; return *this; }
    CString& operator+=(char c) { text_ += c; return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.text_ + b.text_); }
    // A null const char* on either side is joined as empty text.
    friend CString operator+(const CString& a, const char* b) { return CString(a.text_ + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.text_); }
    friend CString operator+(const CString& a, char b) { return CString(a.text_ + b); }
    friend CString operator+(char a, const CString& b) { return CString(a + b.text_); }

    friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
    friend bool operator==(const CString& a, const char* b) { return a.text_ == (b ? b : ""); }
    // Orders by bytes, which is enough for CString to be a key in ordered containers.
    friend bool operator<(const CString& a, const CString& b) { return a.text_ < b.text_; }

private:
    // Maps any int into 0..length, with negatives going to 0 and values past the end going to the
    // length. Left, Mid, Find, Insert and Delete therefore never start outside the text.
    std::size_t Clamp(int index) const
    {
        if (index <= 0)
            return 0;
        return static_cast<std::size_t>(index) < text_.size() ? static_cast<std::size_t>(index) : text_.size();
    }
    // Turns npos into -1, the value Find and ReverseFind give for "not found".
    static int ToIndex(std::size_t pos) { return pos == std::string::npos ? -1 : static_cast<int>(pos); }
    void VFormat(const char* format, va_list args, bool append);

    std::string text_;
};

// A growable array of texts, indexed from 0.
using CStringArray = CArray<CString>;
