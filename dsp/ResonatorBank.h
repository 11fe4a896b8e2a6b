#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "BandPass.h"
#include "InstructionSet.h"
#include "ResonatorLanes.h"
#include "StateCarry.h"

namespace KelvarisLum::Dsp
{
/** What one block asks of the bank: the slots that play, their gains and the cascade length. */
struct ResonatorBlock
{
    static constexpr int maxSlots = 32;

    std::array<bool, maxSlots> active {};
    std::array<float, maxSlots> gain {}; // linear
    int stageCount = 1;                  // 1 .. 4
    float stageGain = 1.0f;
};

/** A bank of band-pass cascades: up to 32 slots, each with a cascade of up to four equal
    stages on each of two channels, summed into one wet signal per channel.

    Each stage is the state-variable band-pass of BandPassCoefficients. New coefficients take
    effect at once, and the states a stage holds move over to them (StateCarry): a jump of
    frequency or Q rings on with what the stage held, no louder. The cascades of the active
    slots run side by side as SIMD lanes, each stage of all lanes in one pass over a chunk of
    samples; the kernel for the widest instruction set the CPU offers is chosen at
    preparation, and every kernel gives each lane the same bits. A slot keeps its filter
    states while it is inactive or runs fewer stages. A lane whose output stops being finite
    has its cascade reset alone, at that sample, and plays 0 there.

    Real-time safe once constructed: process() allocates nothing, takes no lock and flushes
    denormals while it runs. */
class ResonatorBank
{
public:
    static constexpr int maxSlots = ResonatorBlock::maxSlots;
    static constexpr int maxChannels = 2;
    static constexpr int maxStages = kMaxLaneStages;

    ResonatorBank();
    ~ResonatorBank();

    /** Chooses the kernel (the widest set this CPU runs, but none above `highest`) and clears
        every state. */
    void prepare (InstructionSet highest = InstructionSet::avx2);
    InstructionSet getInstructionSet() const noexcept { return instructionSet; }

    /** Clears the states of every slot, channel and stage. */
    void reset() noexcept;

    /** The band-pass of every stage of one slot on one side (channel). */
    void setCoefficients (int slot, int side, const BandPassCoefficients& coefficients) noexcept;
    const BandPassCoefficients& getCoefficients (int slot, int side) const noexcept
    {
        return coefficients[(size_t) slot][(size_t) side];
    }

    /** Filters `numSamples` samples of each of the first `numChannels` (1 or 2) inputs through
        the active slots' cascades and writes the wet sum of each channel: for every active
        slot, stageGain × (gain × cascade output). */
    void process (const ResonatorBlock& block, const float* const* input, float* const* wet, int numChannels,
                  int numSamples) noexcept;

private:
    struct LaneMemory;

    // Per slot, side and stage: the band-pass and low-pass integrators' memories.
    using SlotStates = std::array<std::array<std::array<std::array<float, 2>, maxStages>, maxChannels>, maxSlots>;

    /** Which slots and channels the lanes hold, in lane order. */
    struct LaneLayout
    {
        std::uint32_t activeSlots; // bit per slot
        int channels;

        bool operator== (const LaneLayout& other) const noexcept
        {
            return activeSlots == other.activeSlots && channels == other.channels;
        }
    };

    void packStates (const LaneLayout& layout) noexcept;
    void unpackStates() noexcept;
    void packSettings (const ResonatorBlock& block) noexcept;
    void carryStatesOfLane (int lane, const StateCarry& carry) noexcept;

    std::unique_ptr<LaneMemory> lanes;
    std::array<std::array<BandPassCoefficients, maxChannels>, maxSlots> coefficients {};
    // The states of the slots that are not in the lanes; those in the lanes are kept there
    // while the layout stays, and written back when it changes.
    SlotStates states {};
    // The coefficients each slot and side's states were last run with; none after a reset.
    std::array<std::array<std::optional<BandPassCoefficients>, maxChannels>, maxSlots> stateCoefficients {};
    std::optional<LaneLayout> packedLayout;
    std::array<int, kMaxLanes> laneSlot {}, laneChannel {};
    int laneCount = 0;

    InstructionSet instructionSet = InstructionSet::sse2;
    ResonatorKernel kernel = nullptr;

    ResonatorBank (const ResonatorBank&) = delete;
    ResonatorBank& operator= (const ResonatorBank&) = delete;
};
} // namespace KelvarisLum::Dsp
