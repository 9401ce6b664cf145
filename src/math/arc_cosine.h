#pragma once

// The arc cosine in radians, in [0, pi], rounded to the nearest double: the
// exact value is approximated within 2^-100 of itself and then rounded once,
// so a result can only be off when the exact value lies that close to half
// way between two doubles. It uses nothing but IEEE double arithmetic and
// square roots, so it gives the same bits on every platform, whatever the C
// runtime's acos would give there. A NaN gives itself, quietened; any other
// argument outside [-1, 1] gives the positive quiet NaN, as glibc's acos
// does, but sets no errno.
double arcCosine(double x);
