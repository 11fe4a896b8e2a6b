// Four float lanes in an SSE register. Included by the SSE2 kernel unit alone, inside its own
// namespace, after <immintrin.h>; no include guard on purpose.

struct Batch
{
    static constexpr int width = 4;
    __m128 v;
};

inline Batch load (const float* p) { return { _mm_loadu_ps (p) }; }
inline void store (float* p, Batch x) { _mm_storeu_ps (p, x.v); }
inline Batch broadcast (float x) { return { _mm_set1_ps (x) }; }
inline Batch zero() { return { _mm_setzero_ps() }; }

inline Batch operator+ (Batch a, Batch b) { return { _mm_add_ps (a.v, b.v) }; }
inline Batch operator- (Batch a, Batch b) { return { _mm_sub_ps (a.v, b.v) }; }
inline Batch operator* (Batch a, Batch b) { return { _mm_mul_ps (a.v, b.v) }; }

/** `x` with the sign flipped in the lanes where `signs` holds -0.0f (and kept where +0.0f). */
inline Batch flipSigns (Batch x, Batch signs) { return { _mm_xor_ps (x.v, signs.v) }; }

/** Lanes of `ifSet` where the mask is set, of `ifClear` elsewhere. */
inline Batch select (Batch mask, Batch ifSet, Batch ifClear)
{
    return { _mm_or_ps (_mm_and_ps (mask.v, ifSet.v), _mm_andnot_ps (mask.v, ifClear.v)) };
}

/** Set in the lanes that hold a finite number. */
inline Batch finiteMask (Batch x)
{
    const auto magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x.v);
    return { _mm_cmplt_ps (magnitude, _mm_set1_ps (__builtin_inff())) };
}

inline bool allSet (Batch mask) { return _mm_movemask_ps (mask.v) == 0xf; }

/** Set in the lanes whose index, counted from `firstLane`, is at least `threshold`. */
inline Batch laneIndexAtLeast (int firstLane, int threshold)
{
    const auto index = _mm_add_ps (_mm_set1_ps ((float) firstLane), _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f));
    return { _mm_cmpge_ps (index, _mm_set1_ps ((float) threshold)) };
}

/** Lane i of the result is the sum of the lanes of rows[i]. */
inline Batch sumOfEachRow (const Batch (&rows)[Batch::width])
{
    auto r0 = rows[0].v, r1 = rows[1].v, r2 = rows[2].v, r3 = rows[3].v;
    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    return { _mm_add_ps (_mm_add_ps (r0, r1), _mm_add_ps (r2, r3)) };
}
