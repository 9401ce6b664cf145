// One frame checked as the recording model would write it, so that a run can
// stop at the frame glTF cannot hold instead of at its end.
#include <vector>

#include "bake/gl_primitive.h"
#include "bake/recording_model.h"

void RecordingModel::checkFrame(const DrawRecording& recording, std::size_t f) {
    const DrawRecording::Frame& frame = recording.frames.at(f);
    const std::string what = frameText(f) + ": a vertex";
    std::vector<std::size_t> order;
    int mode = 0;
    for (const DrawRecording::Primitive& primitive : frame.primitives) {
        if (!gltfVertices(primitive.mode, primitive.vertices.size(), mode, order)) {
            continue;
        }
        materialColour(primitive.colour, primitive.lit, frameText(f) + ": a colour");
        for (std::size_t i : order) {
            finite3(primitive.vertices[i].position, what);
            unit(primitive.vertices[i].normal, what + "'s normal");
        }
    }
    for (std::size_t n = 0; n < frame.boxes.size(); ++n) {
        const std::string box = frameText(f) + ": box " + std::to_string(n + 1);
        materialColour(frame.boxes[n].colour, frame.boxes[n].lit, box + "'s colour");
        boxParts(frame.boxes[n], box);
    }
    // The file holds the lights of the first frame that draws.
    bool first = draws(frame);
    for (std::size_t g = 0; first && g < f; ++g) {
        first = !draws(recording.frames[g]);
    }
    if (first) {
        const DrawRecording::Vec3 centre = drawingCentre(frame);
        for (std::size_t l = 0; l < frame.lights.size(); ++l) {
            LightParts parts;
            lightParts(frame.lights[l], centre, "light " + std::to_string(l + 1), parts);
        }
    }
}
