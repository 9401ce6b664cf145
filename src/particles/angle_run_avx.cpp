// The lanes kernels of the angle runs built for AVX (src/CMakeLists.txt gives
// this file -mavx), used where the processor has it.

#include "particles/angle_run_lanes.h"

bool workOutCornersAvx(AngleChunk& c) {
    return workOutCornersOfChunk(c);
}

void workOutPushesAvx(AngleChunk& c) {
    workOutPushesOfChunk(c);
}
