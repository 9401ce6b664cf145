// The default scene rendered end to end with the real plug-in: what a person
// looking at the pictures should see.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host_run.h"
#include "images/image.h"
#include "render/camera.h"

namespace {

constexpr int kWidth = 320, kHeight = 240, kFrames = 12;
const std::string kSize = "320x240";

// The default scene's ball centre and the block's depth, in eye space.
constexpr double kBallX = 2.0, kBallY = 0.85, kSceneZ = -20.0;
constexpr double kBallRadius = 0.85;  // at least this far out all round

// Lit faces of the ball's colour (0.8, 0.3, 0.8) are clearly purple; unlit or
// wrongly lit faces are near black and do not count.
bool ballColoured(const std::uint8_t* p) {
    return p[0] > p[1] + 40 && p[2] > p[1] + 40;
}
// The block's colour (0.5, 0.6, 0.8): blue above green above red.
bool blockColoured(const std::uint8_t* p) {
    return p[2] > p[1] + 20 && p[1] > p[0] + 10;
}
// The host's light grey background.
bool background(const std::uint8_t* p) {
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
}

struct Region {
    int count = 0;
    double x = 0, y = 0;  // centroid, in pixels
};

Region find(const Image& image, bool (*matches)(const std::uint8_t*)) {
    Region region;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (matches(image.pixel(x, y))) {
                ++region.count;
                region.x += x;
                region.y += y;
            }
        }
    }
    if (region.count > 0) {
        region.x /= region.count;
        region.y /= region.count;
    }
    return region;
}

std::string frameName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frame);
    return name;
}

// The ball is drawn where the camera puts its centre, solid (nothing of the
// background shows through its middle) and lit (most of its outline filled
// with its colour, not with the dark of faces lit from the wrong side).
void expectBallAt(const Image& frame, double eyeX, double eyeY) {
    const Camera camera = Camera::framingScene(frame.width, frame.height);
    const auto centre = camera.pixelOf(eyeX, eyeY, kSceneZ, frame.width, frame.height);
    const double radius =
        camera.pixelOf(eyeX + kBallRadius, eyeY, kSceneZ, frame.width, frame.height)[0] - centre[0];
    const Region ball = find(frame, ballColoured);
    EXPECT_GT(ball.count, 3.14159 * radius * radius * 0.5);
    EXPECT_NEAR(ball.x, centre[0], radius * 0.3);
    EXPECT_NEAR(ball.y, centre[1], radius * 0.3);
    int backgroundInside = 0;
    for (int y = static_cast<int>(centre[1] - radius); y <= centre[1] + radius; ++y) {
        for (int x = static_cast<int>(centre[0] - radius); x <= centre[0] + radius; ++x) {
            const bool inner = std::hypot(x - centre[0], y - centre[1]) < radius * 0.6;
            backgroundInside += inner && background(frame.pixel(x, y));
        }
    }
    EXPECT_EQ(backgroundInside, 0);
}

class DefaultScene : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        out_ = new TempDir;
        run_ = new HostRun(runHost({"--frames", std::to_string(kFrames), "--size", kSize,
                                    "--png-frames", "--out", out_->path(), ZORBEL_MODULE_PATH}));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete out_;
    }
    void SetUp() override { ASSERT_EQ(run_->exitCode, 0) << run_->err; }

    static Image frame(int n) { return readPng(*out_ / frameName(n)); }

    static TempDir* out_;
    static HostRun* run_;
};
TempDir* DefaultScene::out_ = nullptr;
HostRun* DefaultScene::run_ = nullptr;

TEST_F(DefaultScene, WritesExactlyTheNamedFilesAndSaysWhere) {
    std::vector<std::string> expected = {"animation.gif", "contact-sheet.png"};
    for (int n = 0; n < kFrames; ++n) {
        expected.push_back(frameName(n));
    }
    EXPECT_EQ(listDirectory(out_->path()), expected);
    EXPECT_NE(run_->out.find(*out_ / "animation.gif"), std::string::npos) << run_->out;
    EXPECT_NE(run_->out.find(*out_ / "contact-sheet.png"), std::string::npos) << run_->out;
}

TEST_F(DefaultScene, FirstFrameShowsTheBallAndTheBlock) {
    const Image first = frame(0);
    ASSERT_EQ(first.width, kWidth);
    ASSERT_EQ(first.height, kHeight);
    expectBallAt(first, kBallX, kBallY);
    // The block spans x -7 to -4 in the first frame.
    const Camera camera = Camera::framingScene(kWidth, kHeight);
    const Region block = find(first, blockColoured);
    EXPECT_GT(block.count, 500);
    EXPECT_GT(block.x, camera.pixelOf(-7, 0, kSceneZ, kWidth, kHeight)[0]);
    EXPECT_LT(block.x, camera.pixelOf(-4, 0, kSceneZ, kWidth, kHeight)[0]);
}

TEST_F(DefaultScene, BlockMovesRightFromFrameToFrame) {
    // One unit a frame from the first frame after time 0, until it meets the ball.
    const Camera camera = Camera::framingScene(kWidth, kHeight);
    const double unit = camera.pixelOf(1, 0, kSceneZ, kWidth, kHeight)[0] -
                        camera.pixelOf(0, 0, kSceneZ, kWidth, kHeight)[0];
    double previousX = find(frame(1), blockColoured).x;
    for (int n = 2; n <= 5; ++n) {
        const double x = find(frame(n), blockColoured).x;
        EXPECT_NEAR(x - previousX, unit, unit * 0.2) << "frame " << n;
        previousX = x;
    }
}

TEST_F(DefaultScene, GifHoldsEveryFrameAtTheStepsDelay) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName((*out_ / "animation.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    EXPECT_EQ(gif->ImageCount, kFrames);
    EXPECT_EQ(gif->SWidth, kWidth);
    EXPECT_EQ(gif->SHeight, kHeight);
    GraphicsControlBlock timing{};
    ASSERT_EQ(DGifSavedExtensionToGCB(gif, kFrames - 1, &timing), GIF_OK);
    EXPECT_EQ(timing.DelayTime, 3);  // 1/32 s in hundredths
    DGifCloseFile(gif, &error);
}

TEST_F(DefaultScene, ContactSheetShowsTheScene) {
    const Image sheet = readPng(*out_ / "contact-sheet.png");
    EXPECT_GT(sheet.width, kWidth);
    EXPECT_GT(find(sheet, ballColoured).count, 0);
    EXPECT_GT(find(sheet, blockColoured).count, 0);
}

TEST(Controls, SetByLabelMovesTheBallFromTheFirstFrame) {
    TempDir out;
    const HostRun run =
        runHost({"--frames", "1", "--size", kSize, "--png-frames", "--set", "start x=-1.5", "--set",
                 "start y=1.5", "--out", out.path(), ZORBEL_MODULE_PATH});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectBallAt(readPng(out / frameName(0)), -1.5, 1.5);
}

}  // namespace
