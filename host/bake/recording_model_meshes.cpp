// The recording model's meshes: materials, each frame's drawn primitives, the shapes as morph
// targets.
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "bake/gl_primitive.h"
#include "bake/recording_model.h"

namespace {

// Room for a story of several seconds in one mesh; a longer run takes more.
constexpr std::size_t kTargetsPerMesh = 256;

constexpr GltfBuilder::Vec3f kNoNormal = {0, 0, 1};

// A primitive's identity across frames: what must match for two frames'
// drawings to be one mesh with two morph targets.
using PrimitiveKey = std::tuple<int, std::size_t, std::size_t>;  // mode, material, vertices

}  // namespace

RecordingModel::Vec3f RecordingModel::finite3(const DrawRecording::Vec3& v,
                                              const std::string& what) {
    return {finite(v[0], what), finite(v[1], what), finite(v[2], what)};
}

// A unit normal; kNoNormal for one of length 0, which glTF cannot hold.
RecordingModel::Vec3f RecordingModel::unit(const DrawRecording::Vec3& n, const std::string& what) {
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length == 0) {
        return kNoNormal;
    }
    return finite3({n[0] / length, n[1] / length, n[2] / length}, what);
}

std::size_t RecordingModel::material(const DrawRecording::Colour& colour, bool lit,
                                     const std::string& user, const std::string& what) {
    // Unlit, OpenGL shows the current colour, which no traced call
    // changes from its white; lit, the diffuse material is the colour.
    Colour c =
        lit ? Colour{finite(colour[0], what), finite(colour[1], what), finite(colour[2], what)}
            : Colour{1, 1, 1};
    for (float& v : c) {
        v = std::clamp(v, 0.0f, 1.0f);
    }
    const auto key = std::make_pair(c, lit);
    const auto found = materials_.find(key);
    if (found != materials_.end()) {
        return found->second;
    }
    tinygltf::Material m;
    m.name = unique(materialNames_, user + (lit ? " colour" : ", unlit"));
    m.pbrMetallicRoughness.baseColorFactor = {c[0], c[1], c[2], 1.0};
    // Plain diffuse, as the drawing's material has no specular part.
    m.pbrMetallicRoughness.metallicFactor = 0;
    m.pbrMetallicRoughness.roughnessFactor = 1;
    // Both sides lit, as the host lights them.
    m.doubleSided = true;
    if (!lit) {
        m.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
        builder_.use("KHR_materials_unlit");
    }
    builder_.model.materials.push_back(m);
    return materials_[key] = builder_.model.materials.size() - 1;
}

std::vector<std::vector<RecordingModel::Drawn>> RecordingModel::drawnFrames() {
    std::vector<std::vector<Drawn>> frames;
    bool zeroNormal = false, dropped = false;
    std::vector<std::size_t> order;
    for (std::size_t f = 0; f < recording_.frames.size(); ++f) {
        const std::string what = frameText(f) + ": a vertex";
        std::vector<Drawn>& drawn = frames.emplace_back();
        for (const DrawRecording::Primitive& primitive : recording_.frames[f].primitives) {
            Drawn d;
            if (!gltfVertices(primitive.mode, primitive.vertices.size(), d.mode, order)) {
                dropped = dropped || !primitive.vertices.empty();
                continue;
            }
            d.material =
                material(primitive.colour, primitive.lit, subject_, frameText(f) + ": a colour");
            for (std::size_t i : order) {
                const DrawRecording::Vertex& v = primitive.vertices[i];
                d.positions.push_back(finite3(v.position, what));
                d.normals.push_back(unit(v.normal, what + "'s normal"));
                zeroNormal = zeroNormal || v.normal == DrawRecording::Vec3{0, 0, 0};
            }
            drawn.push_back(std::move(d));
        }
    }
    if (zeroNormal) {
        // The plug-in's own is that of a face whose corners coincide or
        // lie on a line: a face that covers nothing.
        notes_.push_back(
            "some vertices have a normal of length 0 (a degenerate face's); "
            "glTF needs unit normals, so the file gives them (0, 0, 1)");
    }
    if (dropped) {
        notes_.push_back(
            "primitives that OpenGL draws nothing of (too few vertices, "
            "unknown mode) are left out");
    }
    return frames;
}

// One mesh and node per distinct set of primitives, the frames that
// draw it as its morph targets; a long run's frames in meshes of at
// most kTargetsPerMesh, so that the weights grow with the frames, not
// with their square.
void RecordingModel::shapes(const std::vector<std::vector<Drawn>>& frames) {
    std::map<std::vector<PrimitiveKey>, std::vector<std::size_t>> framesOf;
    std::vector<std::vector<PrimitiveKey>> order;  // in the order they are first drawn
    for (std::size_t f = 0; f < frames.size(); ++f) {
        if (frames[f].empty()) {
            continue;
        }
        std::vector<PrimitiveKey> key;
        for (const Drawn& d : frames[f]) {
            key.emplace_back(d.mode, d.material, d.positions.size());
        }
        auto& list = framesOf[key];
        if (list.empty()) {
            order.push_back(key);
        }
        list.push_back(f);
    }
    if (order.size() > 1) {
        notes_.push_back(
            "the drawing changes shape between frames: " + std::to_string(order.size()) +
            " shapes, each a node of its own shown by an animated scale in "
            "its frames only");
    }
    bool split = false;
    for (std::size_t s = 0; s < order.size(); ++s) {
        const std::vector<std::size_t>& shapeFrames = framesOf[order[s]];
        const std::string name =
            order.size() == 1 ? subject_ : subject_ + ", shape " + std::to_string(s + 1);
        for (std::size_t from = 0; from < shapeFrames.size(); from += kTargetsPerMesh) {
            const std::size_t to = std::min(shapeFrames.size(), from + kTargetsPerMesh);
            split = split || from > 0;
            shape(frames, {shapeFrames.begin() + from, shapeFrames.begin() + to},
                  from == 0 ? name : name + ", from " + frameText(shapeFrames[from]));
        }
    }
    if (split) {
        notes_.push_back("the drawing's frames are in meshes of up to " +
                         std::to_string(kTargetsPerMesh) +
                         " morph targets, each a node shown by an animated scale in turn");
    }
}

// The shape's first frame is the mesh's own positions, so that a reader
// without morph targets still shows it whole; each later frame is a morph
// target holding its offset from there, made in double from the floats and
// rounded once, which a reader adds back in float.
void RecordingModel::shape(const std::vector<std::vector<Drawn>>& frames,
                           const std::vector<std::size_t>& shapeFrames, const std::string& name) {
    tinygltf::Mesh mesh;
    mesh.name = unique(meshNames_, name);
    const std::vector<Drawn>& first = frames[shapeFrames[0]];
    const auto offset = [](const Vec3f& to, const Vec3f& from) {
        return Vec3f{static_cast<float>(double(to[0]) - from[0]),
                     static_cast<float>(double(to[1]) - from[1]),
                     static_cast<float>(double(to[2]) - from[2])};
    };
    for (std::size_t p = 0; p < first.size(); ++p) {
        tinygltf::Primitive primitive;
        primitive.mode = first[p].mode;
        primitive.material = static_cast<int>(first[p].material);
        const std::size_t count = first[p].positions.size();
        primitive.attributes["POSITION"] = builder_.vectors(first[p].positions, true);
        primitive.attributes["NORMAL"] = builder_.vectors(first[p].normals, false);
        for (std::size_t t = 1; t < shapeFrames.size(); ++t) {
            const Drawn& d = frames[shapeFrames[t]][p];
            std::vector<Vec3f> positionChange(count), normalChange(count);
            for (std::size_t i = 0; i < count; ++i) {
                positionChange[i] = offset(d.positions[i], first[p].positions[i]);
                normalChange[i] = offset(d.normals[i], first[p].normals[i]);
            }
            primitive.targets.push_back({{"POSITION", builder_.vectors(positionChange, true)},
                                         {"NORMAL", builder_.vectors(normalChange, false)}});
        }
        mesh.primitives.push_back(primitive);
    }
    // Without the animation, the shape's first frame: every weight 0.
    const std::size_t targets = shapeFrames.size() - 1;
    if (targets > 0) {
        mesh.weights.assign(targets, 0.0);
        tinygltf::Value::Array names;
        for (std::size_t t = 1; t < shapeFrames.size(); ++t) {
            names.emplace_back(frameText(shapeFrames[t]));
        }
        tinygltf::Value::Object extras;
        extras["targetNames"] = tinygltf::Value(std::move(names));
        mesh.extras = tinygltf::Value(std::move(extras));
    }
    builder_.model.meshes.push_back(mesh);
    const int node = this->node(name);
    builder_.model.nodes[node].mesh = static_cast<int>(builder_.model.meshes.size() - 1);

    // The weights change only in the shape's own frames: none in its first,
    // then each later frame's target alone.
    const bool allFrames = shapeFrames.size() == times_.size();
    if (targets > 0) {
        std::vector<float> times, weights(shapeFrames.size() * targets, 0.0f);
        for (std::size_t t = 0; t < shapeFrames.size(); ++t) {
            times.push_back(times_[shapeFrames[t]]);
            if (t > 0) {
                weights[t * targets + t - 1] = 1.0f;
            }
        }
        if (allFrames) {
            animateFrames(node, "weights", weights, TINYGLTF_TYPE_SCALAR);
        } else {
            animate(node, "weights", builder_.floats(times, TINYGLTF_TYPE_SCALAR, true), weights,
                    TINYGLTF_TYPE_SCALAR);
        }
    }
    if (allFrames) {
        return;
    }
    // Shown in its frames, hidden in the others: a key where that changes.
    std::vector<float> changes, scale;
    std::size_t next = 0;
    bool shown = false;
    for (std::size_t f = 0; f < times_.size(); ++f) {
        const bool here = next < shapeFrames.size() && shapeFrames[next] == f;
        next += here ? 1 : 0;
        if (f == 0 || here != shown) {
            shown = here;
            changes.push_back(times_[f]);
            scale.insert(scale.end(), 3, shown ? 1.0f : 0.0f);
        }
    }
    builder_.model.nodes[node].scale.assign(scale.begin(), scale.begin() + 3);
    animate(node, "scale", builder_.floats(changes, TINYGLTF_TYPE_SCALAR, true), scale,
            TINYGLTF_TYPE_VEC3);
}
