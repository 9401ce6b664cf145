#pragma once

#include <cstddef>
#include <vector>

#include "session/host_session.h"

// The plug-in's controls as a host shows them: one slider a control, in
// registration order, with its label, range, step and default exactly as
// registered. Dragging moves in the control's steps; Ctrl+click types any
// value, one outside the range too, which is passed on and marked. Each
// control has a reset to its default, and one resets them all. A value set
// here is what the plug-in reads from its next read on.
class ControlsPanel {
  public:
    // Draws the panel into the current ImGui window.
    void draw(HostSession& session);

    // The controls of the last draw, as places in session.controls().
    const std::vector<std::size_t>& rowsDrawn() const { return rowsDrawn_; }

  private:
    void drawRow(HostSession& session, std::size_t index);

    std::vector<std::size_t> rowsDrawn_;
};
