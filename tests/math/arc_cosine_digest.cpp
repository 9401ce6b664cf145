// Prints a digest of arcCosine's result bits over the whole sweep, for the
// same program built for another platform to compare with. For information
// it also counts the arguments on which the C runtime's own acos differs.
//
//   arc_cosine_digest [53|64]
//
// On x86 the argument first sets the x87 precision control to 53 or 64 bits,
// as a Windows host or a MinGW start-up leaves it; the result must not care.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "arc_cosine_sweep.h"
#include "math/arc_cosine.h"
#include "support/fnv1a.h"

#if defined(_WIN32) && defined(__i386__)
#include <float.h>
#endif

namespace {

double (*volatile libraryArcCosine)(double) = std::acos;

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 ||
        (argc == 2 && std::strcmp(argv[1], "53") != 0 && std::strcmp(argv[1], "64") != 0)) {
        std::fprintf(stderr, "usage: arc_cosine_digest [53|64]\n");
        return 2;
    }
#if defined(_WIN32) && defined(__i386__)
    if (argc == 2) {
        _controlfp(std::strcmp(argv[1], "53") == 0 ? _PC_53 : _PC_64, _MCW_PC);
    }
#endif
    Fnv1a digest;
    long count = 0;
    long libraryDiffers = 0;
    arc_cosine_sweep::forEach([&](double x) {
        const double y = arcCosine(x);
        const double library = libraryArcCosine(x);
        digest.add(std::bit_cast<std::uint64_t>(y));
        ++count;
        if (!(std::bit_cast<std::uint64_t>(y) == std::bit_cast<std::uint64_t>(library) ||
              (std::isnan(y) && std::isnan(library)))) {
            ++libraryDiffers;
        }
    });
    std::printf("arcCosine over %ld arguments: digest %016llx\n", count,
                static_cast<unsigned long long>(digest.value));
    std::printf("the C runtime's acos differs on %ld of them (%.3f%%)\n", libraryDiffers,
                100.0 * static_cast<double>(libraryDiffers) / static_cast<double>(count));
    return 0;
}
