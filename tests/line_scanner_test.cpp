/*
 * Tests CLineScanner, a cursor over one string whose steps each take a matching piece from the
 * front, sometimes storing it, or report no match. The first test wraps every step in the common
 * Step shape. A table can then run any step on fresh text and check the answer, what was stored,
 * what is left, and that AtEnd agrees with an empty rest. In every failing case the tests expect
 * the text to be left whole. The second test chains steps with && to read a log line, so the first
 * mismatch stops the chain.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/line_scanner.h"

namespace {

using Step = std::function<bool(CLineScanner&, std::string& captured)>;

// Literal stores nothing, so for these cases captured stays empty, as the table expects.
Step Literal(const char* piece)
{
    return [piece](CLineScanner& s, std::string&) { return s.Literal(piece); };
}
const Step Digits = [](CLineScanner& s, std::string& captured) { return s.Digits(&captured); };
const Step SignedDigits = [](CLineScanner& s, std::string& captured) { return s.SignedDigits(&captured); };
// The scanner hands back a single char; it becomes a one-character string only on a match, so a
// miss leaves captured empty.
Step OneOf(const char* set)
{
    return [set](CLineScanner& s, std::string& captured) {
        char found = 0;
        const bool matched = s.OneOf(set, &found);
        if (matched)
            captured = std::string(1, found);
        return matched;
    };
}
Step RunWithout(const char* stops)
{
    return [stops](CLineScanner& s, std::string& captured) { return s.RunWithout(stops, &captured); };
}
// The table expects SkipSpace to succeed even when there is no space to skip.
const Step SkipSpace = [](CLineScanner& s, std::string&) { return s.SkipSpace(); };
const Step RestOfLine = [](CLineScanner& s, std::string& captured) { return s.RestOfLine(&captured); };

TEST(LineScanner, EachStepTakesItsPieceOrNothing)
{
    struct Case {
        const char* why;
        const char* text;
        Step step;
        bool matches;
        const char* captured;  // what the step stored, when it matched
        const char* rest;      // what is left after it
    };
    const Case cases[] = {
        {"a literal", "O: 12", Literal("O: "), true, "", "12"},
        {"a literal that differs", "I: 12", Literal("O: "), false, "", "I: 12"},
        {"a literal longer than the text", "O:", Literal("O: "), false, "", "O:"},
        {"digits up to the first other character", "123abc", Digits, true, "123", "abc"},
        {"digits to the end", "0", Digits, true, "0", ""},
        {"no digit", "abc", Digits, false, "", "abc"},
        {"digits take no sign", "-42", Digits, false, "", "-42"},
        {"signed digits with their minus", "-42)", SignedDigits, true, "-42", ")"},
        {"signed digits without a minus", "42)", SignedDigits, true, "42", ")"},
        {"a minus without digits", "-x", SignedDigits, false, "", "-x"},
        {"a plus is no sign", "+4", SignedDigits, false, "", "+4"},
        {"one of the set", "Rx", OneOf("RIO"), true, "R", "x"},
        {"one outside the set", "Xx", OneOf("RIO"), false, "", "Xx"},
        {"one of the set at the end", "", OneOf("RIO"), false, "", ""},
        {"a run up to the first stop", "Nf3) x", RunWithout(" )"), true, "Nf3", ") x"},
        {"a run to the end", "core/io/log_file.h", RunWithout("\""), true, "core/io/log_file.h", ""},
        {"a run of no character", ") x", RunWithout(" )"), false, "", ") x"},
        {"white space of every kind", " \t\r#", SkipSpace, true, "", "#"},
        {"no white space", "#", SkipSpace, true, "", "#"},
        {"the rest of a line", "e2e4 e7e5", RestOfLine, true, "e2e4 e7e5", ""},
        {"an empty rest", "", RestOfLine, true, "", ""},
        {"a carriage return is a line end", "e2e4\r", RestOfLine, false, "", "e2e4\r"},
        {"a new line is a line end", "e2e4\ne7e5", RestOfLine, false, "", "e2e4\ne7e5"},
    };
    // A fresh scanner and an empty string for each case, so no case sees another's position or
    // capture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CLineScanner s(c.text);
        std::string captured;
        EXPECT_EQ(c.step(s, captured), c.matches);
        EXPECT_EQ(captured, c.captured);
        EXPECT_EQ(s.Rest(), c.rest);
        // For example, Digits on "0" leaves "" and AtEnd must then be true, while a miss on "abc"
        // leaves the text and AtEnd false.
        EXPECT_EQ(s.AtEnd(), std::string(c.rest).empty());
    }
}

TEST(LineScanner, ChainedStepsReadALogLine)
{
    // The form of a thinking line in the log: a mismatch anywhere fails the whole line.
    const auto read = [](const std::string& line, std::string& score, std::string& variation) {
        CLineScanner s(line);
        // Steps called without an argument only move past their piece. On "O: 7 -35 (-65, -5): Nf3
        // Nc6", score gets "-35", and variation gets " Nf3 Nc6" with its leading space, because
        // the literal ends at the colon.
        return s.Literal("O: ") && s.Digits() && s.Literal(" ") && s.SignedDigits(&score) && s.Literal(" (") &&
               s.SignedDigits() && s.Literal(", ") && s.SignedDigits() && s.Literal("):") && s.RestOfLine(&variation);
    };
    std::string score, variation;
    EXPECT_TRUE(read("O: 7 -35 (-65, -5): Nf3 Nc6", score, variation));
    EXPECT_EQ(score, "-35");
    EXPECT_EQ(variation, " Nf3 Nc6");
    // Each wrong line breaks one piece: a missing space after the comma, a missing colon, R for O,
    // a non-digit count, and a carriage return that RestOfLine refuses.
    for (const char* wrong : {"O: 7 -35 (-65,-5): Nf3", "O: 7 -35 (-65, -5) Nf3", "R: 7 -35 (-65, -5): Nf3",
                              "O: x -35 (-65, -5): Nf3", "O: 7 -35 (-65, -5): Nf3\r"})
        EXPECT_FALSE(read(wrong, score, variation)) << wrong;
}

}  // namespace
