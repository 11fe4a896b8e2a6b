// Deliberately wrong, for the instruction check to catch: 256-bit code outside the kernel's
// namespace. Compiled with -mavx2 into an object of its own and linked into nothing.
#include <immintrin.h>

void addEightFloats (float* sum, const float* values)
{
    _mm256_storeu_ps (sum, _mm256_add_ps (_mm256_loadu_ps (sum), _mm256_loadu_ps (values)));
}
