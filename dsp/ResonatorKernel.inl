// The resonator bank's inner loops, written once against `Batch` (width lanes of floats with
// load, store, arithmetic, select, finiteMask, allSet, laneIndexAtLeast and sumOfEachRow).
// Each kernel unit includes this file inside its own namespace after its Batch, so every
// function here exists once per instruction set. No include guard on purpose.
//
// A stage of a lane is the transposed direct form II band-pass with b1 = 0 and b2 = -b0:
//     out = b0 x + s0;  s0 = s1 - a1 out;  s1 = -b0 x - a2 out
// computed as nbx = (-b0) x; out = s0 - nbx; s0 = s1 + (-a1) out; s1 = nbx + (-a2) out.
// Negating a factor or a term is exact, so every lane gives the same bits as the general
// filter with those coefficients, provided nothing is contracted into a fused multiply-add.

constexpr int W = Batch::width;

struct Geometry
{
    int groups;  // lane groups of W lanes holding the active lanes
    int stride;  // floats from one sample's row of the work area to the next
};

inline Geometry geometryOf (const ResonatorLanes& lanes)
{
    const int groups = (lanes.laneCount + W - 1) / W;
    return { groups, groups * W };
}

inline float* s0Of (const ResonatorLanes& lanes, int stage) { return lanes.state + (2 * stage) * kMaxLanes; }
inline float* s1Of (const ResonatorLanes& lanes, int stage) { return lanes.state + (2 * stage + 1) * kMaxLanes; }

/** The input of the lanes of a group at one sample: channel 0 below firstRightLane, channel 1 from it. */
inline Batch inputOf (Batch leftSample, Batch rightSample, Batch isRightLane)
{
    return select (isRightLane, rightSample, leftSample);
}

/** Runs one stage over `length` samples of the chunk for G neighbouring groups side by side:
    one recursion alone waits on its own latency, G of them fill the pipelines. The first
    stage reads the block's input, the others the previous stage's output in the work area.
    Clears `finite` when a state of these groups ends the chunk not finite. */
template <int G, bool firstStage>
void runStage (const ResonatorLanes& lanes, const Geometry& geometry, int stage, int firstGroup, int start,
               int length, bool& finite)
{
    const int lane0 = firstGroup * W;
    float* s0Store = s0Of (lanes, stage) + lane0;
    float* s1Store = s1Of (lanes, stage) + lane0;

    Batch negB0[G], negA1[G], negA2[G], s0[G], s1[G], isRight[G];

    for (int i = 0; i < G; ++i)
    {
        negB0[i] = load (lanes.negB0 + lane0 + i * W);
        negA1[i] = load (lanes.negA1 + lane0 + i * W);
        negA2[i] = load (lanes.negA2 + lane0 + i * W);
        s0[i] = load (s0Store + i * W);
        s1[i] = load (s1Store + i * W);
        isRight[i] = laneIndexAtLeast (lane0 + i * W, lanes.firstRightLane);
    }

    const float* left = lanes.input[0] + start;
    const float* right = lanes.input[1] + start;
    float* row = lanes.work + lane0;

    for (int j = 0; j < length; ++j, row += geometry.stride)
    {
        Batch x[G];

        if constexpr (firstStage)
        {
            const auto leftSample = broadcast (left[j]);
            const auto rightSample = broadcast (right[j]);

            for (int i = 0; i < G; ++i)
                x[i] = inputOf (leftSample, rightSample, isRight[i]);
        }
        else
        {
            for (int i = 0; i < G; ++i)
                x[i] = load (row + i * W);
        }

        for (int i = 0; i < G; ++i)
        {
            const auto nbx = negB0[i] * x[i];
            const auto out = s0[i] - nbx;
            s0[i] = s1[i] + negA1[i] * out;
            s1[i] = nbx + negA2[i] * out;
            store (row + i * W, out);
        }
    }

    for (int i = 0; i < G; ++i)
    {
        store (s0Store + i * W, s0[i]);
        store (s1Store + i * W, s1[i]);
        // A non-finite output leaves non-finite states behind until they are reset, so the
        // states at the end tell whether any output of the chunk was not finite.
        finite = finite && allSet (finiteMask (s0[i])) && allSet (finiteMask (s1[i]));
    }
}

template <bool firstStage>
void runStageOnAllGroups (const ResonatorLanes& lanes, const Geometry& geometry, int stage, int start, int length,
                          bool& finite)
{
    int group = 0;

    for (; group + 4 <= geometry.groups; group += 4)
        runStage<4, firstStage> (lanes, geometry, stage, group, start, length, finite);

    switch (geometry.groups - group)
    {
        case 3: runStage<3, firstStage> (lanes, geometry, stage, group, start, length, finite); break;
        case 2: runStage<2, firstStage> (lanes, geometry, stage, group, start, length, finite); break;
        case 1: runStage<1, firstStage> (lanes, geometry, stage, group, start, length, finite); break;
        default: break;
    }
}

/** Copies the states of the running stages between the lanes and `to`. */
inline void copyRunningStates (const ResonatorLanes& lanes, const Geometry& geometry, const float* from, float* to)
{
    for (int k = 0; k < 2 * lanes.stageCount; ++k)
        for (int lane = 0; lane < geometry.stride; lane += W)
            store (to + k * kMaxLanes + lane, load (from + k * kMaxLanes + lane));
}

/** The chunk again, sample by sample through the whole cascade of each group, for a chunk in
    which some lane stopped being finite: such a lane has all four stages reset and plays 0 at
    that sample, the other lanes play on unchanged. */
inline void runChunkResettingBrokenLanes (const ResonatorLanes& lanes, const Geometry& geometry, int start, int length)
{
    const float* left = lanes.input[0] + start;
    const float* right = lanes.input[1] + start;

    for (int group = 0; group < geometry.groups; ++group)
    {
        const int lane0 = group * W;
        const auto negB0 = load (lanes.negB0 + lane0);
        const auto negA1 = load (lanes.negA1 + lane0);
        const auto negA2 = load (lanes.negA2 + lane0);
        const auto isRight = laneIndexAtLeast (lane0, lanes.firstRightLane);
        Batch s0[kMaxLaneStages], s1[kMaxLaneStages];

        for (int k = 0; k < kMaxLaneStages; ++k)
        {
            s0[k] = load (s0Of (lanes, k) + lane0);
            s1[k] = load (s1Of (lanes, k) + lane0);
        }

        float* row = lanes.work + lane0;

        for (int j = 0; j < length; ++j, row += geometry.stride)
        {
            auto y = inputOf (broadcast (left[j]), broadcast (right[j]), isRight);

            for (int k = 0; k < lanes.stageCount; ++k)
            {
                const auto nbx = negB0 * y;
                y = s0[k] - nbx;
                s0[k] = s1[k] + negA1 * y;
                s1[k] = nbx + negA2 * y;
            }

            const auto finite = finiteMask (y);

            if (! allSet (finite))
            {
                for (int k = 0; k < kMaxLaneStages; ++k)
                {
                    s0[k] = select (finite, s0[k], zero());
                    s1[k] = select (finite, s1[k], zero());
                }

                y = select (finite, y, zero());
            }

            store (row, y);
        }

        for (int k = 0; k < kMaxLaneStages; ++k)
        {
            store (s0Of (lanes, k) + lane0, s0[k]);
            store (s1Of (lanes, k) + lane0, s1[k]);
        }
    }
}

/** Writes the wet sum of one channel for the chunk: the lanes of groups [firstGroup, endGroup)
    weighted by their gains into that channel, W samples at a time. */
inline void writeWetSum (const ResonatorLanes& lanes, const Geometry& geometry, int channel, int firstGroup,
                         int endGroup, int start, int length)
{
    const float* gains = lanes.gain[channel];
    float* wet = lanes.wet[channel] + start;
    const auto stageGain = broadcast (lanes.stageGain);

    // The work area always holds whole rows of W samples; rows past `length` are left over
    // from earlier chunks and their sums are not written.
    for (int j0 = 0; j0 < length; j0 += W)
    {
        Batch rows[W];

        for (int s = 0; s < W; ++s)
            rows[s] = zero();

        for (int group = firstGroup; group < endGroup; ++group)
        {
            const auto gain = load (gains + group * W);
            const float* column = lanes.work + j0 * geometry.stride + group * W;

            for (int s = 0; s < W; ++s)
                rows[s] = rows[s] + gain * load (column + s * geometry.stride);
        }

        const auto sums = stageGain * sumOfEachRow (rows);

        if (j0 + W <= length)
        {
            store (wet + j0, sums);
        }
        else
        {
            float partial[W];
            store (partial, sums);

            for (int s = 0; j0 + s < length; ++s)
                wet[j0 + s] = partial[s];
        }
    }
}

inline void runLanes (const ResonatorLanes& lanes)
{
    const auto geometry = geometryOf (lanes);
    const int firstGroupOfRight = lanes.firstRightLane / W;
    const int endGroupOfLeft = (lanes.firstRightLane + W - 1) / W;

    for (int start = 0; start < lanes.numSamples; start += kChunkSamples)
    {
        const int length = lanes.numSamples - start < kChunkSamples ? lanes.numSamples - start : kChunkSamples;
        bool finite = true;

        copyRunningStates (lanes, geometry, lanes.state, lanes.savedState);
        runStageOnAllGroups<true> (lanes, geometry, 0, start, length, finite);

        for (int stage = 1; stage < lanes.stageCount; ++stage)
            runStageOnAllGroups<false> (lanes, geometry, stage, start, length, finite);

        if (! finite)
        {
            copyRunningStates (lanes, geometry, lanes.savedState, lanes.state);
            runChunkResettingBrokenLanes (lanes, geometry, start, length);
        }

        writeWetSum (lanes, geometry, 0, 0, endGroupOfLeft, start, length);

        if (lanes.channels > 1)
            writeWetSum (lanes, geometry, 1, firstGroupOfRight, geometry.groups, start, length);
    }
}
