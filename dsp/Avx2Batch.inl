// Eight float lanes in an AVX register. Included by the AVX2 kernel unit alone, inside its own
// namespace, after <immintrin.h>; no include guard on purpose.

struct Batch
{
    static constexpr int width = 8;
    __m256 v;
};

inline Batch load (const float* p) { return { _mm256_loadu_ps (p) }; }
inline void store (float* p, Batch x) { _mm256_storeu_ps (p, x.v); }
inline Batch broadcast (float x) { return { _mm256_set1_ps (x) }; }
inline Batch zero() { return { _mm256_setzero_ps() }; }

inline Batch operator+ (Batch a, Batch b) { return { _mm256_add_ps (a.v, b.v) }; }
inline Batch operator- (Batch a, Batch b) { return { _mm256_sub_ps (a.v, b.v) }; }
inline Batch operator* (Batch a, Batch b) { return { _mm256_mul_ps (a.v, b.v) }; }

/** `x` with the sign flipped in the lanes where `signs` holds -0.0f (and kept where +0.0f). */
inline Batch flipSigns (Batch x, Batch signs) { return { _mm256_xor_ps (x.v, signs.v) }; }

/** Lanes of `ifSet` where the mask is set, of `ifClear` elsewhere. */
inline Batch select (Batch mask, Batch ifSet, Batch ifClear)
{
    return { _mm256_blendv_ps (ifClear.v, ifSet.v, mask.v) };
}

/** Set in the lanes that hold a finite number. */
inline Batch finiteMask (Batch x)
{
    const auto magnitude = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), x.v);
    return { _mm256_cmp_ps (magnitude, _mm256_set1_ps (__builtin_inff()), _CMP_LT_OQ) };
}

inline bool allSet (Batch mask) { return _mm256_movemask_ps (mask.v) == 0xff; }

/** Set in the lanes whose index, counted from `firstLane`, is at least `threshold`. */
inline Batch laneIndexAtLeast (int firstLane, int threshold)
{
    const auto index = _mm256_add_ps (_mm256_set1_ps ((float) firstLane),
                                      _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f));
    return { _mm256_cmp_ps (index, _mm256_set1_ps ((float) threshold), _CMP_GE_OQ) };
}

/** Lane i of the result is the sum of the lanes of rows[i]. */
inline Batch sumOfEachRow (const Batch (&rows)[Batch::width])
{
    // Pairwise sums within each 128-bit half, then the two halves added.
    const auto r01 = _mm256_hadd_ps (rows[0].v, rows[1].v);
    const auto r23 = _mm256_hadd_ps (rows[2].v, rows[3].v);
    const auto r45 = _mm256_hadd_ps (rows[4].v, rows[5].v);
    const auto r67 = _mm256_hadd_ps (rows[6].v, rows[7].v);
    const auto r0123 = _mm256_hadd_ps (r01, r23);
    const auto r4567 = _mm256_hadd_ps (r45, r67);
    const auto low = _mm256_permute2f128_ps (r0123, r4567, 0x20);
    const auto high = _mm256_permute2f128_ps (r0123, r4567, 0x31);
    return { _mm256_add_ps (low, high) };
}
