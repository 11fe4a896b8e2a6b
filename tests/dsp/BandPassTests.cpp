#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "dsp/BandPass.h"

namespace
{
using KelvarisLum::Dsp::makeBandPass;

TEST (BandPass, SameBitsAsTheFrameworksDesignAcrossRatesFrequenciesAndQ)
{
    for (double sampleRate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        const auto top = std::min ((float) (0.46 * sampleRate), 22000.0f);

        for (float hz = 18.0f; hz <= top; hz *= 1.013f)
        {
            for (float q : { 1.0f, 1.925f, 17.6f, 68.02f, 192.0f, 240.0f })
            {
                const auto framework = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (sampleRate, hz, q);
                const auto ours = makeBandPass (sampleRate, hz, q);

                ASSERT_EQ (framework[1], 0.0f);
                ASSERT_EQ (framework[2], -framework[0]);
                ASSERT_EQ (framework[3], 1.0f);
                ASSERT_EQ (ours.b0, framework[0]) << sampleRate << " Hz rate, " << hz << " Hz, Q " << q;
                ASSERT_EQ (ours.a1, framework[4]) << sampleRate << " Hz rate, " << hz << " Hz, Q " << q;
                ASSERT_EQ (ours.a2, framework[5]) << sampleRate << " Hz rate, " << hz << " Hz, Q " << q;
            }
        }
    }
}
} // namespace
