#include "bake/glb.h"

#include <sstream>

#include "bake/recording_model.h"

std::vector<std::string> writeGlb(const DrawRecording& recording, std::ostream& out) {
    return RecordingModel(recording).write(out);
}

Glb glbOf(const DrawRecording& recording) {
    std::ostringstream out;
    std::vector<std::string> notes = writeGlb(recording, out);
    return {out.str(), std::move(notes)};
}

void checkGlbFrame(const DrawRecording& recording, std::size_t frame) {
    RecordingModel::checkFrame(recording, frame);
}

void checkGlbTimes(const std::vector<double>& times) {
    RecordingModel::keyTimes(times);
}
