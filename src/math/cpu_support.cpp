#include "math/cpu_support.h"

bool avxKernelsUsable() {
#if defined(ZORBEL_AVX_KERNELS)
    // The runtime's own record of the processor, filled in once when it loads
    // (the init call returns at once after that): nothing kept here.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
#else
    return false;
#endif
}
