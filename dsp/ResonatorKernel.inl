// The resonator bank's inner loops, written once against `Batch` (width lanes of floats with
// load, store, arithmetic, flipSigns, select, finiteMask, allSet, laneIndexAtLeast and
// sumOfEachRow). Each kernel unit includes this file inside its own namespace after its Batch,
// so every function here exists once per instruction set. No include guard on purpose.
//
// A stage of a lane is the state-variable band-pass of BandPassCoefficients. Both kernels run
// the same operations in the same order, and nothing may be contracted into a fused
// multiply-add, so every instruction set gives the same bits.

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

inline float* bpOf (const ResonatorLanes& lanes, int stage) { return lanes.state + (2 * stage) * kMaxLanes; }
inline float* lpOf (const ResonatorLanes& lanes, int stage) { return lanes.state + (2 * stage + 1) * kMaxLanes; }

/** The band-pass coefficients of one lane group, for one stage. */
struct GroupCoefficients
{
    Batch inputToBp, lpToBp, bpToBp, g, twoG, stateSign;
};

/** Where the coefficients of the lanes from `lane0` on lie, for one stage. Kept in locals: a
    vector store may alias anything, and the kernel's own arrays would be read again after
    every one. */
struct CoefficientRows
{
    const float *inputToBp, *lpToBp, *bpToBp, *g, *twoG, *stateSign;

    CoefficientRows (const ResonatorLanes& lanes, int lane0, int stage)
        : inputToBp ((stage == 0 ? lanes.firstInputToBp : lanes.inputToBp) + lane0),
          lpToBp (lanes.lpToBp + lane0),
          bpToBp (lanes.bpToBp + lane0),
          g (lanes.g + lane0),
          twoG (lanes.twoG + lane0),
          stateSign (lanes.stateSign + lane0)
    {
    }

    GroupCoefficients operator[] (int group) const
    {
        const int offset = group * W;
        return { load (inputToBp + offset), load (lpToBp + offset), load (bpToBp + offset),
                 load (g + offset),         load (twoG + offset),   load (stateSign + offset) };
    }
};

/** One sample through one stage of a lane group: `w` is twice the stage's input, the result
    twice its output. Spelt out so that each state waits on no more than two products and
    three sums of its own from one sample to the next. */
inline Batch runBandPass (const GroupCoefficients& c, Batch& bp, Batch& lp, Batch w)
{
    const auto b = flipSigns (bp, c.stateSign);
    const auto l = flipSigns (lp, c.stateSign);
    const auto t = (c.inputToBp * w - c.bpToBp * b) - c.lpToBp * l;
    bp = b + t;
    lp = (l + c.twoG * b) + c.g * t;
    return b + bp;
}

/** The doubled input of the lanes of a group at one sample: channel 0 below firstRightLane,
    channel 1 from it. */
inline Batch inputOf (Batch leftSample, Batch rightSample, Batch isRightLane)
{
    return select (isRightLane, rightSample, leftSample);
}

/** Runs one stage over `length` samples of the chunk for G neighbouring groups side by side:
    one recursion alone waits on its own latency, G of them fill the pipelines. The first
    stage reads the block's input, the others the previous stage's output in the work area. */
template <int G, bool firstStage>
void runStage (const ResonatorLanes& lanes, const Geometry& geometry, int stage, int firstGroup, int start, int length)
{
    const int lane0 = firstGroup * W;
    float* bpStore = bpOf (lanes, stage) + lane0;
    float* lpStore = lpOf (lanes, stage) + lane0;

    Batch bp[G], lp[G], isRight[G];

    for (int i = 0; i < G; ++i)
    {
        bp[i] = load (bpStore + i * W);
        lp[i] = load (lpStore + i * W);
        isRight[i] = laneIndexAtLeast (lane0 + i * W, lanes.firstRightLane);
    }

    const CoefficientRows coefficients (lanes, lane0, stage);
    const float* left = lanes.input[0] + start;
    const float* right = lanes.input[1] + start;
    const int stride = geometry.stride;
    float* row = lanes.work + lane0;

    for (int j = 0; j < length; ++j, row += stride)
    {
        Batch w[G];

        if constexpr (firstStage)
        {
            const auto leftSample = broadcast (2.0f * left[j]);
            const auto rightSample = broadcast (2.0f * right[j]);

            for (int i = 0; i < G; ++i)
                w[i] = inputOf (leftSample, rightSample, isRight[i]);
        }
        else
        {
            for (int i = 0; i < G; ++i)
                w[i] = load (row + i * W);
        }

        // The coefficients are read again for every sample: G groups' states alone fill half
        // the registers, and the states must stay in them.
        for (int i = 0; i < G; ++i)
            store (row + i * W, runBandPass (coefficients[i], bp[i], lp[i], w[i]));
    }

    for (int i = 0; i < G; ++i)
    {
        store (bpStore + i * W, bp[i]);
        store (lpStore + i * W, lp[i]);
    }
}

template <bool firstStage>
void runStageOnAllGroups (const ResonatorLanes& lanes, const Geometry& geometry, int stage, int start, int length)
{
    int group = 0;

    for (; group + 4 <= geometry.groups; group += 4)
        runStage<4, firstStage> (lanes, geometry, stage, group, start, length);

    switch (geometry.groups - group)
    {
        case 3: runStage<3, firstStage> (lanes, geometry, stage, group, start, length); break;
        case 2: runStage<2, firstStage> (lanes, geometry, stage, group, start, length); break;
        case 1: runStage<1, firstStage> (lanes, geometry, stage, group, start, length); break;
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

/** The chunk sample by sample through the whole cascade of each group, with the same bits as
    stage by stage, and a lane that stops being finite caught at once: such a lane has all
    four stages reset and plays 0 at that sample, the other lanes play on unchanged. Runs a
    chunk in which some lane stopped being finite once more, and the chunks of a bank with a
    single lane group. */
inline void runCascadeSampleBySample (const ResonatorLanes& lanes, const Geometry& geometry, int start, int length)
{
    const float* left = lanes.input[0] + start;
    const float* right = lanes.input[1] + start;

    for (int group = 0; group < geometry.groups; ++group)
    {
        const int lane0 = group * W;
        const auto first = CoefficientRows (lanes, lane0, 0)[0];
        const auto others = CoefficientRows (lanes, lane0, 1)[0];
        const auto isRight = laneIndexAtLeast (lane0, lanes.firstRightLane);
        Batch bp[kMaxLaneStages], lp[kMaxLaneStages];

        for (int k = 0; k < kMaxLaneStages; ++k)
        {
            bp[k] = load (bpOf (lanes, k) + lane0);
            lp[k] = load (lpOf (lanes, k) + lane0);
        }

        float* row = lanes.work + lane0;

        for (int j = 0; j < length; ++j, row += geometry.stride)
        {
            auto y = inputOf (broadcast (2.0f * left[j]), broadcast (2.0f * right[j]), isRight);

            for (int k = 0; k < lanes.stageCount; ++k)
                y = runBandPass (k == 0 ? first : others, bp[k], lp[k], y);

            const auto finite = finiteMask (y);

            if (! allSet (finite))
            {
                for (int k = 0; k < kMaxLaneStages; ++k)
                {
                    bp[k] = select (finite, bp[k], zero());
                    lp[k] = select (finite, lp[k], zero());
                }

                y = select (finite, y, zero());
            }

            store (row, y);
        }

        for (int k = 0; k < kMaxLaneStages; ++k)
        {
            store (bpOf (lanes, k) + lane0, bp[k]);
            store (lpOf (lanes, k) + lane0, lp[k]);
        }
    }
}

/** Writes the wet sum of one channel for the chunk: the lanes of groups [firstGroup, endGroup)
    weighted by their gains into that channel, W samples at a time. Returns whether every sum
    is finite: a lane whose output is not finite makes the sum of its channel so (a gain of 0
    included), and every lane is summed into one channel or both. */
inline bool writeWetSum (const ResonatorLanes& lanes, const Geometry& geometry, int channel, int firstGroup,
                         int endGroup, int start, int length)
{
    const float* gains = lanes.gain[channel];
    float* wet = lanes.wet[channel] + start;
    const auto stageGain = broadcast (lanes.stageGain);
    bool finite = true;

    // The work area always holds whole rows of W samples; rows past `length` are left over
    // from earlier chunks and their sums are neither written nor checked.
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
            finite = finite && allSet (finiteMask (sums));
        }
        else
        {
            float partial[W];
            store (partial, sums);

            for (int s = 0; j0 + s < length; ++s)
            {
                wet[j0 + s] = partial[s];
                // x - x is 0 for every finite x, NaN for an infinite or NaN one.
                finite = finite && partial[s] - partial[s] == 0.0f;
            }
        }
    }

    return finite;
}

inline void runLanes (const ResonatorLanes& lanes)
{
    const auto geometry = geometryOf (lanes);
    const int firstGroupOfRight = lanes.firstRightLane / W;
    const int endGroupOfLeft = (lanes.firstRightLane + W - 1) / W;

    const auto writeWetSums = [&] (int start, int length)
    {
        auto finite = writeWetSum (lanes, geometry, 0, 0, endGroupOfLeft, start, length);

        if (lanes.channels > 1)
            finite = writeWetSum (lanes, geometry, 1, firstGroupOfRight, geometry.groups, start, length) && finite;

        return finite;
    };

    for (int start = 0; start < lanes.numSamples; start += kChunkSamples)
    {
        const int length = lanes.numSamples - start < kChunkSamples ? lanes.numSamples - start : kChunkSamples;

        // One group alone would wait on its own recursion in every stage; sample by sample
        // through the whole cascade, the stages overlap instead.
        if (geometry.groups == 1)
        {
            runCascadeSampleBySample (lanes, geometry, start, length);
            writeWetSums (start, length);
            continue;
        }

        copyRunningStates (lanes, geometry, lanes.state, lanes.savedState);
        runStageOnAllGroups<true> (lanes, geometry, 0, start, length);

        for (int stage = 1; stage < lanes.stageCount; ++stage)
            runStageOnAllGroups<false> (lanes, geometry, stage, start, length);

        if (! writeWetSums (start, length))
        {
            copyRunningStates (lanes, geometry, lanes.savedState, lanes.state);
            runCascadeSampleBySample (lanes, geometry, start, length);
            writeWetSums (start, length);
        }
    }
}
