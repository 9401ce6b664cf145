/*
 * Turns .glb bytes into a tinygltf model and answers questions about it for the tests, and runs an
 * outside validator on a file. Animation lookups find a channel by node and path, follow it to its
 * sampler, and pass the sampler's accessor indices to floatsOf, which copies the numbers out of
 * the binary buffer. Problems are mostly recorded as non-fatal gtest failures, so a helper still
 * returns a value to its caller.
 */
#include "glb_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <cstring>

tinygltf::Model readGlb(const std::string& bytes) {
    tinygltf::TinyGLTF gltf;
    tinygltf::Model model;
    std::string error, warning;
    const bool read = gltf.LoadBinaryFromMemory(
        &model, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
        static_cast<unsigned>(bytes.size()));
    EXPECT_TRUE(read) << error;
    // A file that loads but draws a warning fails the test too.
    EXPECT_EQ(warning, "");
    return model;
}

std::vector<float> floatsOf(const tinygltf::Model& model, int index) {
    const tinygltf::Accessor& accessor = model.accessors.at(index);
    EXPECT_EQ(accessor.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
    const tinygltf::BufferView& view = model.bufferViews.at(accessor.bufferView);
    const tinygltf::Buffer& buffer = model.buffers.at(view.buffer);
    // Floats, not elements: 60 VEC3 vertices make 180 values, or 720 bytes.
    const std::size_t count =
        accessor.count * static_cast<std::size_t>(tinygltf::GetNumComponentsInType(accessor.type));
    std::vector<float> values(count);
    // The view's offset counts from the buffer's start, the accessor's from the view's, so the two
    // add up.
    const std::size_t offset = view.byteOffset + accessor.byteOffset;
    EXPECT_LE(offset + count * sizeof(float), buffer.data.size());
    std::memcpy(values.data(), buffer.data.data() + offset, count * sizeof(float));
    return values;
}

int nodeNamed(const tinygltf::Model& model, const std::string& name) {
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        if (model.nodes[i].name == name) {
            return static_cast<int>(i);
        }
    }
    ADD_FAILURE() << "no node named " << name;
    return -1;
}

std::vector<float> channelValues(const tinygltf::Model& model, int node, const std::string& path) {
    for (const tinygltf::Animation& animation : model.animations) {
        for (const tinygltf::AnimationChannel& channel : animation.channels) {
            if (channel.target_node == node && channel.target_path == path) {
                const tinygltf::AnimationSampler& sampler = animation.samplers.at(channel.sampler);
                EXPECT_EQ(sampler.interpolation, "STEP");
                return floatsOf(model, sampler.output);
            }
        }
    }
    return {};
}

std::vector<float> sampledAt(const tinygltf::Model& model, int node, const std::string& path,
                             float time) {
    for (const tinygltf::Animation& animation : model.animations) {
        for (const tinygltf::AnimationChannel& channel : animation.channels) {
            if (channel.target_node != node || channel.target_path != path) {
                continue;
            }
            const tinygltf::AnimationSampler& sampler = animation.samplers.at(channel.sampler);
            EXPECT_EQ(sampler.interpolation, "STEP");
            const std::vector<float> times = floatsOf(model, sampler.input);
            const std::vector<float> values = floatsOf(model, sampler.output);
            std::size_t key = 0;
            // Stops at the last key not after time: with keys 0, 0.5 and 1, time 0.7 gives key 1.
            // A time past the end stays on the last key.
            while (key + 1 < times.size() && times[key + 1] <= time) {
                ++key;
            }
            // Values per key, whatever the path: 2 keys with 6 values give 3, and key 1 takes
            // values 3 to 5.
            const std::size_t width = values.size() / times.size();
            return {values.begin() + key * width, values.begin() + (key + 1) * width};
        }
    }
    return {};
}

Validation validateGlb(const std::string& path) {
    const std::string command =
        std::string("'") + NODE_PATH + "' '" + GLTF_VALIDATOR + "' '" + path + "' 2>&1";
    Validation result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return result;
    }
    char chunk[4096];
    // Reads until the pipe ends, so the validator has finished writing before pclose waits for it.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
        result.report.append(chunk, n);
    }
    const int status = pclose(pipe);
    // A validator ended by a signal has no exit code and reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
