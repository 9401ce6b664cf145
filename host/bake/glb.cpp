#include "bake/glb.h"

#include <sstream>

#include "bake/recording_model.h"

Glb glbOf(const DrawRecording& recording) {
    std::ostringstream out;
    RecordingModel model(recording);
    Glb glb;
    glb.notes = model.write(out);
    glb.bytes = out.str();
    glb.frameTimes = model.frameTimes();
    return glb;
}
