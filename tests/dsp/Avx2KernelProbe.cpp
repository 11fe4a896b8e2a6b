// Runs the AVX2 kernel directly, past the CPU check the bank makes. On an emulated CPU
// without AVX it must die of an illegal instruction: that shows the emulated runs of the
// tests would catch 256-bit code on the baseline path.
//   KelvarisLumAvx2KernelProbe                     exit 77 where the CPU lacks AVX2
//   KelvarisLumAvx2KernelProbe --without-checking  runs the kernel all the same
#include <cstring>
#include <vector>

#include "dsp/InstructionSet.h"
#include "dsp/ResonatorLanes.h"

int main (int argc, char** argv)
{
    using namespace KelvarisLum::Dsp;

    const bool checking = ! (argc > 1 && std::strcmp (argv[1], "--without-checking") == 0);

    if (checking && ! isSupported (InstructionSet::avx2))
        return 77;

    constexpr int n = 32;
    std::vector<float> input (n, 0.25f), wet (n), coefficient (kMaxLanes, 0.25f), sign (kMaxLanes, 0.0f),
        gain (kMaxLanes, 1.0f);
    std::vector<float> state (2 * kMaxLaneStages * kMaxLanes), saved (state.size()), work (kChunkSamples * kMaxLanes);

    ResonatorLanes lanes {};
    lanes.input[0] = lanes.input[1] = input.data();
    lanes.wet[0] = wet.data();
    lanes.inputToBp = lanes.firstInputToBp = lanes.lpToBp = lanes.bpToBp = lanes.g = lanes.twoG = coefficient.data();
    lanes.stateSign = sign.data();
    lanes.gain[0] = lanes.gain[1] = gain.data();
    lanes.state = state.data();
    lanes.savedState = saved.data();
    lanes.work = work.data();
    lanes.laneCount = lanes.firstRightLane = 8;
    lanes.channels = 1;
    lanes.stageCount = 1;
    lanes.numSamples = n;
    lanes.stageGain = 1.0f;

    avx2::runResonatorLanes (lanes);
    return wet[n - 1] != 0.0f ? 0 : 1;
}
