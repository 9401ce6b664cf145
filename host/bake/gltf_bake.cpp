/*
 * Turns a recording into one animated glTF scene: Bake reads the frames into lists of drawn
 * primitives, then adds nodes, meshes and keyframes to one GltfBuilder and writes it out. run
 * fixes the order, since later steps use earlier results: the frame times come first, because the
 * animation channels refer to them, then the drawn primitives, whose material numbers decide which
 * frames share a mesh. Channels gather in animation_ and join the model at the end. A Bake serves
 * one run, as its members only grow. Remarks for the user pile up in notes_; finite throws for a
 * value that fits no float.
 */
#include "gltf_bake.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "gl_primitive.h"
#include "gltf_builder.h"
#include "world_transform.h"

namespace wt = world_transform;

namespace {

using Vec3f = GltfBuilder::Vec3f;
using Colour = std::array<float, 3>;

// Room for a story of several seconds in one mesh; a longer run takes more.
constexpr std::size_t kTargetsPerMesh = 256;

std::string frameText(std::size_t frame) {
    return "frame " + std::to_string(frame);
}

float finite(double value, const std::string& what) {
    // The test is on the float, so a finite double beyond its range fails too: 1e39 becomes
    // infinite, as float ends near 3.4e38.
    const float f = static_cast<float>(value);
    if (!std::isfinite(f)) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        throw std::runtime_error(what + " is not a finite float (" + text +
                                 "); glTF holds only finite floats");
    }
    return f;
}

Vec3f finite3(const DrawRecording::Vec3& v, const std::string& what) {
    return {finite(v[0], what), finite(v[1], what), finite(v[2], what)};
}

constexpr Vec3f kNoNormal = {0, 0, 1};

// A unit normal; kNoNormal for one of length 0, which glTF cannot hold.
Vec3f unit(const DrawRecording::Vec3& n, const std::string& what) {
    // Scaled in double, before the step to float. A NaN gives a length that is not 0, so it goes
    // on to finite3, which throws.
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length == 0) {
        return kNoNormal;
    }
    return finite3({n[0] / length, n[1] / length, n[2] / length}, what);
}

// A primitive as glTF draws it: OpenGL's quads and polygons become
// triangles, and what OpenGL would not draw (too few vertices) is dropped.
struct Drawn {
    int mode = TINYGLTF_MODE_TRIANGLES;
    std::size_t material = 0;
    std::vector<Vec3f> positions, normals;
};

// A primitive's identity across frames: what must match for two frames'
// drawings to be one mesh with two morph targets.
using PrimitiveKey = std::tuple<int, std::size_t, std::size_t>;  // mode, material, vertices

class Bake {
  public:
    explicit Bake(const DrawRecording& recording) : recording_(recording) {}

    std::vector<std::string> run(std::ostream& out) {
        frameTimes();
        camera();
        std::vector<std::vector<Drawn>> frames = drawnFrames();
        bool drewAnything = false;
        // A frame whose primitives were all dropped has an empty list here, so it counts as
        // drawing nothing unless it has boxes.
        for (std::size_t f = 0; f < frames.size(); ++f) {
            drewAnything =
                drewAnything || !frames[f].empty() || !recording_.frames[f].boxes.empty();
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
            // push_back takes a copy: a channel added after this would not reach the file.
            builder_.model.animations.push_back(animation_);
        }
        if (!builder_.write(out)) {
            throw std::runtime_error("the glTF file could not be written");
        }
        return notes_;
    }

  private:
    // The frames' times as the animation's keyframe times.
    void frameTimes() {
        const auto& frames = recording_.frames;
        if (frames.empty()) {
            return;
        }
        // glTF's animation time starts at 0: a story from an earlier time
        // is moved, as a whole.
        const double shift = frames[0].time < 0 ? -frames[0].time : 0;
        // Frames at -2, -1.5 and 0 run at 0, 0.5 and 2; a story that begins at 3 keeps its times.
        if (shift != 0) {
            notes_.push_back("the frames start at t = " + std::to_string(frames[0].time) +
                             "; glTF's time starts at 0, so the animation runs " +
                             std::to_string(shift) + " later");
        }
        std::vector<float> times;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            times.push_back(finite(frames[f].time + shift, frameText(f) + "'s time"));
            // Two times apart as doubles can meet as floats: 16777216 and 16777217 both become
            // 16777216, and the second is refused.
            if (f > 0 && !(times[f] > times[f - 1])) {
                throw std::runtime_error(frameText(f) + "'s time is not after " + frameText(f - 1) +
                                         "'s as a float; a glTF animation needs increasing times");
            }
        }
        // From here on times_[f] is frame f's time; with no frames it stays empty, and no shape or
        // box then asks for it.
        times_ = times;
    }

    // The played frames' times, made when the first channel needs them.
    int timesAccessor() {
        if (timesAccessor_ < 0) {
            timesAccessor_ = builder_.floats(times_, TINYGLTF_TYPE_SCALAR, true);
        }
        return timesAccessor_;
    }

    // An animation channel of node's path, STEP, with its values at the
    // times of the input accessor.
    void animate(int node, const std::string& path, int input, const std::vector<float>& values,
                 int type) {
        tinygltf::AnimationSampler sampler;
        sampler.input = input;
        // values holds, for each keyframe of input, as many numbers as the path needs: three for a
        // translation, four for a rotation, one per morph target for weights.
        sampler.output = builder_.floats(values, type, false);
        sampler.interpolation = "STEP";
        animation_.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = static_cast<int>(animation_.samplers.size() - 1);
        channel.target_node = node;
        channel.target_path = path;
        animation_.channels.push_back(channel);
    }

    std::size_t material(const DrawRecording::Colour& colour, bool lit, const std::string& what) {
        // Unlit, OpenGL shows the current colour, which no traced call
        // changes from its white; lit, the diffuse material is the colour.
        Colour c =
            lit ? Colour{finite(colour[0], what), finite(colour[1], what), finite(colour[2], what)}
                : Colour{1, 1, 1};
        // Clamped before the lookup, so a lit red of 1.2 and one of 1.0 share a material. finite
        // has run already: clamp would not stop a NaN.
        for (float& v : c) {
            v = std::clamp(v, 0.0f, 1.0f);
        }
        // Unlit colours have all become white, so there is at most one unlit material; lit is in
        // the key to keep it apart from a lit white.
        const auto key = std::make_pair(c, lit);
        const auto found = materials_.find(key);
        if (found != materials_.end()) {
            return found->second;
        }
        tinygltf::Material m;
        m.name = lit ? "diffuse colour" : "unlit";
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

    std::vector<std::vector<Drawn>> drawnFrames() {
        std::vector<std::vector<Drawn>> frames;
        bool zeroNormal = false, dropped = false;
        std::vector<std::size_t> order;
        for (std::size_t f = 0; f < recording_.frames.size(); ++f) {
            const std::string what = frameText(f) + ": a vertex";
            // Added even for a frame that draws nothing, so that frames[f] here and
            // recording_.frames[f] stay the same frame.
            std::vector<Drawn>& drawn = frames.emplace_back();
            for (const DrawRecording::Primitive& primitive : recording_.frames[f].primitives) {
                Drawn d;
                if (!gltfVertices(primitive.mode, primitive.vertices.size(), d.mode, order)) {
                    // An empty glBegin ... glEnd is dropped without a note; two vertices given as
                    // a triangle are noted.
                    dropped = dropped || !primitive.vertices.empty();
                    continue;
                }
                d.material = material(primitive.colour, primitive.lit, frameText(f) + ": a colour");
                // Vertices are written out in drawing order without an index list: a quad's 4
                // become 6, with two of them repeated, and the vertex count in the key is this
                // longer one.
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
    void shapes(const std::vector<std::vector<Drawn>>& frames) {
        // Frames with an equal key have the same primitives in the same order, differing in
        // positions and normals alone. If frames 0, 1 and 3 draw shape A and frame 2 shape B, A's
        // list is 0, 1, 3 and B's is 2; the map sorts by key, so order is what keeps A before B.
        std::map<std::vector<PrimitiveKey>, std::vector<std::size_t>> framesOf;
        std::vector<std::vector<PrimitiveKey>> order;  // in the order they are first drawn
        for (std::size_t f = 0; f < frames.size(); ++f) {
            if (frames[f].empty()) {
                continue;
            }
            std::vector<PrimitiveKey> key;
            for (const Drawn& d : frames[f]) {
                // Material numbers stand for colour and lighting, so a change of colour makes a
                // new shape.
                key.emplace_back(d.mode, d.material, d.positions.size());
            }
            auto& list = framesOf[key];
            if (list.empty()) {
                order.push_back(key);
            }
            // Frame numbers go in ascending, which shape relies on when it walks the list beside
            // the frames.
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
                order.size() == 1 ? "drawing" : "drawing, shape " + std::to_string(s + 1);
            // 600 frames make meshes of 256, 256 and 88 targets. Each needs the square of its
            // targets in weights, 138816 together, where one mesh would need 360000.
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

    void shape(const std::vector<std::vector<Drawn>>& frames,
               const std::vector<std::size_t>& shapeFrames, const std::string& name) {
        tinygltf::Mesh mesh;
        mesh.name = name;
        const std::vector<Drawn>& first = frames[shapeFrames[0]];
        for (std::size_t p = 0; p < first.size(); ++p) {
            tinygltf::Primitive primitive;
            primitive.mode = first[p].mode;
            primitive.material = static_cast<int>(first[p].material);
            const std::size_t count = first[p].positions.size();
            // The base positions are all 0 and each target holds a frame's full positions, so
            // weight 1 on one target gives exactly that frame. With all weights at 0 the mesh
            // would shrink to a point.
            primitive.attributes["POSITION"] =
                builder_.vectors(std::vector<Vec3f>(count, Vec3f{0, 0, 0}), true);
            // Normals start from the first frame's, and a target adds the difference: from (0, 0,
            // 1) to (1, 0, 0) it is (1, 0, -1). The first frame's own target is all 0.
            primitive.attributes["NORMAL"] = builder_.vectors(first[p].normals, false);
            for (std::size_t f : shapeFrames) {
                // The equal keys guarantee that frame f has a primitive p with the same number of
                // vertices.
                const Drawn& d = frames[f][p];
                std::vector<Vec3f> normalChange(count);
                for (std::size_t i = 0; i < count; ++i) {
                    for (int c = 0; c < 3; ++c) {
                        normalChange[i][c] = d.normals[i][c] - first[p].normals[i][c];
                    }
                }
                primitive.targets.push_back({{"POSITION", builder_.vectors(d.positions, true)},
                                             {"NORMAL", builder_.vectors(normalChange, false)}});
            }
            mesh.primitives.push_back(primitive);
        }
        // Without the animation, the shape's first frame.
        mesh.weights.assign(shapeFrames.size(), 0.0);
        mesh.weights[0] = 1.0;
        builder_.model.meshes.push_back(mesh);
        const int node = builder_.node(name);
        builder_.model.nodes[node].mesh = static_cast<int>(builder_.model.meshes.size() - 1);

        // The weights change only in the shape's own frames: one target each.
        std::vector<float> times, weights(shapeFrames.size() * shapeFrames.size(), 0.0f);
        // One row of weights per key, with a single 1 on the diagonal: three frames give 1 0 0, 0
        // 1 0, 0 0 1. STEP holds a row until the next key, so two frames are never blended.
        for (std::size_t t = 0; t < shapeFrames.size(); ++t) {
            times.push_back(times_[shapeFrames[t]]);
            weights[t * shapeFrames.size() + t] = 1.0f;
        }
        // The list has no frame twice, so equal length means the shape is drawn in each played
        // frame; it then shares the common times and needs no scale to hide it.
        const bool allFrames = shapeFrames.size() == times_.size();
        animate(node, "weights",
                allFrames ? timesAccessor() : builder_.floats(times, TINYGLTF_TYPE_SCALAR, true),
                weights, TINYGLTF_TYPE_SCALAR);
        if (allFrames) {
            return;
        }
        // Shown in its frames, hidden in the others: a key where that changes.
        std::vector<float> changes, scale;
        std::size_t next = 0;
        bool shown = false;
        // With five frames and a shape drawn in 1 and 2, the keys are frame 0 at scale 0, frame 1
        // at 1 and frame 3 at 0. Frame 0 gets a key in either case, so that the state is set from
        // the start.
        for (std::size_t f = 0; f < times_.size(); ++f) {
            const bool here = next < shapeFrames.size() && shapeFrames[next] == f;
            next += here ? 1 : 0;
            if (f == 0 || here != shown) {
                shown = here;
                changes.push_back(times_[f]);
                scale.insert(scale.end(), 3, shown ? 1.0f : 0.0f);
            }
        }
        // At rest the node shows what it shows in frame 0, so without the animation, shapes that
        // come later stay hidden.
        builder_.model.nodes[node].scale.assign(scale.begin(), scale.begin() + 3);
        animate(node, "scale", builder_.floats(changes, TINYGLTF_TYPE_SCALAR, true), scale,
                TINYGLTF_TYPE_VEC3);
    }

    // The drawing library's box: the cube from (0, 0, 0) to (1, 1, 1), its
    // faces outward, as a mesh per material.
    int boxMesh(std::size_t material) {
        // The corner data is made at the first box and shared by the meshes of all materials,
        // which differ in their material number alone.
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
                // Each face has four vertices of its own, as a corner needs another normal on each
                // of its three faces: 24 vertices and 36 indices. Face 2 starts at 8 and gives 8 9
                // 10 and 8 10 11.
                const auto base = static_cast<std::uint16_t>(positions.size());
                for (int c : faces[f]) {
                    positions.push_back({float(c & 1), float((c >> 1) & 1), float((c >> 2) & 1)});
                    faceNormals.push_back(normals[f]);
                }
                indices.insert(indices.end(),
                               {base, std::uint16_t(base + 1), std::uint16_t(base + 2), base,
                                std::uint16_t(base + 2), std::uint16_t(base + 3)});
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
        mesh.name = "box";
        mesh.primitives.push_back(primitive);
        builder_.model.meshes.push_back(mesh);
        return boxMeshes_[material] = static_cast<int>(builder_.model.meshes.size() - 1);
    }

    // The n-th box of each frame is one node while its material stays; a
    // frame without it shows it at scale 0.
    void boxes() {
        const auto& frames = recording_.frames;
        std::map<std::pair<std::size_t, std::size_t>, int> nodes;  // (n, material) -> node
        std::map<int, std::vector<float>> translation, rotation, scale;
        bool sheared = false;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            for (std::size_t n = 0; n < frames[f].boxes.size(); ++n) {
                const DrawRecording::Box& box = frames[f].boxes[n];
                const std::string what = frameText(f) + ": box " + std::to_string(n + 1);
                const std::size_t m = material(box.colour, box.lit, what + "'s colour");
                // The 0 holds the place until the node exists. A box that changes material between
                // frames finds a new slot and so a second node of the same name; each has scale 0
                // in the other's frames.
                auto [slot, added] = nodes.try_emplace({n, m}, 0);
                if (added) {
                    slot->second = builder_.node("box " + std::to_string(n + 1));
                    builder_.model.nodes[slot->second].mesh = boxMesh(m);
                    // Room for all frames at once, filled with scale 0 and no turn; frames that
                    // draw the box overwrite their part. The last of a rotation's four numbers
                    // starts at 1, since a quaternion of four zeros is not a rotation.
                    translation[slot->second].assign(frames.size() * 3, 0.0f);
                    rotation[slot->second].assign(frames.size() * 4, 0.0f);
                    for (std::size_t g = 0; g < frames.size(); ++g) {
                        rotation[slot->second][4 * g + 3] = 1.0f;
                    }
                    scale[slot->second].assign(frames.size() * 3, 0.0f);
                }
                wt::Parts parts;
                // decompose stands first in the ||: the other way round, it would be skipped after
                // the first sheared box and parts left unfilled.
                sheared = !wt::decompose(box.transform, parts) || sheared;
                const int node = slot->second;
                for (int c = 0; c < 3; ++c) {
                    translation[node][3 * f + c] = finite(parts.translation[c], what);
                    // The mesh is a unit cube, so the box's size goes into the node's scale: a
                    // matrix scale of 2 and a size of 3 give 6.
                    scale[node][3 * f + c] = finite(parts.scale[c] * box.size[c], what + "'s size");
                }
                for (int c = 0; c < 4; ++c) {
                    rotation[node][4 * f + c] = finite(parts.rotation[c], what);
                }
            }
        }
        for (const auto& [key, node] : nodes) {
            tinygltf::Node& n = builder_.model.nodes[node];
            // The node at rest is as in the first frame, for a viewer that plays no animation.
            n.translation.assign(translation[node].begin(), translation[node].begin() + 3);
            n.rotation.assign(rotation[node].begin(), rotation[node].begin() + 4);
            n.scale.assign(scale[node].begin(), scale[node].begin() + 3);
            animate(node, "translation", timesAccessor(), translation[node], TINYGLTF_TYPE_VEC3);
            animate(node, "rotation", timesAccessor(), rotation[node], TINYGLTF_TYPE_VEC4);
            animate(node, "scale", timesAccessor(), scale[node], TINYGLTF_TYPE_VEC3);
        }
        if (sheared) {
            notes_.push_back(
                "a box was drawn through a matrix that shears or projects; the "
                "file holds the nearest translation, rotation and scale");
        }
    }

    void camera() {
        const DrawRecording::Camera& c = recording_.camera;
        tinygltf::Camera camera;
        camera.type = "perspective";
        camera.perspective.yfov = c.yFovRadians;
        camera.perspective.aspectRatio = c.aspectRatio;
        camera.perspective.znear = c.zNear;
        camera.perspective.zfar = c.zFar;
        builder_.model.cameras.push_back(camera);
        const int node = builder_.node("host camera");
        // view takes world to eye; a node places the camera in the world, so it needs the inverse.
        // Both OpenGL and glTF cameras look along -z, so no further turn is needed.
        place(node, wt::inverse(c.view), "the camera");
        builder_.model.nodes[node].camera = 0;
    }

    // Takes the position and turn alone. It appends, so node must not have either yet.
    void place(int node, const wt::Matrix& m, const std::string& what) {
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

    // The lights of the first frame that draws, where the drawing is.
    void lights() {
        const auto& frames = recording_.frames;
        std::size_t first = 0;
        while (first < frames.size() && frames[first].primitives.empty() &&
               frames[first].boxes.empty()) {
            ++first;
        }
        if (first == frames.size()) {
            return;
        }
        // Frames that draw nothing are passed over: the recorder gives them no lights, which would
        // look like a change. The loop stops at the first change, so there is one note at most.
        for (std::size_t f = first + 1; f < frames.size(); ++f) {
            const bool drew = !frames[f].primitives.empty() || !frames[f].boxes.empty();
            if (drew && !sameLights(frames[f].lights, frames[first].lights)) {
                notes_.push_back("the lights change in " + frameText(f) +
                                 "; the file holds those of " + frameText(first));
                break;
            }
        }
        const DrawRecording::Vec3 centre = drawingCentre(frames[first]);
        for (std::size_t l = 0; l < frames[first].lights.size(); ++l) {
            const DrawRecording::Light& light = frames[first].lights[l];
            const std::string what = "light " + std::to_string(l + 1);
            const auto& p = light.position;
            const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            // The length matters for a direction alone: with w not 0, (0, 0, 0) is a place like
            // another.
            if (p[3] == 0 && length == 0) {
                continue;  // a light from no direction lights nothing
            }
            tinygltf::Light gltfLight;
            gltfLight.name = what;
            for (double c : light.diffuse) {
                gltfLight.color.push_back(std::clamp(finite(c, what + "'s colour"), 0.0f, 1.0f));
            }
            const int node = builder_.node(what);
            tinygltf::Node& n = builder_.model.nodes[node];
            if (p[3] == 0) {
                // Shining from p's direction: the light's -z turned to -p.
                gltfLight.type = "directional";
                const DrawRecording::Vec3 u = {p[0] / length, p[1] / length, p[2] / length};
                // The shortest turn from +z to u: the cross product of the two, and 1 plus their
                // dot product, before scaling to unit length. For u = (1, 0, 0) it is (0, 1, 0,
                // 1), a quarter turn about y, and the light shines along -x.
                double q[4] = {-u[1], u[0], 0, 1 + u[2]};  // from +z to u
                // u is almost -z: the cross product vanishes and gives no axis, so a half turn
                // about x stands in.
                if (q[3] < 1e-12) {
                    q[0] = 1, q[1] = 0, q[3] = 0;
                }
                const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[3] * q[3]);
                for (double v : q) {
                    n.rotation.push_back(finite(v / norm, what));
                }
            } else {
                // OpenGL's light does not fade with distance; glTF's falls off
                // with its square: as bright as OpenGL's where the drawing is.
                gltfLight.type = "point";
                double squared = 0;
                for (int c = 0; c < 3; ++c) {
                    // Divided by w as OpenGL does: (2, 4, 6, 2) stands at (1, 2, 3).
                    n.translation.push_back(finite(p[c] / p[3], what + "'s position"));
                    squared += (p[c] / p[3] - centre[c]) * (p[c] / p[3] - centre[c]);
                }
                // At distance 5 the intensity is 25, and 25 over 5 squared is 1. The floor of 1
                // keeps a light near or at the centre from going dark.
                gltfLight.intensity = std::max(squared, 1.0);
            }
            builder_.model.lights.push_back(gltfLight);
            tinygltf::Value::Object reference;
            reference["light"] =
                tinygltf::Value(static_cast<int>(builder_.model.lights.size() - 1));
            n.extensions["KHR_lights_punctual"] = tinygltf::Value(reference);
        }
    }

    static bool sameLights(const std::vector<DrawRecording::Light>& a,
                           const std::vector<DrawRecording::Light>& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
                   return x.position == y.position && x.diffuse == y.diffuse;
               });
    }

    // The middle of what a frame draws: of its vertices' bounds and its boxes' corners.
    static DrawRecording::Vec3 drawingCentre(const DrawRecording::Frame& frame) {
        // The bounds start inside out, so the first point sets both.
        DrawRecording::Vec3 low{INFINITY, INFINITY, INFINITY},
            high{-INFINITY, -INFINITY, -INFINITY};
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
        for (const auto& box : frame.boxes) {
            add(wt::transformPoint(box.transform, {0, 0, 0}));
            // Two opposite corners do for a box: however it is turned, their middle is its own
            // centre.
            add(wt::transformPoint(box.transform, box.size));
        }
        return {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    }

    const DrawRecording& recording_;
    GltfBuilder builder_;
    tinygltf::Animation animation_;
    std::vector<float> times_;
    int timesAccessor_ = -1;  // made with the first channel
    std::map<std::pair<Colour, bool>, std::size_t> materials_;
    std::map<std::size_t, int> boxMeshes_;
    std::vector<int> cube_;  // positions, normals, indices
    std::vector<std::string> notes_;
};

}  // namespace

std::vector<std::string> bakeGlb(const DrawRecording& recording, std::ostream& out) {
    return Bake(recording).run(out);
}

BakedFile bakeGlb(const DrawRecording& recording) {
    // Holds the whole file in memory, where the other form passes it on to the caller's stream.
    std::ostringstream out;
    std::vector<std::string> notes = bakeGlb(recording, out);
    return {out.str(), std::move(notes)};
}
