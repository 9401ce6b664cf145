// The recording's glTF model made and written: the frames' times, the animation's channels and
// the names.
#include <tiny_gltf.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "bake/recording_model.h"

RecordingModel::RecordingModel(const DrawRecording& recording)
    : recording_(recording),
      subject_(recording.modelName.empty() ? "drawing" : recording.modelName) {}

std::string RecordingModel::frameText(std::size_t frame) {
    return "frame " + std::to_string(frame);
}

float RecordingModel::finite(double value, const std::string& what) {
    const float f = static_cast<float>(value);
    if (!std::isfinite(f)) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        throw std::runtime_error(what + " is not a finite float (" + text +
                                 "); glTF holds only finite floats");
    }
    return f;
}

std::vector<std::string> RecordingModel::write(std::ostream& out) {
    keyTimes();
    builder_.model.scenes[0].name = subject_ + " scene";
    camera();
    std::vector<std::vector<Drawn>> frames = drawnFrames();
    bool drewAnything = false;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        drewAnything = drewAnything || !frames[f].empty() || !recording_.frames[f].boxes.empty();
    }
    lights();
    if (drewAnything) {
        shapes(frames);
        boxes();
    } else {
        notes_.push_back("the plug-in drew nothing: the file holds an empty scene");
    }
    if (!animation_.channels.empty()) {
        animation_.name = "played frames";
        builder_.model.animations.push_back(animation_);
    }
    if (!builder_.write(out)) {
        throw std::runtime_error("the glTF file could not be written");
    }
    return notes_;
}

// The frames' times as the animation's keyframe times, and one more where
// the last frame's step ends: a player holds it as long as each other frame.
void RecordingModel::keyTimes() {
    const auto& frames = recording_.frames;
    if (frames.empty()) {
        return;
    }
    // glTF's animation time starts at 0: a story from an earlier time
    // is moved, as a whole.
    const double shift = frames[0].time < 0 ? -frames[0].time : 0;
    if (shift != 0) {
        notes_.push_back("the frames start at t = " + std::to_string(frames[0].time) +
                         "; glTF's time starts at 0, so the animation runs " +
                         std::to_string(shift) + " later");
    }
    std::vector<float> times;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        times.push_back(finite(frames[f].time + shift, frameText(f) + "'s time"));
        if (f > 0 && !(times[f] > times[f - 1])) {
            throw std::runtime_error(frameText(f) + "'s time is not after " + frameText(f - 1) +
                                     "'s as a float; a glTF animation needs increasing times");
        }
    }
    times_ = times;
    keyTimes_ = times;
    // The step is the last one the host took; a single frame has none.
    if (frames.size() > 1) {
        const double last = frames.back().time + shift;
        const float end = finite(last + (last - (frames[frames.size() - 2].time + shift)),
                                 "the end of the last frame's step");
        if (end > times.back()) {
            keyTimes_.push_back(end);
        }
    }
}

// The played frames' times, made when the first channel needs them.
int RecordingModel::timesAccessor() {
    if (timesAccessor_ < 0) {
        timesAccessor_ = builder_.floats(keyTimes_, TINYGLTF_TYPE_SCALAR, true);
    }
    return timesAccessor_;
}

// An animation channel of node's path, STEP, with its values at the
// times of the input accessor.
void RecordingModel::animate(int node, const std::string& path, int input,
                             const std::vector<float>& values, int type) {
    tinygltf::AnimationSampler sampler;
    sampler.input = input;
    sampler.output = builder_.floats(values, type, false);
    sampler.interpolation = "STEP";
    animation_.samplers.push_back(sampler);
    tinygltf::AnimationChannel channel;
    channel.sampler = static_cast<int>(animation_.samplers.size() - 1);
    channel.target_node = node;
    channel.target_path = path;
    animation_.channels.push_back(channel);
}

void RecordingModel::animateFrames(int node, const std::string& path, std::vector<float> values,
                                   int type) {
    const std::size_t width = values.size() / times_.size();
    const std::vector<float> last(values.end() - static_cast<std::ptrdiff_t>(width), values.end());
    for (std::size_t k = times_.size(); k < keyTimes_.size(); ++k) {
        values.insert(values.end(), last.begin(), last.end());
    }
    animate(node, path, timesAccessor(), values, type);
}

std::string RecordingModel::unique(std::set<std::string>& taken, const std::string& name) {
    std::string given = name;
    for (int n = 2; !taken.insert(given).second; ++n) {
        given = name + " " + std::to_string(n);
    }
    return given;
}

int RecordingModel::node(const std::string& name) {
    return builder_.node(unique(nodeNames_, name));
}
