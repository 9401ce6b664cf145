// The lanes kernel of the link runs built for AVX (src/CMakeLists.txt gives
// this file -mavx), used where the processor has it.

#include "particles/link_run_lanes.h"

void workOutLinkChunkAvx(LinkChunk& c) {
    workOutLinkLanesOfChunk(c);
}
