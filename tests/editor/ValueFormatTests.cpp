/*
 * Checks the text the editor shows for frequencies, gains and note names, one table per formatter,
 * each row printed by its name. The rows fix where units and decimal counts change and how
 * rounding meets those boundaries. They also fix that a gain always shows its sign and how a
 * frequency reads as its nearest note plus cents.
 */
#include "editor/ValueFormat.h"
#include "support/NamedCases.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct FormatCase
{
    const char* name;
    float value;
    const char* expected;
};

void PrintTo (const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatHz : public ::testing::TestWithParam<FormatCase> {};

TEST_P (FormatHz, ShowsHertzOrKilohertz)
{
    EXPECT_EQ (KelvarisLum::ValueFormat::formatHz (GetParam().value), juce::String (GetParam().expected));
}

// The unit is chosen before rounding: 999.6 stays in hertz and prints 1000 Hz, while 9999 Hz is
// 9.999 kHz, keeps two decimals and prints 10.00 kHz.
INSTANTIATE_TEST_SUITE_P (Table, FormatHz, ::testing::Values (
    FormatCase { "whole_hertz", 440.0f, "440 Hz" },
    FormatCase { "half_rounds_away_from_zero", 18.5f, "19 Hz" },
    FormatCase { "just_below_rounds_down", 999.4f, "999 Hz" },
    FormatCase { "just_below_rounds_up_to_1000", 999.6f, "1000 Hz" },
    FormatCase { "one_kilohertz", 1000.0f, "1.00 kHz" },
    FormatCase { "two_decimals_below_ten", 1234.5f, "1.23 kHz" },
    FormatCase { "rounds_up_to_ten_with_two_decimals", 9999.0f, "10.00 kHz" },
    FormatCase { "one_decimal_from_ten", 10000.0f, "10.0 kHz" },
    FormatCase { "one_decimal", 12345.0f, "12.3 kHz" },
    FormatCase { "top_of_axis", 20000.0f, "20.0 kHz" },
    FormatCase { "grid_label", 50.0f, "50 Hz" }),
    KelvarisLumTesting::NamedCase());

class FormatDb : public ::testing::TestWithParam<FormatCase> {};

TEST_P (FormatDb, ShowsSignedOneDecimal)
{
    EXPECT_EQ (KelvarisLum::ValueFormat::formatDb (GetParam().value), juce::String (GetParam().expected));
}

// The sign is always printed, and -0.04 keeps its minus after rounding to -0.0.
INSTANTIATE_TEST_SUITE_P (Table, FormatDb, ::testing::Values (
    FormatCase { "zero_is_positive", 0.0f, "+0.0 dB" },
    FormatCase { "positive", 6.0f, "+6.0 dB" },
    FormatCase { "negative", -12.5f, "-12.5 dB" },
    FormatCase { "large", 48.0f, "+48.0 dB" },
    FormatCase { "small_negative_keeps_minus", -0.04f, "-0.0 dB" },
    FormatCase { "small_positive", 0.04f, "+0.0 dB" },
    FormatCase { "grid_bottom", -24.0f, "-24.0 dB" }),
    KelvarisLumTesting::NamedCase());

class FormatNoteLabel : public ::testing::TestWithParam<FormatCase> {};

TEST_P (FormatNoteLabel, ShowsNearestNoteAndCents)
{
    EXPECT_EQ (KelvarisLum::ValueFormat::formatNoteLabel (GetParam().value), juce::String (GetParam().expected));
}

// Cents are 1200 * log2 of the ratio to the nearest note with A4 = 440 Hz: 450 Hz gives ≈ +38.9,
// 430 Hz ≈ -39.8; 0 Hz is taken as 1 Hz, MIDI ≈ -36.38, so note -36, named C-4, at -37.6 cents.
INSTANTIATE_TEST_SUITE_P (Table, FormatNoteLabel, ::testing::Values (
    FormatCase { "a4_on_note", 440.0f, "A4 on note" },
    FormatCase { "c4_on_note", 261.6256f, "C4 on note" },
    FormatCase { "sharp", 450.0f, "A4 +38.9 ct" },
    FormatCase { "flat", 430.0f, "A4 -39.8 ct" },
    FormatCase { "b5", 1000.0f, "B5 +21.3 ct" },
    FormatCase { "lowest_node", 18.0f, "D0 -33.7 ct" },
    FormatCase { "sharp_name", 466.1638f, "A#4 on note" },
    FormatCase { "below_one_hz_counts_as_one", 0.0f, "C-4 -37.6 ct" }),
    KelvarisLumTesting::NamedCase());

TEST (FormatNoteLabel, NanGivesTheTextOfOneHertz)
{
    // NaN must follow the same path as input below 1 Hz and yield the 1 Hz label.
    EXPECT_EQ (KelvarisLum::ValueFormat::formatNoteLabel (std::nanf ("")), KelvarisLum::ValueFormat::formatNoteLabel (1.0f));
}
} // namespace
