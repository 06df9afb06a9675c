#pragma once
#include <cstdint>

namespace engine {

// How fog thickens with distance. The values are the authored integers of scene looks.
enum class FogMode : int32_t { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

}  // namespace engine
