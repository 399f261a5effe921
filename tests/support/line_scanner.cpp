/*
 * Reads a line piece by piece from the cursor at_. Each matcher either advances past what it
 * matched and returns true, or leaves the cursor unmoved and returns false, so alternatives can be
 * tried in turn. Captured text is written only when an out-pointer is given.
 */
#include "tests/support/line_scanner.h"

#include <cctype>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool CLineScanner::Literal(std::string_view piece)
{
    if (Rest().substr(0, piece.size()) != piece)
        return false;
    at_ += piece.size();
    return true;
}

bool CLineScanner::Digits(std::string* digits)
{
    std::size_t end = at_;
    while (end < text_.size() && IsDigit(text_[end]))
        ++end;
    if (end == at_)
        return false;
    if (digits)
        digits->assign(text_.substr(at_, end - at_));
    at_ = end;
    return true;
}

bool CLineScanner::SignedDigits(std::string* number)
{
    const std::size_t start = at_;
    const bool minus = Literal("-");
    std::string digits;
    if (!Digits(&digits)) {
        // The minus sign may already have been consumed, so the cursor is rewound: "-x" leaves it
        // on the '-'.
        at_ = start;
        return false;
    }
    if (number)
        *number = (minus ? "-" : "") + digits;
    return true;
}

bool CLineScanner::OneOf(std::string_view set, char* found)
{
    if (AtEnd() || set.find(text_[at_]) == std::string_view::npos)
        return false;
    if (found)
        *found = text_[at_];
    ++at_;
    return true;
}

bool CLineScanner::RunWithout(std::string_view stops, std::string* run)
{
    std::size_t end = at_;
    while (end < text_.size() && stops.find(text_[end]) == std::string_view::npos)
        ++end;
    if (end == at_)
        return false;
    if (run)
        run->assign(text_.substr(at_, end - at_));
    at_ = end;
    return true;
}

bool CLineScanner::SkipSpace()
{
    while (!AtEnd() && std::isspace(static_cast<unsigned char>(text_[at_])))
        ++at_;
    // It always succeeds, so it can sit between other matchers in a chain of conditions.
    return true;
}

bool CLineScanner::RestOfLine(std::string* rest)
{
    // The call is refused while a carriage return or line feed remains ahead; on success the
    // cursor moves to the end of the text.
    if (Rest().find_first_of("\r\n") != std::string_view::npos)
        return false;
    if (rest)
        rest->assign(Rest());
    at_ = text_.size();
    return true;
}
