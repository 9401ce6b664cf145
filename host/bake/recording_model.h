// RecordingModel: the glTF model built from one recording, its steps and what they share.
#pragma once

#include <tiny_gltf.h>

#include <array>
#include <cstddef>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bake/draw_recording.h"
#include "bake/gltf_builder.h"
#include "bake/world_transform.h"

// Private to the bake (glbOf in glb.h is its one user). Its members are
// defined by concept: the steps, the frame times, the animation and the names
// in recording_model.cpp; materials, the drawn frames and the morph-target
// shapes in recording_model_meshes.cpp; the camera, lights and boxes in
// recording_model_scene.cpp.
class RecordingModel {
  public:
    explicit RecordingModel(const DrawRecording& recording);

    // Builds the model and writes it to out as binary glTF; gives the notes.
    std::vector<std::string> write(std::ostream& out);

    // Each played frame's time in the file's animation (after write).
    const std::vector<float>& frameTimes() const { return times_; }

  private:
    using Vec3f = GltfBuilder::Vec3f;
    using Colour = std::array<float, 3>;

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
    void keyTimes();
    // The played frames' times, with the last frame's hold at the end.
    int timesAccessor();
    void animate(int node, const std::string& path, int input, const std::vector<float>& values,
                 int type);
    // A channel keyed at every played frame: values holds each frame's, the
    // last frame's held for one step.
    void animateFrames(int node, const std::string& path, std::vector<float> values, int type);
    // name, or with a number after it where the file has that name already.
    static std::string unique(std::set<std::string>& taken, const std::string& name);
    int node(const std::string& name);

    // recording_model_meshes.cpp
    static Vec3f finite3(const DrawRecording::Vec3& v, const std::string& what);
    static Vec3f unit(const DrawRecording::Vec3& n, const std::string& what);
    // The material of colour, named after user, the first that draws with it.
    std::size_t material(const DrawRecording::Colour& colour, bool lit, const std::string& user,
                         const std::string& what);
    std::vector<std::vector<Drawn>> drawnFrames();
    void shapes(const std::vector<std::vector<Drawn>>& frames);
    void shape(const std::vector<std::vector<Drawn>>& frames,
               const std::vector<std::size_t>& shapeFrames, const std::string& name);

    // recording_model_scene.cpp
    int boxMesh(std::size_t material);
    void boxes();
    void camera();
    void place(int node, const world_transform::Matrix& m, const std::string& what);
    void lights();
    static bool sameLights(const std::vector<DrawRecording::Light>& a,
                           const std::vector<DrawRecording::Light>& b);
    static DrawRecording::Vec3 drawingCentre(const DrawRecording::Frame& frame);

    const DrawRecording& recording_;
    const std::string subject_;  // what the file calls the drawing: the model's name
    GltfBuilder builder_;
    tinygltf::Animation animation_;
    std::vector<float> times_;
    std::vector<float> keyTimes_;  // times_, and where the last frame's step ends
    int timesAccessor_ = -1;       // made with the first channel
    std::set<std::string> nodeNames_, meshNames_, materialNames_, lightNames_;
    std::map<std::pair<Colour, bool>, std::size_t> materials_;
    std::map<std::size_t, int> boxMeshes_;
    std::vector<int> cube_;  // positions, normals, indices
    std::vector<std::string> notes_;
};
