// The bake on small hand-made recordings: what the recorder keeps of the
// calls, and what the file holds when read back with tinygltf and put to
// the reference validator.

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "bake/draw_recorder.h"
#include "bake/glb.h"
#include "bake/world_transform.h"
#include "glb_file.h"
#include "story_frames.h"

namespace {

namespace wt = world_transform;
using Vec3 = DrawRecording::Vec3;

constexpr double kPi = 3.14159265358979323846;

// The validator's verdict on bytes written to a file of their own.
void expectValid(const std::string& glb) {
    char dir[] = "/tmp/bake-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/file.glb";
    std::ofstream(path, std::ios::binary) << glb;
    const Validation validation = validateGlb(path);
    std::remove(path.c_str());
    rmdir(dir);
    EXPECT_EQ(validation.exitCode, 0) << validation.report;
    std::puts(validation.report.c_str());
    EXPECT_NE(validation.report.find(": 0 errors, 0 warnings"), std::string::npos)
        << validation.report;
}

bool hasNote(const Glb& file, const std::string& part) {
    for (const std::string& note : file.notes) {
        if (note.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

DrawRecording::Primitive triangles(std::initializer_list<Vec3> positions,
                                   DrawRecording::Colour colour = {0.8, 0.3, 0.8}) {
    DrawRecording::Primitive primitive;
    primitive.mode = GL_TRIANGLES;
    primitive.colour = colour;
    for (const Vec3& p : positions) {
        primitive.vertices.push_back({p, {0, 0, -2}});
    }
    return primitive;
}

DrawRecording::Box box(double x, DrawRecording::Colour colour = {0.5, 0.6, 0.8}) {
    return {wt::multiply(wt::translation(x, 0, -20), wt::rotation(15, 1, 0, 0)),
            {3, 1.5, 1.5},
            colour,
            true};
}

DrawRecording framesAt(std::initializer_list<double> times) {
    DrawRecording recording;
    recording.camera.view = wt::translation(0, 0, -20);
    for (double t : times) {
        recording.frames.emplace_back().time = t;
    }
    return recording;
}

// A reader's positions, each within one float step of the float nearest
// what was drawn.
void expectWithinOneStep(const std::vector<float>& read, const std::vector<float>& drawn) {
    ASSERT_EQ(read.size(), drawn.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_LE(floatSteps(read[i], drawn[i]), 1)
            << "coordinate " << i << ": " << read[i] << " for " << drawn[i];
    }
}

std::vector<float> asFloats(const std::vector<Vec3>& points) {
    std::vector<float> values;
    for (const Vec3& p : points) {
        for (double c : p) {
            values.push_back(static_cast<float>(c));
        }
    }
    return values;
}

// The recorder follows the model-view stack in double (and takes OpenGL's
// own matrix where the plug-in reads it back), the lights through the
// model-view of their moment, the colour and the normal; it keeps only what
// OpenGL would draw, and starts every frame from the host's identity.
TEST(DrawRecorder, FollowsTheStateThatPlacesWhatIsDrawn) {
    DrawRecorder recorder;
    recorder.box(1, 1, 1);  // before any frame: nothing the host shows
    recorder.beginFrame(0.5);
    recorder.glEnable(GL_LIGHTING);
    recorder.glEnable(GL_LIGHT1);
    recorder.glTranslatef(1, 2, 3);
    const float position[4] = {-3, 0, -2, 1}, diffuse[4] = {1, 0.5f, 0.25f, 1};
    recorder.glLightfv(GL_LIGHT1, GL_POSITION, position);
    recorder.glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    recorder.glPushMatrix();
    recorder.glRotatef(90, 0, 0, 2);
    recorder.diffuse_color(0.8, 0.3, 0.8);
    recorder.glBegin(GL_TRIANGLES);
    const double normal[3] = {1, 0, 0};
    recorder.glNormal3dv(normal);
    recorder.glVertex3d(1, 0, 0);
    recorder.glEnd();
    recorder.glVertex3d(5, 5, 5);  // outside glBegin ... glEnd
    recorder.glPopMatrix();
    recorder.glPopMatrix();  // on the last matrix: nothing, as in OpenGL
    recorder.glMatrixMode(GL_PROJECTION);
    recorder.glTranslatef(100, 0, 0);  // not the model-view
    recorder.glMatrixMode(GL_MODELVIEW);
    recorder.box(3, 1.5, 1.5);
    float read[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
    recorder.glGetFloatv(GL_MODELVIEW_MATRIX, read);
    recorder.box(1, 1, 1);
    recorder.beginFrame(1.0);
    recorder.box(1, 1, 1);

    const DrawRecording& recording = recorder.recording();
    ASSERT_EQ(recording.frames.size(), 2u);
    const DrawRecording::Frame& first = recording.frames[0];
    EXPECT_EQ(first.time, 0.5);
    ASSERT_EQ(first.lights.size(), 1u);
    EXPECT_EQ(first.lights[0].position, (std::array<double, 4>{-2, 2, 1, 1}));
    EXPECT_EQ(first.lights[0].diffuse, (DrawRecording::Colour{1, 0.5, 0.25}));
    ASSERT_EQ(first.primitives.size(), 1u);
    EXPECT_EQ(first.primitives[0].colour, (DrawRecording::Colour{0.8, 0.3, 0.8}));
    ASSERT_EQ(first.primitives[0].vertices.size(), 1u);
    const DrawRecording::Vertex& v = first.primitives[0].vertices[0];
    EXPECT_NEAR(v.position[0], 1, 1e-15);
    EXPECT_NEAR(v.position[1], 3, 1e-15);
    EXPECT_NEAR(v.position[2], 3, 1e-15);
    EXPECT_NEAR(v.normal[0], 0, 1e-15);
    EXPECT_GT(v.normal[1], 0.99);
    ASSERT_EQ(first.boxes.size(), 2u);
    EXPECT_EQ(first.boxes[0].transform, wt::translation(1, 2, 3));
    EXPECT_EQ(first.boxes[0].size, (Vec3{3, 1.5, 1.5}));
    EXPECT_EQ(first.boxes[1].transform, wt::translation(7, 8, 9));
    const DrawRecording::Frame& second = recording.frames[1];
    ASSERT_EQ(second.boxes.size(), 1u);
    EXPECT_EQ(second.boxes[0].transform, wt::identity());
    EXPECT_EQ(second.boxes[0].colour, (DrawRecording::Colour{0.8, 0.3, 0.8}));
    EXPECT_EQ(second.lights.size(), 1u);
}

// Two frames of a triangle and a box: the mesh's own positions are the
// first frame's and a morph target the offset to the second, so each frame
// comes back within a float step; the frames' times are the keyframes, the
// last held for one step; the box's node moves frame by frame; the camera,
// light and colours as given, and everything named for what it is.
TEST(GltfBake, HoldsEachFrameAndNamesWhatItHolds) {
    DrawRecording recording = framesAt({0, 0.03125});
    recording.modelName = "ploven";
    const double tilt = 20;
    recording.camera.view = wt::multiply(wt::translation(0, 0, -20), wt::rotation(tilt, 1, 0, 0));
    recording.camera.width = 640;
    recording.camera.height = 480;
    const std::vector<Vec3> frame0 = {{0.1, 1.0 / 3, -20}, {2, 0.85, -20.2}, {1, -1, -19.7}};
    const std::vector<Vec3> frame1 = {{0.2, 1.0 / 7, -20}, {2.5, 0.8, -20.1}, {1, -1.3, -19}};
    recording.frames[0].primitives = {triangles({frame0[0], frame0[1], frame0[2]})};
    recording.frames[1].primitives = {triangles({frame1[0], frame1[1], frame1[2]})};
    recording.frames[0].boxes = {box(-7)};
    recording.frames[1].boxes = {box(-6)};
    for (auto& frame : recording.frames) {
        frame.lights = {{{-3, 0, -2, 1}, {1, 1, 1}}};
    }

    const Glb file = glbOf(recording);
    EXPECT_TRUE(file.notes.empty());
    EXPECT_EQ(file.frameTimes, (std::vector<float>{0, 0.03125f}));
    expectValid(file.bytes);
    const tinygltf::Model model = readGlb(file.bytes);

    ASSERT_EQ(model.animations.size(), 1u);
    EXPECT_EQ(floatsOf(model, model.animations[0].samplers[0].input),
              (std::vector<float>{0, 0.03125f, 0.0625f}));
    EXPECT_EQ(model.scenes.at(0).name, "ploven scene");
    const int drawing = nodeNamed(model, "ploven");
    ASSERT_GE(drawing, 0);
    const tinygltf::Mesh& mesh = model.meshes.at(model.nodes[drawing].mesh);
    EXPECT_EQ(mesh.name, "ploven");
    ASSERT_EQ(mesh.primitives.size(), 1u);
    EXPECT_EQ(mesh.primitives[0].targets.size(), 1u);
    EXPECT_EQ(mesh.extras.Get("targetNames").Get(0).Get<std::string>(), "frame 1");
    EXPECT_EQ(mesh.weights, (std::vector<double>{0}));
    EXPECT_EQ(channelValues(model, drawing, "weights"), (std::vector<float>{0, 1, 1}));
    // Without the morph targets, the first frame.
    EXPECT_EQ(floatsOf(model, mesh.primitives[0].attributes.at("POSITION")), asFloats(frame0));
    EXPECT_EQ(drawingAt(model, drawing, 0), asFloats(frame0));
    expectWithinOneStep(drawingAt(model, drawing, 0.03125f), asFloats(frame1));
    expectWithinOneStep(drawingAt(model, drawing, 0.0625f), asFloats(frame1));
    const tinygltf::Material& ball = model.materials.at(mesh.primitives[0].material);
    EXPECT_EQ(ball.name, "ploven colour");
    EXPECT_EQ(ball.pbrMetallicRoughness.baseColorFactor,
              (std::vector<double>{0.8f, 0.3f, 0.8f, 1}));
    EXPECT_TRUE(ball.doubleSided);
    // The normals: unit length, as they were given.
    const std::vector<float> normals = floatsOf(model, mesh.primitives[0].attributes.at("NORMAL"));
    EXPECT_EQ(normals, (std::vector<float>{0, 0, -1, 0, 0, -1, 0, 0, -1}));

    const int block = nodeNamed(model, "block 1");
    ASSERT_GE(block, 0);
    const tinygltf::Mesh& blockMesh = model.meshes.at(model.nodes[block].mesh);
    EXPECT_EQ(blockMesh.name, "block");
    EXPECT_EQ(model.materials.at(blockMesh.primitives.at(0).material).name, "block colour");
    EXPECT_EQ(channelValues(model, block, "translation"),
              (std::vector<float>{-7, 0, -20, -6, 0, -20, -6, 0, -20}));
    EXPECT_EQ(channelValues(model, block, "scale"),
              (std::vector<float>{3, 1.5f, 1.5f, 3, 1.5f, 1.5f, 3, 1.5f, 1.5f}));
    const std::vector<float> rotation = channelValues(model, block, "rotation");
    const float half = static_cast<float>(15 * kPi / 360);
    ASSERT_EQ(rotation.size(), 12u);
    for (int f = 0; f < 3; ++f) {
        EXPECT_FLOAT_EQ(rotation[4 * f], std::sin(half));
        EXPECT_EQ(rotation[4 * f + 1], 0);
        EXPECT_EQ(rotation[4 * f + 2], 0);
        EXPECT_FLOAT_EQ(rotation[4 * f + 3], std::cos(half));
    }

    // The camera where the view puts it: 20 units back, raised by the tilt;
    // its name gives the picture's size.
    const tinygltf::Node& camera = model.nodes.at(nodeNamed(model, "host camera"));
    ASSERT_EQ(camera.camera, 0);
    ASSERT_EQ(camera.translation.size(), 3u);
    EXPECT_NEAR(camera.translation[0], 0, 1e-6);
    EXPECT_NEAR(camera.translation[1], 20 * std::sin(tilt * kPi / 180), 1e-5);
    EXPECT_NEAR(camera.translation[2], 20 * std::cos(tilt * kPi / 180), 1e-5);
    EXPECT_NEAR(camera.rotation[0], -std::sin(tilt * kPi / 360), 1e-7);
    EXPECT_NEAR(camera.rotation[3], std::cos(tilt * kPi / 360), 1e-7);
    EXPECT_EQ(model.cameras.at(0).type, "perspective");
    EXPECT_EQ(model.cameras.at(0).name, "host camera, 640x480");
    EXPECT_DOUBLE_EQ(model.cameras.at(0).perspective.aspectRatio, 4.0 / 3.0);

    // The light: directional, of pi lux, where the plug-in put it and
    // shining along its -z towards the middle of the first frame's drawing.
    ASSERT_EQ(model.lights.size(), 1u);
    EXPECT_EQ(model.lights[0].type, "directional");
    EXPECT_EQ(model.lights[0].name, "ploven light");
    EXPECT_DOUBLE_EQ(model.lights[0].intensity, kPi);
    EXPECT_EQ(model.lights[0].color, (std::vector<double>{1, 1, 1}));
    const tinygltf::Node& light = model.nodes.at(nodeNamed(model, "ploven light"));
    EXPECT_EQ(light.translation, (std::vector<double>{-3, 0, -2}));
    ASSERT_EQ(light.rotation.size(), 4u);
    const double x = light.rotation[0], y = light.rotation[1], z = light.rotation[2],
                 w = light.rotation[3];
    const double shines[3] = {-2 * (x * z + y * w), -2 * (y * z - x * w),
                              -(1 - 2 * (x * x + y * y))};
    const double centre[3] = {(0.1 + 2) / 2, (-1 + 0.85) / 2, (-20.2 - 19.7) / 2};
    const double towards[3] = {centre[0] + 3, centre[1], centre[2] + 2};
    const double length =
        std::sqrt(towards[0] * towards[0] + towards[1] * towards[1] + towards[2] * towards[2]);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(shines[c], towards[c] / length, 1e-6) << c;
    }
}

// A single frame is the mesh itself: no morph target, no weights and no
// step to hold; a light of OpenGL's that shines from a direction shines
// along it.
TEST(GltfBake, KeepsASingleFrameWithoutMorphTargets) {
    DrawRecording recording = framesAt({0.5});
    const std::vector<Vec3> points = {{0, 0, -20}, {1, 0, -20}, {0, 1, -20}};
    recording.frames[0].primitives = {triangles({points[0], points[1], points[2]})};
    recording.frames[0].lights = {{{0, 2, 0, 0}, {1, 0.5, 0.5}}};
    const Glb file = glbOf(recording);
    expectValid(file.bytes);
    const tinygltf::Model model = readGlb(file.bytes);
    const int drawing = nodeNamed(model, "drawing");
    ASSERT_GE(drawing, 0);
    const tinygltf::Mesh& mesh = model.meshes.at(model.nodes[drawing].mesh);
    EXPECT_TRUE(mesh.primitives.at(0).targets.empty());
    EXPECT_TRUE(mesh.weights.empty());
    EXPECT_EQ(floatsOf(model, mesh.primitives[0].attributes.at("POSITION")), asFloats(points));
    EXPECT_TRUE(model.animations.empty());
    ASSERT_EQ(model.lights.size(), 1u);
    EXPECT_EQ(model.lights[0].type, "directional");
    const tinygltf::Node& light = model.nodes.at(nodeNamed(model, "drawing light"));
    EXPECT_TRUE(light.translation.empty());
    // From +y: its -z turned to -y, a quarter turn back about x.
    ASSERT_EQ(light.rotation.size(), 4u);
    EXPECT_NEAR(light.rotation[0], -std::sqrt(0.5), 1e-7);
    EXPECT_NEAR(light.rotation[3], std::sqrt(0.5), 1e-7);
}

// A light over a drawing without a single vertex (a glBegin ... glEnd of
// none) has nothing to shine towards: it shines along -z, and the file holds
// only finite numbers.
TEST(GltfBake, LightsADrawingWithoutVerticesAlongMinusZ) {
    DrawRecording recording = framesAt({0, 1});
    for (auto& frame : recording.frames) {
        frame.primitives = {triangles({})};
        frame.lights = {{{-3, 0, -2, 1}, {1, 1, 1}}};
    }
    const Glb file = glbOf(recording);
    expectValid(file.bytes);
    const tinygltf::Model model = readGlb(file.bytes);
    ASSERT_EQ(model.lights.size(), 1u);
    const tinygltf::Node& light = model.nodes.at(nodeNamed(model, "drawing light"));
    EXPECT_EQ(light.translation, (std::vector<double>{-3, 0, -2}));
    EXPECT_TRUE(light.rotation.empty());
}

// OpenGL's modes as glTF draws them: quads, quad strips and polygons as
// triangles of the same corners and turn; a line or triangle left
// incomplete is not drawn, nor a primitive OpenGL draws nothing of.
TEST(GltfBake, DrawsEachModeAsOpenGLDoes) {
    struct Case {
        unsigned glMode;
        std::size_t vertices;
        int gltfMode;
        std::vector<int> order;  // of the given vertices
    };
    const Case cases[] = {
        {GL_POINTS, 2, TINYGLTF_MODE_POINTS, {0, 1}},
        {GL_LINES, 3, TINYGLTF_MODE_LINE, {0, 1}},
        {GL_LINE_LOOP, 3, TINYGLTF_MODE_LINE_LOOP, {0, 1, 2}},
        {GL_LINE_STRIP, 2, TINYGLTF_MODE_LINE_STRIP, {0, 1}},
        {GL_TRIANGLES, 7, TINYGLTF_MODE_TRIANGLES, {0, 1, 2, 3, 4, 5}},
        {GL_TRIANGLE_STRIP, 4, TINYGLTF_MODE_TRIANGLE_STRIP, {0, 1, 2, 3}},
        {GL_TRIANGLE_FAN, 4, TINYGLTF_MODE_TRIANGLE_FAN, {0, 1, 2, 3}},
        {GL_QUADS, 5, TINYGLTF_MODE_TRIANGLES, {0, 1, 2, 0, 2, 3}},
        {GL_QUAD_STRIP, 6, TINYGLTF_MODE_TRIANGLES, {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}},
        {GL_POLYGON, 5, TINYGLTF_MODE_TRIANGLES, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {GL_TRIANGLES, 2, -1, {}},       // not a whole triangle
        {GL_LINE_STRIP, 1, -1, {}},      // not a line
        {GL_TRIANGLES + 100, 3, -1, {}}  // no such mode
    };
    DrawRecording recording = framesAt({0});
    for (const Case& c : cases) {
        DrawRecording::Primitive primitive;
        primitive.mode = c.glMode;
        primitive.colour = {0.2, 0.4, 0.6};
        for (std::size_t i = 0; i < c.vertices; ++i) {
            // Vertex i at x = i, on a circle so that no triangle is degenerate.
            primitive.vertices.push_back(
                {{double(i), std::cos(double(i)), std::sin(double(i))}, {1, 0, 0}});
        }
        recording.frames[0].primitives.push_back(primitive);
    }
    // A degenerate face's normal, of length 0, as the plug-in sends it.
    recording.frames[0].primitives.push_back(triangles({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}));
    recording.frames[0].primitives.back().vertices[0].normal = {0, 0, 0};
    const Glb file = glbOf(recording);
    EXPECT_TRUE(hasNote(file, "OpenGL draws nothing of")) << testing::PrintToString(file.notes);
    EXPECT_TRUE(hasNote(file, "normal of length 0")) << testing::PrintToString(file.notes);
    expectValid(file.bytes);
    const tinygltf::Model model = readGlb(file.bytes);
    const int drawing = nodeNamed(model, "drawing");
    ASSERT_GE(drawing, 0);
    const tinygltf::Mesh& mesh = model.meshes.at(model.nodes[drawing].mesh);
    std::size_t p = 0;
    for (const Case& c : cases) {
        if (c.gltfMode < 0) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "glBegin 0x" << std::hex << c.glMode << std::dec
                                        << " with " << c.vertices << " vertices");
        ASSERT_LT(p, mesh.primitives.size());
        EXPECT_EQ(mesh.primitives[p].mode, c.gltfMode);
        const std::vector<float> positions = drawingAt(model, drawing, 0, int(p));
        std::vector<int> order;
        for (std::size_t i = 0; i < positions.size(); i += 3) {
            order.push_back(static_cast<int>(positions[i]));
        }
        EXPECT_EQ(order, c.order);
        ++p;
    }
    EXPECT_EQ(p + 1, mesh.primitives.size());
}

// A drawing whose shape changes (another count of primitives or vertices,
// another colour) plays with a node per shape, each shown only in its
// frames; so do boxes when a frame has more of them.
TEST(GltfBake, GivesEachShapeANodeShownInItsFrames) {
    DrawRecording recording = framesAt({0, 0.5, 1});
    const Vec3 a = {0, 0, -20}, b = {1, 0, -20}, c = {0, 1, -20}, d = {1, 1, -20};
    recording.frames[0].primitives = {triangles({a, b, c})};
    recording.frames[1].primitives = {triangles({a, b, c, b, d, c})};
    recording.frames[2].primitives = {triangles({a, c, d})};
    recording.frames[0].boxes = {box(-7)};
    recording.frames[1].boxes = {box(-6), box(2, {1, 0, 0})};
    recording.frames[2].boxes = {box(-5)};

    const Glb file = glbOf(recording);
    EXPECT_TRUE(hasNote(file, "changes shape between frames: 2 shapes"))
        << testing::PrintToString(file.notes);
    expectValid(file.bytes);
    const tinygltf::Model model = readGlb(file.bytes);
    const int first = nodeNamed(model, "drawing, shape 1");
    const int second = nodeNamed(model, "drawing, shape 2");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(channelValues(model, first, "scale"),
              (std::vector<float>{1, 1, 1, 0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(channelValues(model, second, "scale"),
              (std::vector<float>{0, 0, 0, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(channelValues(model, first, "weights"), (std::vector<float>{0, 1}));
    EXPECT_EQ(drawingAt(model, first, 0), asFloats({a, b, c}));
    EXPECT_EQ(drawingAt(model, first, 1), asFloats({a, c, d}));
    EXPECT_EQ(drawingAt(model, second, 0.5f), asFloats({a, b, c, b, d, c}));
    EXPECT_TRUE(channelValues(model, second, "weights").empty());  // one frame: no targets
    EXPECT_EQ(model.nodes[second].scale,
              (std::vector<double>{0, 0, 0}));  // frame 0 without animation

    // Every name once, as an importer would otherwise number them itself.
    const int extraBox = nodeNamed(model, "block 2");
    ASSERT_GE(extraBox, 0);
    EXPECT_EQ(channelValues(model, extraBox, "scale"),
              (std::vector<float>{0, 0, 0, 3, 1.5f, 1.5f, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(channelValues(model, extraBox, "translation")[3], 2);
    const tinygltf::Mesh& extraMesh = model.meshes.at(model.nodes[extraBox].mesh);
    EXPECT_EQ(extraMesh.name, "block 2");
    const tinygltf::Material& red = model.materials.at(extraMesh.primitives[0].material);
    EXPECT_EQ(red.pbrMetallicRoughness.baseColorFactor, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(red.name, "block colour 2");
}

// A plug-in that draws nothing still gives a valid file: the camera and
// nothing to see, and a note that says so.
TEST(GltfBake, NothingDrawnGivesAnEmptyScene) {
    const Glb file = glbOf(framesAt({0, 0.5}));
    EXPECT_TRUE(hasNote(file, "drew nothing")) << testing::PrintToString(file.notes);
    expectValid(file.bytes);
    const tinygltf::Model model = readGlb(file.bytes);
    EXPECT_TRUE(model.meshes.empty());
    EXPECT_TRUE(model.animations.empty());
    EXPECT_EQ(model.cameras.size(), 1u);
}

// Frame times before 0 move to 0, as glTF's time starts there; what glTF
// cannot hold is refused with a one-line error that names the frame.
TEST(GltfBake, MovesEarlyTimesAndRefusesWhatGltfCannotHold) {
    DrawRecording early = framesAt({-1, -0.5});
    for (auto& frame : early.frames) {
        frame.boxes = {box(0)};
    }
    const Glb file = glbOf(early);
    EXPECT_TRUE(hasNote(file, "start at t = -1")) << testing::PrintToString(file.notes);
    expectValid(file.bytes);
    const tinygltf::Model model = readGlb(file.bytes);
    EXPECT_EQ(floatsOf(model, model.animations.at(0).samplers.at(0).input),
              (std::vector<float>{0, 0.5f, 1}));
    EXPECT_EQ(file.frameTimes, (std::vector<float>{0, 0.5f}));

    struct Refusal {
        const char* what;
        DrawRecording recording;
        const char* message;
    };
    std::vector<Refusal> refusals;
    refusals.push_back({"a NaN vertex", framesAt({0, 1}), "frame 1: a vertex is not a finite"});
    refusals.back().recording.frames[1].primitives = {
        triangles({{0, 0, 0}, {NAN, 0, 0}, {0, 1, 0}})};
    refusals.push_back({"a box too large for a float", framesAt({0}), "frame 0: box 1's size"});
    refusals.back().recording.frames[0].boxes = {box(0)};
    refusals.back().recording.frames[0].boxes[0].size[1] = 1e300;
    refusals.push_back(
        {"times that go back", framesAt({0, 1, 0.5}), "frame 2's time is not after"});
    refusals.push_back({"times equal as floats", framesAt({1, 1 + 1e-12}), "frame 1's time"});
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        try {
            glbOf(refusal.recording);
            ADD_FAILURE() << "baked";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(refusal.message), std::string::npos)
                << error.what();
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
    }
}

// A long run's frames go into several meshes shown in turn, so that the
// weights grow with the frames rather than with their square: at each
// frame's time exactly one of them is shown, and it holds that frame.
TEST(GltfBake, SpreadsALongRunOverMeshesShownInTurn) {
    constexpr int kFrames = 600;
    DrawRecording recording;
    recording.camera.view = wt::translation(0, 0, -20);
    for (int f = 0; f < kFrames; ++f) {
        DrawRecording::Frame& frame = recording.frames.emplace_back();
        frame.time = f / 32.0;
        frame.primitives = {triangles({{f * 0.1, 0, -20}, {1, f * 0.01, -20}, {0, 1, -20}})};
    }
    const Glb file = glbOf(recording);
    EXPECT_TRUE(hasNote(file, "meshes of up to 256 morph targets"))
        << testing::PrintToString(file.notes);
    expectValid(file.bytes);
    const tinygltf::Model model = readGlb(file.bytes);
    const int nodes[3] = {nodeNamed(model, "drawing"), nodeNamed(model, "drawing, from frame 256"),
                          nodeNamed(model, "drawing, from frame 512")};
    for (int f : {0, 1, 255, 256, 300, 511, 512, 599}) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const float time = static_cast<float>(f / 32.0);
        int shown = 0;
        for (int node : nodes) {
            ASSERT_GE(node, 0);
            if (sampledAt(model, node, "scale", time) == std::vector<float>{1, 1, 1}) {
                ++shown;
                expectWithinOneStep(drawingAt(model, node, time),
                                    asFloats({{f * 0.1, 0, -20}, {1, f * 0.01, -20}, {0, 1, -20}}));
            } else {
                EXPECT_EQ(sampledAt(model, node, "scale", time), (std::vector<float>{0, 0, 0}));
            }
        }
        EXPECT_EQ(shown, 1);
    }
}

}  // namespace
