#include "math/cpu_support.h"

bool avxKernelsUsable() {
#if defined(ZORBEL_AVX_KERNELS)
    static const bool usable = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return usable;
#else
    return false;
#endif
}
