#pragma once

// The arc cosine in radians, in [0, pi], rounded to the nearest double. A
// quick approximation within 2^-63 of the exact value decides the rounding
// unless it lies that close to half way between two doubles; then one within
// 2^-100 does, so a result can only be off when the exact value lies closer
// than that to half way. It uses nothing but IEEE double arithmetic and
// square roots, so it gives the same bits on every platform, whatever the C
// runtime's acos would give there. A NaN gives itself, quietened; any other
// argument outside [-1, 1] gives the positive quiet NaN, as glibc's acos
// does, but sets no errno.
double arcCosine(double x);
