/*
 * Pins down the spectrum editor's pure helpers with table-driven gtest cases. The frequency axis
 * is logarithmic from 20 Hz to 20 kHz and the gain axis linear from +24 dB at the top to -24 dB at
 * the bottom, and both are checked in both directions, including clamping of out-of-range input,
 * NaN and zero extents. Further tables cover the trace level scale, the padded graph rectangle and
 * which notes a root, scale and filter allow. They also cover snapping a frequency to a harmonic
 * of the lowest node or to the nearest allowed MIDI note.
 */
#include "editor/SpectrumMapping.h"
#include "support/NamedCases.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Spectrum = KelvarisLum::Spectrum;

namespace
{
// One row shared by the four axis tables: input is a frequency, gain or pixel offset depending on
// the suite, extent is the graph width or height in pixels, and expected is the result.
struct MappingCase
{
    const char* name;
    float input;
    float extent;
    float expected;
};

// gtest calls this overload to print a parameter, so a failing row shows its name instead of raw
// bytes.
void PrintTo (const MappingCase& c, std::ostream* os) { *os << c.name; }

// Three decades span 20 Hz to 20 kHz, and this frequency lies one and a half decades above 20 Hz,
// so on a 1000 pixel axis it maps to x = 500 and back.
constexpr float geometricMiddleHz = 632.455532f; // sqrt (20 * 20000): the middle of the axis

class FrequencyToX : public ::testing::TestWithParam<MappingCase> {};

TEST_P (FrequencyToX, PlacesFrequencyOnLogAxis)
{
    const auto& c = GetParam();
    // Absolute tolerance of a thousandth of a pixel; the NaN row expects 0, so frequencyToX must
    // turn NaN into the left edge rather than pass it on.
    EXPECT_NEAR (Spectrum::frequencyToX (c.input, c.extent), c.expected, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Table, FrequencyToX, ::testing::Values (
    MappingCase { "lowest_at_left", 20.0f, 1000.0f, 0.0f },
    MappingCase { "highest_at_right", 20000.0f, 1000.0f, 1000.0f },
    MappingCase { "geometric_middle", geometricMiddleHz, 1000.0f, 500.0f },
    MappingCase { "one_decade_is_a_third", 200.0f, 1000.0f, 333.3333f },
    MappingCase { "below_range_held_at_left", 5.0f, 1000.0f, 0.0f },
    MappingCase { "above_range_held_at_right", 40000.0f, 1000.0f, 1000.0f },
    MappingCase { "nan_held_at_left", std::nanf (""), 1000.0f, 0.0f },
    MappingCase { "zero_width", 1000.0f, 0.0f, 0.0f }),
    KelvarisLumTesting::NamedCase());

class XToFrequency : public ::testing::TestWithParam<MappingCase> {};

TEST_P (XToFrequency, ReadsFrequencyFromOffset)
{
    const auto& c = GetParam();
    // Relative tolerance: at 20000 Hz it allows 0.2 Hz, at 20 Hz only 0.0002 Hz.
    EXPECT_NEAR (Spectrum::xToFrequency (c.input, c.extent), c.expected, c.expected * 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Table, XToFrequency, ::testing::Values (
    MappingCase { "left_edge", 0.0f, 1000.0f, 20.0f },
    MappingCase { "right_edge", 1000.0f, 1000.0f, 20000.0f },
    MappingCase { "middle", 500.0f, 1000.0f, geometricMiddleHz },
    MappingCase { "left_of_graph", -40.0f, 1000.0f, 20.0f },
    MappingCase { "right_of_graph", 1400.0f, 1000.0f, 20000.0f },
    MappingCase { "zero_width_counts_as_one_pixel", 0.5f, 0.0f, geometricMiddleHz }),
    KelvarisLumTesting::NamedCase());

class GainToY : public ::testing::TestWithParam<MappingCase> {};

TEST_P (GainToY, PlacesGainOnLinearAxis)
{
    const auto& c = GetParam();
    // EXPECT_FLOAT_EQ allows four units in the last place, so the linear mapping must be nearly
    // exact.
    EXPECT_FLOAT_EQ (Spectrum::gainToY (c.input, c.extent), c.expected);
}

// Worked row: +12 dB is 12 of the 48 dB span below the top, so y = 12 / 48 * 480 = 120; gains
// beyond ±24 dB clamp to the edges.
INSTANTIATE_TEST_SUITE_P (Table, GainToY, ::testing::Values (
    MappingCase { "top_is_plus_24", 24.0f, 480.0f, 0.0f },
    MappingCase { "bottom_is_minus_24", -24.0f, 480.0f, 480.0f },
    MappingCase { "zero_in_middle", 0.0f, 480.0f, 240.0f },
    MappingCase { "plus_12_at_quarter", 12.0f, 480.0f, 120.0f },
    MappingCase { "above_range_held_at_top", 30.0f, 480.0f, 0.0f },
    MappingCase { "below_range_held_at_bottom", -60.0f, 480.0f, 480.0f }),
    KelvarisLumTesting::NamedCase());

class YToGain : public ::testing::TestWithParam<MappingCase> {};

TEST_P (YToGain, ReadsGainFromOffset)
{
    const auto& c = GetParam();
    EXPECT_FLOAT_EQ (Spectrum::yToGain (c.input, c.extent), c.expected);
}

// A zero height is taken as one pixel, so y = 0.25 reads as 24 - 0.25 * 48 = 12 dB; offsets
// outside the graph clamp to ±24 dB.
INSTANTIATE_TEST_SUITE_P (Table, YToGain, ::testing::Values (
    MappingCase { "top_edge", 0.0f, 480.0f, 24.0f },
    MappingCase { "bottom_edge", 480.0f, 480.0f, -24.0f },
    MappingCase { "middle", 240.0f, 480.0f, 0.0f },
    MappingCase { "above_graph", -15.0f, 480.0f, 24.0f },
    MappingCase { "below_graph", 700.0f, 480.0f, -24.0f },
    MappingCase { "zero_height_counts_as_one_pixel", 0.25f, 0.0f, 12.0f }),
    KelvarisLumTesting::NamedCase());

// Mapping out and back must return the input: frequencies within 0.01 percent on an odd 986 pixel
// width, gains within 1e-4 dB on 500 pixels.
TEST (SpectrumMapping, FrequencyAndOffsetRoundTrip)
{
    for (const auto hz : { 20.0f, 31.5f, 440.0f, 1000.0f, 7777.0f, 20000.0f })
        EXPECT_NEAR (Spectrum::xToFrequency (Spectrum::frequencyToX (hz, 986.0f), 986.0f), hz, hz * 1.0e-4f) << hz;

    for (const auto db : { -24.0f, -7.5f, 0.0f, 3.25f, 24.0f })
        EXPECT_NEAR (Spectrum::yToGain (Spectrum::gainToY (db, 500.0f), 500.0f), db, 1.0e-4f) << db;
}

TEST (SpectrumMapping, TraceLevelsSpanMinus72ToPlus6)
{
    // The span is 78 dB, so -33 dB sits 39 dB above -72 and gives 0.5; levels outside the span
    // clamp to 0 or 1.
    EXPECT_FLOAT_EQ (Spectrum::traceLevelProportion (-72.0f), 0.0f);
    EXPECT_FLOAT_EQ (Spectrum::traceLevelProportion (6.0f), 1.0f);
    EXPECT_FLOAT_EQ (Spectrum::traceLevelProportion (-33.0f), 0.5f);
    EXPECT_FLOAT_EQ (Spectrum::traceLevelProportion (20.0f), 1.0f);
    EXPECT_FLOAT_EQ (Spectrum::traceLevelProportion (-100.0f), 0.0f);
}

TEST (SpectrumMapping, GraphIsInsetByPaddingAndNeverNegative)
{
    // 1028 - 2 * 14 = 1000 wide and 524 - 2 * 12 = 500 high, with the origin at the padding; when
    // padding exceeds the size, width and height become zero instead of negative.
    EXPECT_EQ (Spectrum::graphRectangle (1028.0f, 524.0f, 14.0f, 12.0f), juce::Rectangle<float> (14.0f, 12.0f, 1000.0f, 500.0f));
    EXPECT_EQ (Spectrum::graphRectangle (20.0f, 10.0f, 14.0f, 12.0f), juce::Rectangle<float> (14.0f, 12.0f, 0.0f, 0.0f));
}

//============================================================================== scales and filters
struct AllowedNoteCase
{
    const char* name;
    // scale and filter are indices; the rows use scales 0 to 4 and filters 0 to 6, plus one value
    // outside each range.
    int note, root, scale, filter;
    bool allowed;
};

void PrintTo (const AllowedNoteCase& c, std::ostream* os) { *os << c.name; }

class AllowedNote : public ::testing::TestWithParam<AllowedNoteCase> {};

TEST_P (AllowedNote, FollowsScaleAndFilterAboveRoot)
{
    const auto& c = GetParam();
    // A note must pass both the scale and the filter, each judged by pitch class relative to the
    // root.
    EXPECT_EQ (Spectrum::isNoteAllowed (c.note, c.root, c.scale, c.filter), c.allowed);
}

// Negative notes wrap into pitch classes 0 to 11: -1 is B, so with root 11 it is the root and
// passes the roots-only filter, and -12 is C; indices outside the known scales and filters place
// no limit.
INSTANTIATE_TEST_SUITE_P (Table, AllowedNote, ::testing::Values (
    AllowedNoteCase { "chromatic_full_allows_any", 61, 0, 0, 0, true },
    AllowedNoteCase { "c_major_has_d", 62, 0, 1, 0, true },
    AllowedNoteCase { "c_major_lacks_c_sharp", 61, 0, 1, 0, false },
    AllowedNoteCase { "d_major_has_c_sharp", 61, 2, 1, 0, true },
    AllowedNoteCase { "d_major_lacks_c", 60, 2, 1, 0, false },
    AllowedNoteCase { "a_minor_has_c", 60, 9, 2, 0, true },
    AllowedNoteCase { "a_minor_lacks_c_sharp", 61, 9, 2, 0, false },
    AllowedNoteCase { "pentatonic_lacks_fourth", 65, 0, 3, 0, false },
    AllowedNoteCase { "whole_tone_has_tritone", 66, 0, 4, 0, true },
    AllowedNoteCase { "whole_tone_lacks_fifth", 67, 0, 4, 0, false },
    AllowedNoteCase { "roots_only_root", 72, 0, 0, 1, true },
    AllowedNoteCase { "roots_lacks_fifth", 67, 0, 0, 1, false },
    AllowedNoteCase { "root_fifth_has_fifth", 67, 0, 0, 2, true },
    AllowedNoteCase { "root_fourth_fifth_has_fourth", 65, 0, 0, 3, true },
    AllowedNoteCase { "triad_has_minor_third", 63, 0, 0, 4, true },
    AllowedNoteCase { "triad_lacks_second", 62, 0, 0, 4, false },
    AllowedNoteCase { "seventh_has_major_seventh", 71, 0, 0, 5, true },
    AllowedNoteCase { "guide_tones_lack_root", 60, 0, 0, 6, false },
    AllowedNoteCase { "guide_tones_have_third", 64, 0, 0, 6, true },
    AllowedNoteCase { "filter_and_scale_both_apply", 63, 0, 1, 4, false },
    AllowedNoteCase { "negative_note_is_b", -1, 11, 0, 1, true },
    AllowedNoteCase { "negative_note_c", -12, 0, 1, 1, true },
    AllowedNoteCase { "unknown_scale_allows_all", 61, 0, 9, 0, true },
    AllowedNoteCase { "unknown_filter_allows_all", 61, 0, 0, -1, true }),
    KelvarisLumTesting::NamedCase());

TEST (SpectrumScales, EveryScaleAndFilterShareAPitchClass)
{
    // Snapping searches one octave either side; an empty intersection would leave it nothing.
    for (int scale = 0; scale < 5; ++scale)
        for (int filter = 0; filter < 7; ++filter)
        {
            bool any = false;

            // Tests pitch class p against both sets, so each of the 5 × 7 pairs must share at
            // least one of the 12 classes.
            for (int p = 0; p < 12; ++p)
                any = any || (Spectrum::scaleContains (scale, p) && Spectrum::filterContains (filter, p));

            EXPECT_TRUE (any) << "scale " << scale << " filter " << filter;
        }
}

//============================================================================== snapping
struct HarmonicCase
{
    const char* name;
    // hz is the frequency to snap; lowest is the lowest node's frequency, whose whole multiples
    // are the targets.
    float hz, lowest, expected;
};

void PrintTo (const HarmonicCase& c, std::ostream* os) { *os << c.name; }

class HarmonicSnap : public ::testing::TestWithParam<HarmonicCase> {};

TEST_P (HarmonicSnap, GoesToNearestHarmonicOfLowestNode)
{
    const auto& c = GetParam();
    EXPECT_FLOAT_EQ (Spectrum::snapToHarmonic (c.hz, c.lowest), c.expected);
}

// Worked rows: 250 / 100 = 2.5 and 350 / 100 = 3.5 round half to even, to harmonics 2 and 4; 15000
// / 100 = 150 is held at harmonic 128; a ratio below 1 or NaN goes to harmonic 1, and a lowest of
// 0 returns the input unchanged.
INSTANTIATE_TEST_SUITE_P (Table, HarmonicSnap, ::testing::Values (
    HarmonicCase { "below_lowest_is_first", 40.0f, 100.0f, 100.0f },
    HarmonicCase { "half_way_rounds_to_even_down", 250.0f, 100.0f, 200.0f },
    HarmonicCase { "half_way_rounds_to_even_up", 350.0f, 100.0f, 400.0f },
    HarmonicCase { "nearest", 468.0f, 100.0f, 500.0f },
    HarmonicCase { "held_at_128", 15000.0f, 100.0f, 12800.0f },
    HarmonicCase { "huge_ratio_held_at_128", 1.0e30f, 100.0f, 12800.0f },
    HarmonicCase { "nan_goes_to_first", std::nanf (""), 100.0f, 100.0f },
    HarmonicCase { "no_lowest_node_leaves_it", 250.0f, 0.0f, 250.0f }),
    KelvarisLumTesting::NamedCase());

struct NoteSnapCase
{
    const char* name;
    float hz;
    // root, scale and filter as in isNoteAllowed; expectedNote is a MIDI number, compared after
    // midiNoteFrequency converts it.
    int root, scale, filter;
    int expectedNote;
};

void PrintTo (const NoteSnapCase& c, std::ostream* os) { *os << c.name; }

class NoteSnap : public ::testing::TestWithParam<NoteSnapCase> {};

TEST_P (NoteSnap, GoesToNearestAllowedNote)
{
    const auto& c = GetParam();
    EXPECT_FLOAT_EQ (Spectrum::snapToAllowedNote (c.hz, c.root, c.scale, c.filter),
                     Spectrum::midiNoteFrequency (c.expectedNote));
}

// Worked rows: 460 Hz is 12 * log2 (460 / 440) + 69 ≈ 69.77, nearest 70; 450 Hz ≈ 69.39, nearest
// 69; input below 1 Hz or NaN is taken as 1 Hz, ≈ -36.38, which snaps to note -36.
INSTANTIATE_TEST_SUITE_P (Table, NoteSnap, ::testing::Values (
    NoteSnapCase { "chromatic_on_note", 440.0f, 0, 0, 0, 69 },
    NoteSnapCase { "chromatic_nearest_up", 460.0f, 0, 0, 0, 70 },
    NoteSnapCase { "chromatic_nearest_down", 450.0f, 0, 0, 0, 69 },
    NoteSnapCase { "c_roots_goes_up_to_c5", 440.0f, 0, 1, 1, 72 },
    NoteSnapCase { "c_roots_goes_down_to_c4", 300.0f, 0, 1, 1, 60 },
    NoteSnapCase { "a_minor_skips_a_sharp", 462.0f, 9, 2, 0, 69 },
    NoteSnapCase { "d_pentatonic_root_fifth", 400.0f, 2, 3, 2, 69 },
    NoteSnapCase { "whole_tone_triad_keeps_c_and_e", 350.0f, 0, 4, 4, 64 },
    NoteSnapCase { "guide_tones_nearest_is_seventh", 261.63f, 0, 0, 6, 59 },
    NoteSnapCase { "below_one_hz_counts_as_one", 0.0f, 0, 0, 0, -36 },
    NoteSnapCase { "nan_counts_as_one", std::nanf (""), 0, 0, 0, -36 }),
    KelvarisLumTesting::NamedCase());

TEST (NoteSnap, HalfWayBetweenTwoNotesGoesToTheLower)
{
    // Search the floats around the midpoint of A4 and A#4 for ones that sit exactly half way
    // in MIDI terms as the snapping computes it, and for neighbours on either side.
    auto hz = 440.0f * std::pow (2.0f, 0.5f / 12.0f);
    bool foundTie = false;

    // 129 steps of 1e-5 Hz; the float spacing near 453 Hz is about 3e-5, so several steps hit the
    // same float, and the scan must still meet one whose computed position is exactly 69.5.
    for (int step = -64; step <= 64; ++step)
    {
        const auto candidate = hz + (float) step * 1.0e-5f;
        // Same formula as the snapping, so comparing with == finds ties as the code sees them, not
        // the exact real midpoint.
        const auto m = 12.0f * std::log2 (candidate / 440.0f) + 69.0f;
        const auto snapped = Spectrum::snapToAllowedNote (candidate, 0, 0, 0);

        if (m == 69.5f)
        {
            foundTie = true;
            EXPECT_FLOAT_EQ (snapped, 440.0f) << candidate;
        }
        else
        {
            EXPECT_FLOAT_EQ (snapped, Spectrum::midiNoteFrequency (m < 69.5f ? 69 : 70)) << candidate;
        }
    }

    // Without a tie found the tie-breaking rule went unchecked, so the test fails.
    EXPECT_TRUE (foundTie);
}
} // namespace
