// Takes a line of text apart from the left, one expected piece after another, for tests that check
// a line's form or read numbers out of it. Each step either consumes its piece and returns true, or
// returns false and consumes nothing, so steps chain with && and single steps are alternatives
// with ||; a chain that fails part way keeps what its earlier steps consumed.
#pragma once

#include <string>
#include <string_view>

class CLineScanner {
public:
    explicit CLineScanner(std::string_view text) : text_(text) {}

    // Exactly this text.
    bool Literal(std::string_view piece);
    // One or more decimal digits, stored in `digits` when given.
    bool Digits(std::string* digits = nullptr);
    // Digits after an optional minus sign, stored with the sign in `number` when given.
    bool SignedDigits(std::string* number = nullptr);
    // One character of `set`, stored in `found` when given.
    bool OneOf(std::string_view set, char* found = nullptr);
    // One or more characters, none of them in `stops` (they end the run), stored in `run` when given.
    bool RunWithout(std::string_view stops, std::string* run = nullptr);
    // Any white space, none at all included; never fails.
    bool SkipSpace();
    // All the rest, stored in `rest` when given; fails, as "." of a regular expression would, when
    // a line end (a carriage return or a new line) is left in it.
    bool RestOfLine(std::string* rest = nullptr);

    bool AtEnd() const { return at_ == text_.size(); }
    // What has not been consumed yet.
    std::string_view Rest() const { return text_.substr(at_); }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};
