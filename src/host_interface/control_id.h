#pragma once

#include <cstdint>

// Identifiers of the model's 19 slider controls, as the host knows them.
enum class ControlId : std::int32_t {
    StartX = 1,
    StartY,
    StartZ,
    EndX,
    EndY,
    EndZ,
    WallX,
    WallY,
    WallZ,
    WallRotate,
    WallWidth,
    WallLength,
    WallHeight,
    VelocityZ,
    StylisedMode,
    BackPosition,
    BackTime,
    BackInterval,
    Bounce,
};

// The identifiers run from 1 without a gap.
constexpr int kControlCount = static_cast<int>(ControlId::Bounce);
