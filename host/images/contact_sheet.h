#pragma once

#include <string>
#include <vector>

#include "images/image.h"

// A grid of thumbnails of chosen frames, each with a label under it.
class ContactSheet {
  public:
    static constexpr int kMaxCells = 16;

    // Up to kMaxCells frame numbers spread evenly from the first frame to the
    // last, both included, in rising order.
    static std::vector<int> chooseFrames(int frameCount);

    void add(const Image& frame, const std::string& label);
    bool empty() const { return cells_.empty(); }
    Image compose() const;

  private:
    struct Cell {
        Image thumbnail;
        std::string label;
    };
    std::vector<Cell> cells_;
};
