/*
 * Bakes a recording through RecordingModel, either straight to a stream, leaving bytes empty, or
 * through a string stream into bytes.
 */
#include "bake/glb.h"

#include <sstream>
#include <utility>

#include "bake/recording_model.h"

Glb writeGlb(const DrawRecording& recording, std::ostream& out) {
    RecordingModel model(recording);
    Glb glb;
    glb.notes = model.write(out);
    glb.frameTimes = model.frameTimes();
    return glb;
}

Glb glbOf(const DrawRecording& recording) {
    std::ostringstream out;
    Glb glb = writeGlb(recording, out);
    glb.bytes = std::move(out).str();
    return glb;
}
