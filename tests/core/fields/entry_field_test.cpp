// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fields/entry_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/exact.h"

namespace velkor {
namespace {

// As the tests below use them: lower limit 0.01, upper limit 100, two decimals, arrow step 0.1,
// start value 13.95; kChosen runs from 0 to 999999.9 with one decimal.
const EntryField::Settings kBand{0.01, 100, 2, 0.1, 13.95};
const EntryField::Settings kChosen{0, 999999.9, 1, 0.1, 0};

// Showing is what rounds the value to the decimals, so tests of on-screen behaviour start from a
// shown field.
EntryField on_screen(const EntryField::Settings& s)
{
    EntryField f(s);
    f.Show();
    return f;
}

// Types characters at the end of the text, through the key filter, as a
// user whose caret stands at the end does.
void type(EntryField& f, std::string_view keys)
{
    for (char k : keys) {
        // FilterKey returns 0 for a refused key and may hand back another character, so the text
        // is built from its result, not from the key.
        char c = f.FilterKey(static_cast<unsigned char>(k));
        if (c) f.UserEdited(f.text() + c);
    }
}

struct WriteCase {
    double written;
    double read_back;
    const char* shown;
};

TEST(EntryFieldWrite, BandFieldOnScreen)
{
    // 14.4L - 0.01L narrowed to double ends at 14.39; 250 is limited to 100 and 0 to 0.01 before
    // two decimals are shown.
    const WriteCase rows[] = {
        {14.389, 14.39, "14.39"},
        {static_cast<double>(14.4L - 0.01L), 14.39, "14.39"},
        {250, 100, "100.00"},
        {0, 0.01, "0.01"},
    };
    for (const auto& r : rows) {
        EntryField f = on_screen(kBand);
        f.SetValue(r.written);
        EXPECT_BITEQ(f.Value(), r.read_back);
        EXPECT_EQ(f.text(), r.shown);
    }
}

TEST(EntryFieldWrite, ChosenValueFieldOnScreen)
{
    // The double decides: 0.25 is exact and goes to 0.2, the double 0.35 lies just below and goes
    // to 0.3, the double 0.05 just above and goes to 0.1; negatives and infinity are limited.
    const WriteCase rows[] = {
        {123.45, 123.5, "123.5"}, {0.25, 0.2, "0.2"}, {0.35, 0.3, "0.3"},        {0.05, 0.1, "0.1"},
        {0.04, 0, "0.0"},         {-12.3, 0, "0.0"},  {INFINITY, 999999.9, "999999.9"},
    };
    for (const auto& r : rows) {
        EntryField f = on_screen(kChosen);
        f.SetValue(7);  // start from a value other than the result
        f.SetValue(r.written);
        EXPECT_BITEQ(f.Value(), r.read_back);
        EXPECT_EQ(f.text(), r.shown);
    }
}

TEST(EntryFieldWrite, NaNIsIgnoredAndFiresNothing)
{
    EntryField f = on_screen(kBand);
    int events = 0;
    f.OnChange = [&](EntryField&) { ++events; };
    // A NaN leaves value, text and handler untouched.
    f.SetValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_BITEQ(f.Value(), 13.95);
    EXPECT_EQ(f.text(), "13.95");
    EXPECT_EQ(events, 0);
}

TEST(EntryFieldWrite, EqualValueIsANoOp)
{
    EntryField f = on_screen(kBand);
    int events = 0;
    f.OnChange = [&](EntryField&) { ++events; };
    // 13.95 equals the start value, so only the write of 14 counts as a change.
    f.SetValue(13.95);
    EXPECT_EQ(events, 0);
    f.SetValue(14);
    EXPECT_EQ(events, 1);
}

TEST(EntryFieldWrite, OffScreenLimitsButDoesNotRoundNorFire)
{
    EntryField f(kChosen);
    int events = 0;
    f.OnChange = [&](EntryField&) { ++events; };
    f.SetValue(123.45);
    EXPECT_BITEQ(f.Value(), 123.45);
    f.SetValue(-1);
    EXPECT_BITEQ(f.Value(), 0.0);
    f.SetValue(123.45);
    f.Show();  // first showing rounds, silently
    EXPECT_BITEQ(f.Value(), 123.5);
    EXPECT_EQ(f.text(), "123.5");
    EXPECT_EQ(events, 0);
}

TEST(EntryFieldTyping, KeyFilter)
{
    EntryField f = on_screen(kBand);
    EXPECT_EQ(f.FilterKey(U'7'), '7');
    EXPECT_EQ(f.FilterKey(U','), '.');
    EXPECT_EQ(f.FilterKey(U'.'), '.');
    EXPECT_EQ(f.FilterKey(U'-'), '-');
    EXPECT_EQ(f.FilterKey(U'e'), 0);
    EXPECT_EQ(f.FilterKey(U' '), 0);
    EntryField whole({0, 10, 0, 1, 0});
    EXPECT_EQ(whole.FilterKey(U'.'), 0);
}

TEST(EntryFieldTyping, LimitsAndCutsButNeverRounds)
{
    EntryField f = on_screen(kBand);
    f.UserEdited("");
    std::vector<std::string> texts;
    std::vector<double> reads;
    f.OnChange = [&](EntryField& e) {
        texts.push_back(e.text());
        reads.push_back(e.Value());
    };
    // Each accepted key fires OnChange with the text so far; the third key would make 200, above
    // 100, so the text becomes "100".
    type(f, "200");
    EXPECT_EQ(texts, (std::vector<std::string>{"2", "20", "100"}));
    EXPECT_EQ(reads, (std::vector<double>{2, 20, 100}));

    f.UserEdited("");
    // The third decimal is cut, not rounded: 13.957 reads 13.95, not 13.96.
    type(f, "13.957");
    EXPECT_EQ(f.text(), "13.95");
    EXPECT_BITEQ(f.Value(), 13.95);
}

TEST(EntryFieldTyping, CorrectionOfPastedText)
{
    // Partial input such as "-" or ".5" stays as typed; a comma in a number becomes a point; text
    // with no number or below the limit falls back to 0.01, above it to 100; extra decimals are
    // cut.
    struct Case {
        const char* pasted;
        const char* text;
    } const cases[] = {
        {",5", "0.5"}, {"1,25", "1.25"}, {".5", ".5"}, {"-", "-"}, {",", ","}, {"abc", "0.01"}, {"-3", "0.01"},
        {"123.456", "100"}, {"0.019", "0.01"},
    };
    for (const auto& c : cases) {
        EntryField f = on_screen(kBand);
        f.UserEdited(c.pasted);
        EXPECT_EQ(f.text(), c.text) << c.pasted;
    }
}

TEST(EntryFieldRead, EmptyTextReadsTheCommittedValue)
{
    EntryField f = on_screen(kBand);
    f.SetValue(14.4);
    // While the text is empty or only a sign, Value reads the last committed value.
    f.UserEdited("");
    EXPECT_BITEQ(f.Value(), 14.4);
    f.UserEdited("-");
    EXPECT_BITEQ(f.Value(), 14.4);
}

TEST(EntryFieldCommit, FocusOutShowsTheDecimalsAndKeepsTheValueOfAnEmptyText)
{
    EntryField f = on_screen(kBand);
    f.UserEdited("");
    type(f, "7.5");
    f.Commit();
    EXPECT_EQ(f.text(), "7.50");
    EXPECT_BITEQ(f.committed(), 7.5);
    // Committing an empty text restores the committed value's text instead of leaving it empty.
    f.UserEdited("");
    f.Commit();
    EXPECT_EQ(f.text(), "7.50");
}

TEST(EntryFieldStep, ArrowsCommitThenStepAndStopAtTheLimits)
{
    EntryField f = on_screen(kBand);
    f.SetValue(99.95);
    f.Step(+1);
    EXPECT_EQ(f.text(), "100.00");
    f.Step(+1);
    EXPECT_EQ(f.text(), "100.00");
    f.SetValue(0.05);
    f.Step(-1);
    EXPECT_EQ(f.text(), "0.01");

    f.UserEdited("");
    // 13.9 is committed first, so one step of 0.1 down lands on 13.80.
    type(f, "13.9");  // uncommitted text is committed before the step
    f.Step(-1);
    EXPECT_EQ(f.text(), "13.80");
}

TEST(EntryFieldEvents, AHandlerWritingAnotherFieldReceivesItsEventFirst)
{
    EntryField a = on_screen(kBand);
    EntryField b = on_screen(kBand);
    std::vector<std::string> log;
    b.OnChange = [&](EntryField& e) { log.push_back("b:" + e.text()); };
    // b's handler runs inside a's before SetValue returns, and b, on screen, shows 21 with two
    // decimals.
    a.OnChange = [&](EntryField& e) {
        log.push_back("a-before");
        b.SetValue(e.Value() + 1);
        log.push_back("a-after");
    };
    a.SetValue(20);
    EXPECT_EQ(log, (std::vector<std::string>{"a-before", "b:21.00", "a-after"}));
}

TEST(EntryFieldRange, MaxBelowMinBecomesMin)
{
    EntryField f({5, 10, 1, 1, 7});
    // A maximum below the minimum 5 is raised to 5, and the value 7 is pulled down to it.
    f.SetMaxValue(3);
    EXPECT_EQ(f.MaxValue(), 5);
    EXPECT_EQ(f.Value(), 5);
}

}  // namespace
}  // namespace velkor
