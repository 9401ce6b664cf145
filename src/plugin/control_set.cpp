/*
 * Holds the table of sliders and hands it to the host one row at a time. The table is a
 * compile-time constant checked against the control identifiers, so a misplaced row stops the
 * build. Registration keeps no state of its own, which lets init repeat it through whichever
 * callback table is current.
 */
#include "plugin/control_set.h"

constexpr ControlDeclaration controlDeclarations[kControlCount] = {
    {ControlId::StartX, "start x", -5.0f, 5.0f, 0.01f, 2.0f},
    {ControlId::StartY, "start y", 0.0f, 5.0f, 0.01f, 0.8506508f},
    {ControlId::StartZ, "start z", -30.0f, -10.0f, 0.01f, -20.0f},
    {ControlId::EndX, "end x", -5.0f, 5.0f, 0.01f, -4.0f},
    {ControlId::EndY, "end y", 0.0f, 5.0f, 0.01f, 0.8506508f},
    {ControlId::EndZ, "end z", -30.0f, -10.0f, 0.01f, -20.0f},
    {ControlId::WallX, "wall x", 0.0f, 20.0f, 1.0f, 3.0f},
    {ControlId::WallY, "wall y", -100.0f, 20.0f, 1.0f, -20.0f},
    {ControlId::WallZ, "wall z", -100.0f, 0.0f, 1.0f, -40.0f},
    {ControlId::WallRotate, "wall rotate", 0.0f, 360.0f, 1.0f, 0.0f},
    {ControlId::WallWidth, "wall width", 10.0f, 50.0f, 1.0f, 20.0f},
    {ControlId::WallLength, "wall length", 10.0f, 80.0f, 1.0f, 40.0f},
    {ControlId::WallHeight, "wall height", 10.0f, 80.0f, 1.0f, 50.0f},
    {ControlId::VelocityZ, "velocity z", 0.0f, 20.0f, 0.01f, 5.0f},
    {ControlId::StylisedMode, "zorbel", 0.0f, 1.0f, 1.0f, 0.0f},
    {ControlId::BackPosition, "back position", -5.0f, -2.0f, 1.0f, -2.0f},
    {ControlId::BackTime, "back time", 1.0f, 30.0f, 1.0f, 3.0f},
    // The default lies below the minimum; the host gets it as it stands.
    {ControlId::BackInterval, "back interval", 1.0f, 10.0f, 1.0f, 0.5f},
    {ControlId::Bounce, "bounce", 0.1f, 1.0f, 0.1f, 0.5f},
};

// One row per control, in identifier order: a row left out would leave an
// all-zero declaration in the table.
constexpr bool declaredInIdentifierOrder() {
    for (int i = 0; i < kControlCount; ++i) {
        // Identifiers start at 1 and rows at 0, so row 0 must carry identifier 1 and row 18
        // identifier 19.
        if (static_cast<int>(controlDeclarations[i].id) != i + 1) {
            return false;
        }
    }
    return true;
}
static_assert(declaredInIdentifierOrder());

void registerControls(const HostCallbacks& callbacks) {
    for (const ControlDeclaration& c : controlDeclarations) {
        // The callback is called unchecked, so addControl must be set beforehand; init tests it.
        // The labels are string literals and stay valid after the call.
        callbacks.addControl(static_cast<int>(c.id), c.label, c.minimum, c.maximum, c.step,
                             c.defaultValue);
    }
}
