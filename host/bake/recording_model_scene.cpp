// The recording model's scene around the drawing: the camera, the lights and the drawing library's
// boxes.
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "bake/recording_model.h"

namespace wt = world_transform;

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// The drawing library's box: the cube from (0, 0, 0) to (1, 1, 1), its
// faces outward, as a mesh per material.
int RecordingModel::boxMesh(std::size_t material) {
    if (cube_.empty()) {
        // Corner c is (c & 1, (c >> 1) & 1, (c >> 2) & 1); each face
        // counter-clockwise from outside.
        const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        const Vec3f normals[6] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                  {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
        std::vector<Vec3f> positions, faceNormals;
        std::vector<std::uint16_t> indices;
        for (int f = 0; f < 6; ++f) {
            const auto base = static_cast<std::uint16_t>(positions.size());
            for (int c : faces[f]) {
                positions.push_back({float(c & 1), float((c >> 1) & 1), float((c >> 2) & 1)});
                faceNormals.push_back(normals[f]);
            }
            indices.insert(indices.end(), {base, std::uint16_t(base + 1), std::uint16_t(base + 2),
                                           base, std::uint16_t(base + 2), std::uint16_t(base + 3)});
        }
        cube_ = {builder_.vectors(positions, true), builder_.vectors(faceNormals, false),
                 builder_.indices(indices)};
    }
    const auto found = boxMeshes_.find(material);
    if (found != boxMeshes_.end()) {
        return found->second;
    }
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.material = static_cast<int>(material);
    primitive.attributes = {{"POSITION", cube_[0]}, {"NORMAL", cube_[1]}};
    primitive.indices = cube_[2];
    tinygltf::Mesh mesh;
    mesh.name = unique(meshNames_, "block");
    mesh.primitives.push_back(primitive);
    builder_.model.meshes.push_back(mesh);
    return boxMeshes_[material] = static_cast<int>(builder_.model.meshes.size() - 1);
}

// The n-th box of each frame is one node while its material stays, "block n"
// (what the drawing library's box draws); a frame without it shows it at
// scale 0.
void RecordingModel::boxes() {
    const auto& frames = recording_.frames;
    std::map<std::pair<std::size_t, std::size_t>, int> nodes;  // (n, material) -> node
    std::map<int, std::vector<float>> translation, rotation, scale;
    bool sheared = false;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (std::size_t n = 0; n < frames[f].boxes.size(); ++n) {
            const DrawRecording::Box& box = frames[f].boxes[n];
            const std::string what = frameText(f) + ": box " + std::to_string(n + 1);
            const std::size_t m = material(box.colour, box.lit, "block", what + "'s colour");
            auto [slot, added] = nodes.try_emplace({n, m}, 0);
            if (added) {
                slot->second = node("block " + std::to_string(n + 1));
                builder_.model.nodes[slot->second].mesh = boxMesh(m);
                translation[slot->second].assign(frames.size() * 3, 0.0f);
                rotation[slot->second].assign(frames.size() * 4, 0.0f);
                for (std::size_t g = 0; g < frames.size(); ++g) {
                    rotation[slot->second][4 * g + 3] = 1.0f;
                }
                scale[slot->second].assign(frames.size() * 3, 0.0f);
            }
            wt::Parts parts;
            sheared = !wt::decompose(box.transform, parts) || sheared;
            const int node = slot->second;
            for (int c = 0; c < 3; ++c) {
                translation[node][3 * f + c] = finite(parts.translation[c], what);
                scale[node][3 * f + c] = finite(parts.scale[c] * box.size[c], what + "'s size");
            }
            for (int c = 0; c < 4; ++c) {
                rotation[node][4 * f + c] = finite(parts.rotation[c], what);
            }
        }
    }
    for (const auto& [key, node] : nodes) {
        tinygltf::Node& n = builder_.model.nodes[node];
        n.translation.assign(translation[node].begin(), translation[node].begin() + 3);
        n.rotation.assign(rotation[node].begin(), rotation[node].begin() + 4);
        n.scale.assign(scale[node].begin(), scale[node].begin() + 3);
        animateFrames(node, "translation", translation[node], TINYGLTF_TYPE_VEC3);
        animateFrames(node, "rotation", rotation[node], TINYGLTF_TYPE_VEC4);
        animateFrames(node, "scale", scale[node], TINYGLTF_TYPE_VEC3);
    }
    if (sheared) {
        notes_.push_back(
            "a box was drawn through a matrix that shears or projects; the "
            "file holds the nearest translation, rotation and scale");
    }
}

// The host's camera, at the host picture's aspect; its name says the
// picture's size, which a renderer must be given to show what the host did.
void RecordingModel::camera() {
    const DrawRecording::Camera& c = recording_.camera;
    tinygltf::Camera camera;
    camera.name = "host camera";
    if (c.width > 0 && c.height > 0) {
        camera.name += ", " + std::to_string(c.width) + "x" + std::to_string(c.height);
    }
    camera.type = "perspective";
    camera.perspective.yfov = c.yFovRadians;
    camera.perspective.aspectRatio = c.aspectRatio;
    camera.perspective.znear = c.zNear;
    camera.perspective.zfar = c.zFar;
    builder_.model.cameras.push_back(camera);
    const int node = this->node("host camera");
    place(node, wt::inverse(c.view), "the camera");
    builder_.model.nodes[node].camera = 0;
}

void RecordingModel::place(int node, const wt::Matrix& m, const std::string& what) {
    wt::Parts parts;
    wt::decompose(m, parts);
    tinygltf::Node& n = builder_.model.nodes[node];
    for (int c = 0; c < 3; ++c) {
        n.translation.push_back(finite(parts.translation[c], what));
    }
    for (int c = 0; c < 4; ++c) {
        n.rotation.push_back(finite(parts.rotation[c], what));
    }
}

// The lights of the first frame that draws, each as a directional light
// along the way its light reaches the drawing. OpenGL's light does not fade
// with distance, as a directional light does not, while a glTF point light
// falls off with the square of its distance; and a directional light's
// intensity is an illuminance, which renderers take as it is, without the
// photometric conversions a point light's candela go through. Its intensity
// is pi lux: a white diffuse surface facing it has the radiance pi / pi = 1,
// as OpenGL lights it. The node stands where the plug-in put its light.
void RecordingModel::lights() {
    const auto& frames = recording_.frames;
    std::size_t first = 0;
    while (first < frames.size() && frames[first].primitives.empty() &&
           frames[first].boxes.empty()) {
        ++first;
    }
    if (first == frames.size()) {
        return;
    }
    for (std::size_t f = first + 1; f < frames.size(); ++f) {
        const bool drew = !frames[f].primitives.empty() || !frames[f].boxes.empty();
        if (drew && !sameLights(frames[f].lights, frames[first].lights)) {
            notes_.push_back("the lights change in " + frameText(f) + "; the file holds those of " +
                             frameText(first));
            break;
        }
    }
    const DrawRecording::Vec3 centre = drawingCentre(frames[first]);
    for (std::size_t l = 0; l < frames[first].lights.size(); ++l) {
        const DrawRecording::Light& light = frames[first].lights[l];
        const std::string what = "light " + std::to_string(l + 1);
        const auto& p = light.position;
        // Towards the light, from the drawing.
        DrawRecording::Vec3 u = {p[0], p[1], p[2]};
        if (p[3] != 0) {
            for (int c = 0; c < 3; ++c) {
                u[c] = p[c] / p[3] - centre[c];
            }
        }
        const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (p[3] == 0 && length == 0) {
            continue;  // a light from no direction lights nothing
        }
        tinygltf::Light gltfLight;
        gltfLight.name = unique(lightNames_, subject_ + " light");
        for (double c : light.diffuse) {
            gltfLight.color.push_back(std::clamp(finite(c, what + "'s colour"), 0.0f, 1.0f));
        }
        gltfLight.type = "directional";
        gltfLight.intensity = kPi;
        const int node = this->node(gltfLight.name);
        tinygltf::Node& n = builder_.model.nodes[node];
        if (p[3] != 0) {
            for (int c = 0; c < 3; ++c) {
                n.translation.push_back(finite(p[c] / p[3], what + "'s position"));
            }
        }
        // The light shines along its -z: turned from +z to u. A light in the
        // drawing's very centre, or of a drawing without a vertex, shines
        // along -z.
        if (length > 0 && std::isfinite(length)) {
            double q[4] = {-u[1] / length, u[0] / length, 0, 1 + u[2] / length};
            if (q[3] < 1e-12) {
                q[0] = 1, q[1] = 0, q[3] = 0;
            }
            const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[3] * q[3]);
            for (double v : q) {
                n.rotation.push_back(finite(v / norm, what));
            }
        }
        builder_.model.lights.push_back(gltfLight);
        tinygltf::Value::Object reference;
        reference["light"] = tinygltf::Value(static_cast<int>(builder_.model.lights.size() - 1));
        n.extensions["KHR_lights_punctual"] = tinygltf::Value(reference);
    }
}

bool RecordingModel::sameLights(const std::vector<DrawRecording::Light>& a,
                                const std::vector<DrawRecording::Light>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.position == y.position && x.diffuse == y.diffuse;
           });
}

// The middle of what a frame draws: of its vertices' bounds, or where it
// draws none, of its boxes' corners.
DrawRecording::Vec3 RecordingModel::drawingCentre(const DrawRecording::Frame& frame) {
    DrawRecording::Vec3 low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
    auto add = [&](const DrawRecording::Vec3& p) {
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], p[c]);
            high[c] = std::max(high[c], p[c]);
        }
    };
    for (const auto& primitive : frame.primitives) {
        for (const auto& v : primitive.vertices) {
            add(v.position);
        }
    }
    if (low[0] > high[0]) {
        for (const auto& box : frame.boxes) {
            add(wt::transformPoint(box.transform, {0, 0, 0}));
            add(wt::transformPoint(box.transform, box.size));
        }
    }
    return {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
}
