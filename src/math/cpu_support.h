#pragma once

// Whether this build carries the AVX forms of the batched force kernels and
// the processor it runs on can execute them. The answer decides only how fast
// the kernels run, never what they give.
bool avxKernelsUsable();
