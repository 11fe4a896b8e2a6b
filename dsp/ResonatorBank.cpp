/*
 * Runs the active slots' band-pass cascades as packed SIMD lanes through the kernel chosen for the
 * instruction set. process() builds a LaneLayout from the block's active slots and channel count.
 * Only when that layout differs from the packed one are the lane states written back to the
 * per-slot arrays and packed again, so states stay in LaneMemory from block to block. packSettings
 * then loads each lane's coefficients and gain every block, first carrying a lane's states over
 * when its coefficients changed since they last ran. The kernel reads the inputs, writes the wet
 * buffers and updates the states in place while denormals are flushed.
 */
#include "ResonatorBank.h"

#include <xmmintrin.h>

namespace KelvarisLum::Dsp
{
namespace
{
/** Flush-to-zero and denormals-are-zero while it lives: decaying filter states cost nothing extra. */
class DenormalsFlushed
{
public:
    // 0x8040 sets MXCSR's flush-to-zero and denormals-are-zero bits; the destructor restores the
    // caller's whole register.
    DenormalsFlushed() noexcept : previous (_mm_getcsr()) { _mm_setcsr (previous | 0x8040u); }
    ~DenormalsFlushed() { _mm_setcsr (previous); }

    // Not copyable, so only one object restores the saved register.
    DenormalsFlushed (const DenormalsFlushed&) = delete;
    DenormalsFlushed& operator= (const DenormalsFlushed&) = delete;

private:
    unsigned int previous;
};

ResonatorKernel kernelFor (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::avx2: return avx2::runResonatorLanes;
        case InstructionSet::sse2: return sse2::runResonatorLanes;
    }

    // An enumerator with no case falls back to the SSE2 kernel, which isSupported always reports
    // as available.
    return sse2::runResonatorLanes;
}

// The widest kernel's lane group: padding lanes up to it are kept silent.
constexpr int kWidestGroup = 8;

bool sameCoefficients (const BandPassCoefficients& a, const BandPassCoefficients& b) noexcept
{
    // Exact comparison of every field: any change at all counts as new coefficients, and
    // stateCarry is then consulted.
    return a.inputToBp == b.inputToBp && a.firstInputToBp == b.firstInputToBp && a.lpToBp == b.lpToBp
        && a.bpToBp == b.bpToBp && a.g == b.g && a.outputGain == b.outputGain && a.mirrored == b.mirrored;
}
} // namespace

/** The packed lanes of the block being processed, aligned for the widest vectors. */
struct alignas (64) ResonatorBank::LaneMemory
{
    float inputToBp[kMaxLanes];
    float firstInputToBp[kMaxLanes];
    float lpToBp[kMaxLanes];
    float bpToBp[kMaxLanes];
    float g[kMaxLanes];
    float twoG[kMaxLanes];
    float stateSign[kMaxLanes];
    float gain[maxChannels][kMaxLanes];
    // Indexed (2 × stage + 0 for bp, 1 for lp) × kMaxLanes + lane, so each state is one row across
    // all lanes; lp of stage 1 in lane 3 sits at 3 × kMaxLanes + 3.
    float state[2 * kMaxLaneStages * kMaxLanes];
    float savedState[2 * kMaxLaneStages * kMaxLanes];
    float work[kChunkSamples * kMaxLanes];
};

ResonatorBank::ResonatorBank()
    : lanes (std::make_unique<LaneMemory>())
{
    // Construction already picks a kernel and clears the states, so process() can run before any
    // prepare().
    prepare();
}

ResonatorBank::~ResonatorBank() = default;

void ResonatorBank::prepare (InstructionSet highest)
{
    // Stored so that getInstructionSet reports the kernel actually in use, which may be narrower
    // than highest.
    instructionSet = bestSupportedUpTo (highest);
    kernel = kernelFor (instructionSet);
    reset();
}

void ResonatorBank::reset() noexcept
{
    // Forgetting the coefficients the states ran with means the next block carries nothing over.
    // packedLayout is kept, so lanes already in use restart from the zeroed lane states.
    states = {};

    for (auto& slot : stateCoefficients)
        slot.fill (std::nullopt);

    for (auto& value : lanes->state)
        value = 0.0f;
}

void ResonatorBank::setCoefficients (int slot, int side, const BandPassCoefficients& newCoefficients) noexcept
{
    // No bounds check: slot must be below maxSlots and side below maxChannels. The states move
    // over to these only when the next process() calls packSettings.
    coefficients[(size_t) slot][(size_t) side] = newCoefficients;
}

void ResonatorBank::packStates (const LaneLayout& layout) noexcept
{
    auto& memory = *lanes;
    int lane = 0;

    // Channel 0 of every active slot first, then channel 1: each lane's channel is then given
    // by one boundary, and the kernel reads each input once per sample.
    for (int channel = 0; channel < layout.channels; ++channel)
    {
        for (int slot = 0; slot < maxSlots; ++slot)
        {
            // With activeSlots 0b101 and two channels, lanes 0 to 3 hold slot 0 left, slot 2 left,
            // slot 0 right and slot 2 right.
            if ((layout.activeSlots & (1u << slot)) == 0)
                continue;

            const auto& cascade = states[(size_t) slot][(size_t) channel];

            for (int stage = 0; stage < maxStages; ++stage)
            {
                memory.state[(2 * stage) * kMaxLanes + lane] = cascade[(size_t) stage][0];
                memory.state[(2 * stage + 1) * kMaxLanes + lane] = cascade[(size_t) stage][1];
            }

            laneSlot[(size_t) lane] = slot;
            laneChannel[(size_t) lane] = channel;
            ++lane;
        }
    }

    laneCount = lane;

    // Padding lanes up to the widest group: zero coefficients and states keep them at 0
    // whatever they are fed.
    for (int padding = lane; padding < kMaxLanes && padding % kWidestGroup != 0; ++padding)
        for (int k = 0; k < 2 * kMaxLaneStages; ++k)
            memory.state[k * kMaxLanes + padding] = 0.0f;

    // Remembered so that process() packs again only when the active slots or the channel count
    // change.
    packedLayout = layout;
}

void ResonatorBank::unpackStates() noexcept
{
    const auto& memory = *lanes;

    // Each packed lane's states go back to its slot and channel; slots that were not packed keep
    // what they held.
    for (int lane = 0; lane < laneCount; ++lane)
    {
        auto& cascade = states[(size_t) laneSlot[(size_t) lane]][(size_t) laneChannel[(size_t) lane]];

        for (int stage = 0; stage < maxStages; ++stage)
        {
            cascade[(size_t) stage][0] = memory.state[(2 * stage) * kMaxLanes + lane];
            cascade[(size_t) stage][1] = memory.state[(2 * stage + 1) * kMaxLanes + lane];
        }
    }
}

void ResonatorBank::carryStatesOfLane (int lane, const StateCarry& carry) noexcept
{
    // The carry is applied to all four stages in place, including stages the block may not run.
    auto& memory = *lanes;

    for (int stage = 0; stage < maxStages; ++stage)
        carry.apply (memory.state[(2 * stage) * kMaxLanes + lane], memory.state[(2 * stage + 1) * kMaxLanes + lane]);
}

void ResonatorBank::packSettings (const ResonatorBlock& block) noexcept
{
    auto& memory = *lanes;

    for (int lane = 0; lane < laneCount; ++lane)
    {
        const auto slot = (size_t) laneSlot[(size_t) lane];
        const auto channel = laneChannel[(size_t) lane];
        const auto& c = coefficients[slot][(size_t) channel];

        // States that were run with other coefficients move over to these, all four stages.
        auto& ranWith = stateCoefficients[slot][(size_t) channel];

        // Nothing is carried after a reset (no recorded coefficients) or when the coefficients are
        // unchanged; stateCarry may also return none, which leaves the states as they are.
        if (ranWith && ! sameCoefficients (*ranWith, c))
            if (const auto carry = stateCarry (*ranWith, c))
                carryStatesOfLane (lane, *carry);

        // Kept per slot and side, outside the lanes, so the record survives repacking.
        ranWith = c;

        memory.inputToBp[lane] = c.inputToBp;
        memory.firstInputToBp[lane] = c.firstInputToBp;
        memory.lpToBp[lane] = c.lpToBp;
        memory.bpToBp[lane] = c.bpToBp;
        memory.g[lane] = c.g;
        memory.twoG[lane] = 2.0f * c.g;
        memory.stateSign[lane] = c.mirrored ? -0.0f : 0.0f;
        // The last stage hands over twice its output.
        const auto gain = 0.5f * (c.outputGain * block.gain[slot]);
        // A right-channel lane with outputGain 1 and slot gain 0.8 gets gain[0] = 0 and gain[1] =
        // 0.4, so each wet channel sums only its own lanes.
        memory.gain[0][lane] = channel == 0 ? gain : 0.0f;
        memory.gain[1][lane] = channel == 1 ? gain : 0.0f;
    }

    // Pads from laneCount up to the next multiple of 8: with 5 lanes, lanes 5 to 7 get zero
    // settings, and with 8 none are touched.
    for (int padding = laneCount; padding < kMaxLanes && padding % kWidestGroup != 0; ++padding)
    {
        memory.inputToBp[padding] = memory.firstInputToBp[padding] = memory.lpToBp[padding] = 0.0f;
        memory.bpToBp[padding] = memory.g[padding] = memory.twoG[padding] = memory.stateSign[padding] = 0.0f;
        memory.gain[0][padding] = memory.gain[1][padding] = 0.0f;
    }
}

void ResonatorBank::process (const ResonatorBlock& block, const float* const* input, float* const* wet,
                             int numChannels, int numSamples) noexcept
{
    const DenormalsFlushed denormalsFlushed;
    // Any count above one is stereo and uses only the first two buffers; 0 is treated as mono and
    // reads input[0].
    const int channels = numChannels > 1 ? 2 : 1;
    LaneLayout layout { 0, channels };

    for (int slot = 0; slot < maxSlots; ++slot)
        if (block.active[(size_t) slot])
            layout.activeSlots |= 1u << slot;

    // The states stay in the lanes from block to block while the same slots play.
    if (! (packedLayout == layout))
    {
        // Before the first packing there are no lane states to write back.
        if (packedLayout)
            unpackStates();

        packStates (layout);
    }

    // Runs every block, because gains and coefficients can change while the layout stays.
    packSettings (block);

    auto& memory = *lanes;
    ResonatorLanes request;
    request.input[0] = input[0];
    // Mono feeds the one input twice and passes no right wet buffer.
    request.input[1] = channels > 1 ? input[1] : input[0];
    request.wet[0] = wet[0];
    request.wet[1] = channels > 1 ? wet[1] : nullptr;
    request.inputToBp = memory.inputToBp;
    request.firstInputToBp = memory.firstInputToBp;
    request.lpToBp = memory.lpToBp;
    request.bpToBp = memory.bpToBp;
    request.g = memory.g;
    request.twoG = memory.twoG;
    request.stateSign = memory.stateSign;
    request.gain[0] = memory.gain[0];
    request.gain[1] = memory.gain[1];
    request.state = memory.state;
    request.savedState = memory.savedState;
    request.work = memory.work;
    request.laneCount = laneCount;
    // With two channels the lanes split evenly at the half, in packStates' order; with one, no
    // lane is a right lane.
    request.firstRightLane = channels > 1 ? laneCount / 2 : laneCount;
    request.channels = channels;
    // Clamped to 1 to maxStages: 0 runs one stage and 7 runs four.
    request.stageCount = block.stageCount < 1 ? 1 : (block.stageCount > maxStages ? maxStages : block.stageCount);
    // A negative count runs no samples.
    request.numSamples = numSamples > 0 ? numSamples : 0;
    request.stageGain = block.stageGain;

    kernel (request);
}
} // namespace KelvarisLum::Dsp
