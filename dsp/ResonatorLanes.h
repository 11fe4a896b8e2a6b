#pragma once

/* The one seam between the resonator bank and its kernels, one kernel per instruction set.
   Only plain data and plain function declarations live here: a kernel unit is compiled with
   its own target flags, and an inline function shared with the rest of the program could be
   taken from that unit by the linker and run on a CPU that lacks the instructions. */

namespace KelvarisLum::Dsp
{
constexpr int kMaxLanes = 64;      // 32 slots, 2 channels
constexpr int kMaxLaneStages = 4;
constexpr int kChunkSamples = 64;  // samples a stage runs over before the next stage takes them

/** One block of packed lanes. A lane is one slot's cascade on one channel; lanes
    [0, firstRightLane) play channel 0 and lanes [firstRightLane, laneCount) channel 1. The
    per-lane arrays hold kMaxLanes values, and lanes at laneCount and above up to the next
    multiple of 8 hold zero coefficients, gains and states. The coefficients are those of
    BandPassCoefficients; each stage hands the next twice its output. */
struct ResonatorLanes
{
    const float* input[2];   // channel 1 points at channel 0's samples in a mono block
    float* wet[2];           // written, not added to: the wet sum of each channel
    const float* inputToBp;
    const float* firstInputToBp;
    const float* lpToBp;
    const float* bpToBp;
    const float* g;
    const float* twoG;
    const float* stateSign;  // -0.0f where the stage is mirrored, +0.0f elsewhere
    const float* gain[2];    // each lane's gain into channel 0 and channel 1 (0 for the other),
                             // times the band-pass's output gain, halved for the doubled output
    float* state;            // [stage][bp, lp][lane], all four stages
    float* savedState;       // the states of the running stages at the start of a chunk
    float* work;             // [sample of the chunk][lane]: the signal between two stages
    int laneCount;
    int firstRightLane;
    int channels;
    int stageCount;
    int numSamples;
    float stageGain;
};

using ResonatorKernel = void (*) (const ResonatorLanes& lanes);

namespace sse2
{
void runResonatorLanes (const ResonatorLanes& lanes);
}

namespace avx2
{
void runResonatorLanes (const ResonatorLanes& lanes);
}
} // namespace KelvarisLum::Dsp
