#pragma once

// Thrown by value by Mat3::inverse and Mat4::inverse when elimination meets a
// pivot that is exactly zero (or NaN).
struct SingularMatrix {};
