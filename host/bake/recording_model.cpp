// The recording's glTF model made and written: the frames' times and the animation's channels.
#include <tiny_gltf.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "bake/recording_model.h"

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
    frameTimes();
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

// The frames' times as the animation's keyframe times.
void RecordingModel::frameTimes() {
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
    std::vector<double> times;
    for (const DrawRecording::Frame& frame : frames) {
        times.push_back(frame.time);
    }
    times_ = keyTimes(times);
}

std::vector<float> RecordingModel::keyTimes(const std::vector<double>& times) {
    const double shift = !times.empty() && times[0] < 0 ? -times[0] : 0;
    std::vector<float> keys;
    for (std::size_t f = 0; f < times.size(); ++f) {
        keys.push_back(finite(times[f] + shift, frameText(f) + "'s time"));
        if (f > 0 && !(keys[f] > keys[f - 1])) {
            throw std::runtime_error(frameText(f) + "'s time is not after " + frameText(f - 1) +
                                     "'s as a float; a glTF animation needs increasing times");
        }
    }
    return keys;
}

// The played frames' times, made when the first channel needs them.
int RecordingModel::timesAccessor() {
    if (timesAccessor_ < 0) {
        timesAccessor_ = builder_.floats(times_, TINYGLTF_TYPE_SCALAR, true);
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
