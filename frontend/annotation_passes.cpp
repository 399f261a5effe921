#include "frontend/annotation_passes.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

using Traits = std::char_traits<char>;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

void TrimTrailingSpace(std::string& line)
{
    while (!line.empty() && IsWhiteSpace(line.back()))
        line.pop_back();
}

// The line, trimmed, with a line end; nothing when it is empty. The line is emptied.
void WriteLine(std::string& line, std::ostream& out)
{
    TrimTrailingSpace(line);
    if (!line.empty())
        out << line << '\n';
    line.clear();
}

// Every character is taken with the stream's get: a failing system read (a directory, an I/O error)
// then ends the input and leaves the stream bad, where the buffer's own calls would throw.
void Pass1(std::istream& in, std::ostream& out)
{
    for (int c = in.get(); c != Traits::eof(); c = in.get()) {
        out.put(static_cast<char>(c));
        if (c == '.')
            out.put(' ');
    }
}

// What pass 2 reads at a time: the nesting of tag pairs, comments and variations and the line of
// movetext being built.
class CMovetextFilter {
public:
    CMovetextFilter(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

    void Run()
    {
        for (int c = in_.get(); c != Traits::eof(); c = in_.get()) {
            // 1. A numeric annotation glyph, "$" and its digits, possibly several in a row; the
            //    character after them is read as any other.
            while (c == '$') {
                do
                    c = in_.get();
                while (IsDigit(c));
            }
            if (c == Traits::eof())
                break;
            Take(static_cast<char>(c));
            // 4. A long line is written at a blank, so that no token is split.
            if (static_cast<int>(line_.size()) >= PassLineLength && line_.back() == ' ') {
                out_ << line_ << '\n';
                line_.clear();
            }
        }
        // 5. The rest.
        WriteLine(line_, out_);
    }

private:
    void Take(char c)
    {
        // 2a. Inside a quoted tag value only its end counts; a backslash escapes the next character.
        if (inQuote_) {
            if (c == '\\')
                in_.get();
            else if (c == '"')
                inQuote_ = false;
            return;
        }
        // 2b. A comment ends at its brace whatever else it says.
        if (braces_ > 0) {
            if (c == '{')
                ++braces_;
            else if (c == '}')
                --braces_;
            return;
        }
        // 2c. The brackets of variations, tag pairs and comments; a quote opens a tag value.
        switch (c) {
        case '(': ++parentheses_; return;
        case ')': parentheses_ -= parentheses_ > 0 ? 1 : 0; return;
        case '[': ++brackets_; return;
        case ']': brackets_ -= brackets_ > 0 ? 1 : 0; return;
        case '{': ++braces_; return;
        case '}': return;
        case '"':
            if (brackets_ > 0) {
                inQuote_ = true;
                return;
            }
            break;
        default: break;
        }
        // 3. Only the main line's movetext is kept.
        if (parentheses_ > 0 || brackets_ > 0)
            return;
        if (c == '\n' || c == ' ') {
            TrimTrailingSpace(line_);
            if (!line_.empty())
                line_ += ' ';
        } else if (c != '\r' && c != '+' && c != '*' && c != '#') {
            line_ += c;
        }
    }

    std::istream& in_;
    std::ostream& out_;
    std::string line_;
    int parentheses_ = 0;
    int brackets_ = 0;
    int braces_ = 0;
    bool inQuote_ = false;
};

void Pass2(std::istream& in, std::ostream& out)
{
    CMovetextFilter(in, out).Run();
}

void Pass3(std::istream& in, std::ostream& out)
{
    std::string line;
    CString token;
    CString next;
    ReadToken(next, in);
    while (!next.IsEmpty()) {
        token = next;
        ReadToken(next, in);
        if (token == "1.") {
            // A game begins, unless dots follow: "1..." (split into "1. . ." by pass 1) or
            // "1. ..." is Black's first move after a comment, in the same game.
            if (next.IsEmpty() || next[0] != '.')
                WriteLine(line, out);
        } else if (IsLetter(token[0])) {
            line += token.Str();
            line += ' ';
        }
    }
    WriteLine(line, out);
}

// The pass on files: the output first, so that it is emptied even when the input is missing.
PassOutcome RunOnFiles(void (*pass)(std::istream&, std::ostream&), const CString& inFile, const CString& outFile)
{
    std::ofstream out(outFile.GetString(), std::ios::binary | std::ios::trunc);
    std::ifstream in(inFile.GetString(), std::ios::binary);
    if (!in.is_open())
        return PassOutcome::CannotRead;
    if (!out.is_open())
        return PassOutcome::CannotWrite;
    pass(in, out);
    if (in.bad())
        return PassOutcome::CannotRead;
    out.close();
    return out.fail() ? PassOutcome::CannotWrite : PassOutcome::Done;
}

CString RunOnText(void (*pass)(std::istream&, std::ostream&), const CString& text)
{
    std::istringstream in(text.Str(), std::ios::binary);
    std::ostringstream out(std::ios::binary);
    pass(in, out);
    return CString(out.str());
}

}  // namespace

PassOutcome AnnotatePass1(const CString& inFile, const CString& outFile)
{
    return RunOnFiles(&Pass1, inFile, outFile);
}

PassOutcome AnnotatePass2(const CString& inFile, const CString& outFile)
{
    return RunOnFiles(&Pass2, inFile, outFile);
}

PassOutcome AnnotatePass3(const CString& inFile, const CString& outFile)
{
    return RunOnFiles(&Pass3, inFile, outFile);
}

CString AnnotatePass1Text(const CString& text)
{
    return RunOnText(&Pass1, text);
}

CString AnnotatePass2Text(const CString& text)
{
    return RunOnText(&Pass2, text);
}

CString AnnotatePass3Text(const CString& text)
{
    return RunOnText(&Pass3, text);
}

CString& ReadToken(CString& token, std::istream& input)
{
    std::string text;
    for (int c = input.get(); c != Traits::eof() && c != ' '; c = input.get()) {
        if (c != '\n' && c != '\r')
            text += static_cast<char>(c);
    }
    token = CString(std::move(text));
    return token;
}
