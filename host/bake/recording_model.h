// RecordingModel: the glTF model built from one recording, its steps and what they share.
#pragma once

#include <tiny_gltf.h>

#include <array>
#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bake/draw_recording.h"
#include "bake/gltf_builder.h"
#include "bake/world_transform.h"

// Private to the bake (glb.h is its one user). Its members are defined by
// concept: the steps, the frame times and the animation in
// recording_model.cpp; materials, the drawn frames and the morph-target
// shapes in recording_model_meshes.cpp; the camera, lights and boxes in
// recording_model_scene.cpp; the check of one frame in
// recording_model_check.cpp.
class RecordingModel {
  public:
    explicit RecordingModel(const DrawRecording& recording) : recording_(recording) {}

    // Builds the model and writes it to out as binary glTF; gives the notes.
    std::vector<std::string> write(std::ostream& out);

    // What write() would refuse of frame f, thrown as write() throws it,
    // with the same conversions (recording_model_check.cpp).
    static void checkFrame(const DrawRecording& recording, std::size_t f);
    // The frames' times as glTF's keyframe times: moved to start at 0 and
    // made floats, which must increase; throws as write() does.
    static std::vector<float> keyTimes(const std::vector<double>& times);

  private:
    using Vec3f = GltfBuilder::Vec3f;
    using Colour = std::array<float, 3>;

    // A box's node in one frame.
    struct BoxParts {
        std::array<float, 3> translation{}, scale{};
        std::array<float, 4> rotation{};
        bool sheared = false;  // its matrix shears or projects: the nearest parts
    };
    // A light's node and light; false from lightParts for one that lights nothing.
    struct LightParts {
        std::vector<double> colour, rotation, translation;
        bool directional = true;
        double intensity = 1;
    };

    // A primitive as glTF draws it: OpenGL's quads and polygons become
    // triangles, and what OpenGL would not draw (too few vertices) is dropped.
    struct Drawn {
        int mode = TINYGLTF_MODE_TRIANGLES;
        std::size_t material = 0;
        std::vector<Vec3f> positions, normals;
    };

    static std::string frameText(std::size_t frame);
    static float finite(double value, const std::string& what);

    // recording_model.cpp
    void frameTimes();
    int timesAccessor();
    void animate(int node, const std::string& path, int input, const std::vector<float>& values,
                 int type);

    // recording_model_meshes.cpp
    static Vec3f finite3(const DrawRecording::Vec3& v, const std::string& what);
    static Vec3f unit(const DrawRecording::Vec3& n, const std::string& what);
    static Colour materialColour(const DrawRecording::Colour& colour, bool lit,
                                 const std::string& what);
    std::size_t material(const DrawRecording::Colour& colour, bool lit, const std::string& what);
    std::vector<std::vector<Drawn>> drawnFrames();
    void shapes(const std::vector<std::vector<Drawn>>& frames);
    void shape(const std::vector<std::vector<Drawn>>& frames,
               const std::vector<std::size_t>& shapeFrames, const std::string& name);

    // recording_model_scene.cpp
    int boxMesh(std::size_t material);
    void boxes();
    static BoxParts boxParts(const DrawRecording::Box& box, const std::string& what);
    void camera();
    void place(int node, const world_transform::Matrix& m, const std::string& what);
    void lights();
    static bool lightParts(const DrawRecording::Light& light, const DrawRecording::Vec3& centre,
                           const std::string& what, LightParts& parts);
    static bool draws(const DrawRecording::Frame& frame);
    static bool sameLights(const std::vector<DrawRecording::Light>& a,
                           const std::vector<DrawRecording::Light>& b);
    static DrawRecording::Vec3 drawingCentre(const DrawRecording::Frame& frame);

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
