/*
 * Turns a run's boundary trace and its glTF output into numbers that tests can compare. From the
 * trace, tracedFrames gathers raw vertices and the matrix read back before them, and world applies
 * that matrix; from the file, drawingAt rebuilds positions out of morph targets. floatSteps
 * measures how far two such coordinates lie apart, and glbInPage recovers the file's bytes from a
 * page.
 */
#include "story_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "glb_file.h"
#include "trace/boundary_trace.h"
#include "trace/hex_float.h"

namespace {

// A word that does not parse fails the test yet still fills its place, so later values keep their
// index.
std::vector<double> numbers(const std::vector<std::string>& words, std::size_t from) {
    std::vector<double> values;
    for (std::size_t i = from; i < words.size(); ++i) {
        double value = 0;
        EXPECT_TRUE(parseHexFloat(words[i], value)) << words[i];
        values.push_back(value);
    }
    return values;
}

}  // namespace

std::vector<TracedFrame> tracedFrames(const std::string& path) {
    std::ifstream in(path);
    std::vector<TracedFrame> frames;
    // These outlive a single frame: a glBegin or box takes the latest values traced before it.
    std::array<double, 16> modelView{};
    std::vector<double> translation, rotation;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> words = traceWords(line);
        if (words.empty()) {
            continue;
        }
        const std::string& call = words[0];
        if (call == "export" && words.size() > 1 && words[1] == "redraw_driver") {
            frames.emplace_back();
        } else if (frames.empty()) {
            continue;
        } else if (call == "getTime" && std::isnan(frames.back().time)) {
            // The time starts as NAN, so later clock readings in the same frame are passed over.
            frames.back().time = numbers(words, 2).at(0);
        } else if (call == "glGetFloatv" && words.at(1) == "0xba6") {
            const std::vector<double> m = numbers(words, 3);
            std::copy(m.begin(), m.end(), modelView.begin());
        } else if (call == "glBegin") {
            frames.back().ballMatrix = modelView;
        } else if (call == "glVertex3d") {
            const std::vector<double> v = numbers(words, 1);
            frames.back().vertices.push_back({v.at(0), v.at(1), v.at(2)});
        } else if (call == "glTranslatef") {
            translation = numbers(words, 1);
        } else if (call == "glRotatef") {
            rotation = numbers(words, 1);
        } else if (call == "box") {
            const std::vector<double> size = numbers(words, 1);
            std::copy(translation.begin(), translation.end(), frames.back().boxTranslation.begin());
            std::copy(rotation.begin(), rotation.end(), frames.back().boxRotation.begin());
            std::copy(size.begin(), size.end(), frames.back().boxSize.begin());
        }
    }
    return frames;
}

std::array<float, 3> world(const std::array<double, 16>& m, const std::array<double, 3>& v) {
    std::array<float, 3> result{};
    for (int r = 0; r < 3; ++r) {
        // Columns lie one after another, so m[12] to m[14] hold the translation. The sum is made
        // in double and rounded to float once.
        result[r] = static_cast<float>(m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r]);
    }
    return result;
}

std::vector<float> drawingAt(const tinygltf::Model& model, int node, float time, int primitive) {
    const tinygltf::Primitive& p =
        model.meshes.at(model.nodes.at(node).mesh).primitives.at(primitive);
    const std::vector<float> weights = sampledAt(model, node, "weights", time);
    std::vector<float> positions = floatsOf(model, p.attributes.at("POSITION"));
    EXPECT_EQ(weights.size(), p.targets.size());
    // The size check above does not end the test, so the loop stops at the shorter list.
    for (std::size_t t = 0; t < p.targets.size() && t < weights.size(); ++t) {
        if (weights[t] != 0) {
            const std::vector<float> target = floatsOf(model, p.targets[t].at("POSITION"));
            for (std::size_t i = 0; i < positions.size(); ++i) {
                positions[i] += weights[t] * target[i];
            }
        }
    }
    return positions;
}

long floatSteps(float a, float b) {
    const auto ordered = [](float f) {
        std::int32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        // A negative float's bits grow with its magnitude, so the magnitude is negated to give
        // numeric order; both zeros become 0, and 0x3f800000 and 0x3f800001 are one step apart.
        return bits < 0 ? -static_cast<long>(bits & 0x7fffffff) : static_cast<long>(bits);
    };
    return std::labs(ordered(a) - ordered(b));
}

std::string glbInPage(const std::string& page) {
    const std::string start = "id=\"bake-glb\">";
    const std::size_t from = page.find(start);
    if (from == std::string::npos) {
        ADD_FAILURE() << "the page holds no glb";
        return "";
    }
    const std::size_t end = page.find("</script>", from);
    std::string bytes;
    unsigned value = 0;
    int bits = 0;
    for (std::size_t i = from + start.size(); i < end; ++i) {
        const char c = page[i];
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // strchr also matches the string's terminator, so a zero byte is ruled out first.
        const char* digit = c == 0 ? nullptr : std::strchr(digits, c);
        if (digit == nullptr) {
            continue;  // line breaks and padding
        }
        // Six bits enter at the low end, and a byte leaves once eight wait. For "TW", 19 and 22
        // make 1238 in 12 bits; shifted right by 4 that gives 77, 'M', and 4 bits stay for the
        // next digit.
        value = value << 6 | static_cast<unsigned>(digit - digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return bytes;
}
