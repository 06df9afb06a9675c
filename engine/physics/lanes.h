#pragma once
// Four-lane float arithmetic for the physics' hot loops where SSE2 is there (elsewhere the
// callers keep their scalar code). Each lane's result is bit for bit the scalar operation's:
// no fused multiply-adds, no reordering.

#include "engine/math/vec.h"

// MS_PHYSICS_NO_LANES keeps the scalar code on such a machine too (to test it).
#if defined(__SSE2__) && !defined(MS_PHYSICS_NO_LANES)
#include <emmintrin.h>
#define MS_PHYSICS_LANES 1

namespace engine::lanes {

// (v.x, v.y, v.z, 0).
inline __m128 Load(const Vec3& v) {
  // An unaligned 8-byte load (a Vec3 is only 4-byte aligned).
  const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.x)));
  return _mm_movelh_ps(xy, _mm_load_ss(&v.z));
}

// The first three lanes into v.
inline void Store(Vec3& v, __m128 lanes) {
  _mm_storel_pi(reinterpret_cast<__m64*>(&v.x), lanes);
  _mm_store_ss(&v.z, _mm_movehl_ps(lanes, lanes));
}

// Whether every lane is within [-limit, limit] (NaN is not).
inline bool AllWithin(__m128 v, float limit) {
  const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
  return _mm_movemask_ps(_mm_cmple_ps(magnitude, _mm_set1_ps(limit))) == 0xf;
}

// Bits 0..2 set where a <= b in the first three lanes.
inline int LessEqual3(__m128 a, __m128 b) {
  return _mm_movemask_ps(_mm_cmple_ps(a, b)) & 0x7;
}

}  // namespace engine::lanes
#endif
