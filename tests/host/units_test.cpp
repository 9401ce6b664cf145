// The host's own parts that decide what ends up on disk: numbers, frames, the clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "command_line/number_syntax.h"
#include "images/contact_sheet.h"
#include "images/image.h"
#include "plugin_host/run_files.h"
#include "session/quoted_input.h"
#include "session/timeline.h"
#include "trace/frame_fingerprint.h"

namespace {

// Both host programs read every number with these, so one table covers the
// spellings of both.
TEST(NumberSyntax, OneSpellingForRealAndWholeNumbers) {
    struct Case {
        const char* text;
        bool number;  // a finite number
        double value;
        bool whole;  // a whole number from 1 to 1000
    };
    // Underflow and overflow differ: 1e-400 is accepted as 0, while 1e999 is refused. Notation
    // does not decide wholeness: "+1e3" and "5." are whole, but "1001" and "0" lie outside 1 to
    // 1000.
    const Case cases[] = {
        {"2", true, 2, true},        {"-0.5", true, -0.5, false}, {"+1e3", true, 1000, true},
        {".25", true, 0.25, false},  {"5.", true, 5, true},       {"1e-400", true, 0, false},
        {"1001", true, 1001, false}, {"0", true, 0, false},       {"+-3", false, 0, false},
        {"-+3", false, 0, false},    {"0x10", false, 0, false},   {"inf", false, 0, false},
        {"-nan", false, 0, false},   {"1e999", false, 0, false},  {" 1", false, 0, false},
        {"1 ", false, 0, false},     {"", false, 0, false},       {"1,5", false, 0, false},
    };
    for (const Case& c : cases) {
        if (c.number) {
            EXPECT_EQ(parseFiniteNumber(c.text, "n"), c.value) << c.text;
        } else {
            EXPECT_THROW(parseFiniteNumber(c.text, "n"), std::runtime_error) << c.text;
        }
        // Starts at 0, outside the accepted range, so the last check also shows that a refused
        // text leaves the variable untouched.
        int whole = 0;
        EXPECT_EQ(readWholeNumber(c.text, 1, 1000, whole), c.whole) << c.text;
        EXPECT_EQ(whole, c.whole ? static_cast<int>(c.value) : 0) << c.text;
    }
}

// A frame's fingerprint folds the bytes of its trace lines, every NaN (any
// sign, any payload) as "nan", and nothing else alike.
TEST(FrameFingerprint, FoldsTheLinesWithEveryNanAsOne) {
    const auto of = [](std::initializer_list<const char*> lines) {
        FrameFingerprint fingerprint;
        for (const char* line : lines) {
            fingerprint.add(line);
        }
        return FrameFingerprint::hex(fingerprint.value());
    };
    EXPECT_EQ(of({}), "cbf29ce484222325");  // FNV-1a's offset basis
    EXPECT_EQ(of({"a"}), "af63dc4c8601ec8c");
    EXPECT_EQ(of({"ab\n", "c\n"}), of({"ab\nc\n"}));
    const std::string canonical = of({"glVertex3d nan 0x1p+0 nan\n"});
    EXPECT_EQ(of({"glVertex3d -nan(0x8000000000000) 0x1p+0 nan(0x1)\n"}), canonical);
    EXPECT_EQ(of({"glVertex3d nan(0x8000000000000) 0x1p+0 -nan(0x8000000000000)\n"}), canonical);
    EXPECT_NE(of({"glVertex3d inf 0x1p+0 nan\n"}), canonical);
    EXPECT_NE(of({"glVertex3d nan(0x8000000000000) 0x1p+1 nan\n"}), canonical);
    EXPECT_NE(of({"glVertex3d nan(0x8) 0x1p+0 nan(\n"}), canonical);  // not a NaN's word
}

// Input shown in a message stays on its line and shows every byte it holds:
// what would not show as itself is escaped, and a long one is cut.
TEST(QuotedInput, ShowsWhatIsThereOnOneLineOfSaneLength) {
    const std::string digits(100000, '1');
    const struct {
        std::string input, shown;
    } cases[] = {
        {"back time", "'back time'"},
        {"gr\xc3\xb6\xc3\x9f\x65 \xe2\x86\x92 \xf0\x9f\x8e\xb2",
         "'gr\xc3\xb6\xc3\x9f\x65 \xe2\x86\x92 \xf0\x9f\x8e\xb2'"},
        {"a\nb\tc\rd", "'a\\nb\\tc\\rd'"},
        {std::string("w/nul\0.png", 10), "'w/nul\\0.png'"},
        {"\x1b[31mred", "'\\x1b[31mred'"},
        {"\xef\xbb\xbfstep", "'\\u{FEFF}step'"},  // a byte-order mark
        {"\xe2\x80\xaelta", "'\\u{202E}lta'"},    // right-to-left override
        {"\xff\xfe", "'\\xff\\xfe'"},             // no UTF-8
        {"\xc0\x80", "'\\xc0\\x80'"},             // an overlong NUL
        {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},    // half a surrogate pair
        {"\xe2\x86", "'\\xe2\\x86'"},             // cut short
        {digits, "'" + digits.substr(0, kShownCharacters) + "...' (100000 bytes)"},
        {digits.substr(0, kShownCharacters), "'" + digits.substr(0, kShownCharacters) + "'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quotedInput(c.input), c.shown);
    }
    EXPECT_EQ(escapedInput("a\nb"), "a\\nb");
}

// The frame files sort in frame order: four digits up to 9,999 frames, then
// as many as the count of frames has.
TEST(FrameFileNames, SortInFrameOrder) {
    EXPECT_EQ(frameFileName(0, 1), "frame-0000.png");
    EXPECT_EQ(frameFileName(129, 130), "frame-0129.png");
    EXPECT_EQ(frameFileName(9998, 9999), "frame-9998.png");
    EXPECT_EQ(frameFileName(0, 10000), "frame-00000.png");
    EXPECT_EQ(frameFileName(9999, 10000), "frame-09999.png");
    EXPECT_EQ(frameFileName(99999, 100000), "frame-099999.png");
    for (const int frames : {130, 10000, 100000}) {
        std::vector<std::string> names;
        for (int frame = 0; frame < frames; frame += 997) {
            names.push_back(frameFileName(frame, frames));
        }
        names.push_back(frameFileName(frames - 1, frames));
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << frames;
    }
}

TEST(ContactSheetFrames, SpreadEvenlyFromFirstToLast) {
    struct Case {
        int frameCount;
        std::vector<int> expected;
    };
    // Up to 16 frames, each one is chosen. With 31, the 16 choices leave 15 gaps over a span of
    // 30, so each gap is 2.
    const Case cases[] = {
        {1, {0}},
        {3, {0, 1, 2}},
        {16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {31, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContactSheet::chooseFrames(c.frameCount), c.expected) << c.frameCount;
    }
    // The default run: 16 frames, gaps of 8 or 9, none repeated.
    const std::vector<int> frames = ContactSheet::chooseFrames(130);
    ASSERT_EQ(frames.size(), 16u);
    EXPECT_EQ(frames.front(), 0);
    EXPECT_EQ(frames.back(), 129);
    // The span of 129 over 15 gaps is 8.6 on average, so whole-number gaps must mix 8 and 9.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_GE(frames[i] - frames[i - 1], 8);
        EXPECT_LE(frames[i] - frames[i - 1], 9);
    }
}

// Each frame's time counts from the last change of step, so a step changed
// mid-way leaves the earlier frames' times as they were.
// Every frame's picture goes through the downscale, whose lanes take several
// pixels at a time: it must give, pixel for pixel, the rounded mean of each
// block as a plain loop works it out, for any width (the lanes' leftovers),
// row order and channel order.
TEST(Downscale, GivesTheRoundedMeanOfEachBlock) {
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(state >> 24);
    };
    for (const int factor : {1, 2, 3}) {
        for (const int width : {1, 2, 3, 5, 7, 8, 9, 17, 640}) {
            for (const bool bottomUp : {false, true}) {
                for (const bool blueFirst : {false, true}) {
                    const int height = 2 * factor + 1;
                    const int sourceWidth = width * factor + 1;  // a column left over
                    std::vector<std::uint8_t> rows(static_cast<std::size_t>(sourceWidth) * height *
                                                   4);
                    for (std::uint8_t& byte : rows) {
                        byte = next();
                    }
                    const std::ptrdiff_t rowBytes = sourceWidth * 4;
                    const PixelRows source{
                        bottomUp ? rows.data() + (height - 1) * rowBytes : rows.data(),
                        bottomUp ? -rowBytes : rowBytes, sourceWidth, height, blueFirst};
                    Image result;
                    downscale(source, factor, result);
                    ASSERT_EQ(result.width, sourceWidth / factor);
                    ASSERT_EQ(result.height, height / factor);
                    for (int y = 0; y < result.height; ++y) {
                        for (int x = 0; x < result.width; ++x) {
                            for (int c = 0; c < 4; ++c) {
                                const int from = blueFirst && (c == 0 || c == 2) ? 2 - c : c;
                                int sum = 0;
                                for (int dy = 0; dy < factor; ++dy) {
                                    for (int dx = 0; dx < factor; ++dx) {
                                        sum += source.top[(y * factor + dy) * source.stride +
                                                          (x * factor + dx) * 4 + from];
                                    }
                                }
                                const int samples = factor * factor;
                                ASSERT_EQ(result.pixel(x, y)[c], (sum + samples / 2) / samples)
                                    << "factor " << factor << ", width " << width << ", pixel " << x
                                    << "," << y << " channel " << c
                                    << (bottomUp ? ", bottom up" : "")
                                    << (blueFirst ? ", blue first" : "");
                            }
                        }
                    }
                }
            }
        }
    }
}

// Each frame's time counts from the last change of step, so a step changed
// mid-way leaves the earlier frames' times as they were.
TEST(Timeline, FramesKeepTheirTimesAcrossAChangeOfStep) {
    Timeline timeline(1.0, 0.5);
    std::vector<double> times;
    for (int frame = 0; frame < 6; ++frame, timeline.advance()) {
        // The step changes before frame 3's time is read: that frame stays at 1 + 3 * 0.5 = 2.5,
        // and the next is 2.5 + 0.25 = 2.75.
        if (frame == 3) {
            timeline.setStep(0.25);
        }
        times.push_back(timeline.time());
    }
    EXPECT_EQ(times, (std::vector<double>{1.0, 1.5, 2.0, 2.5, 2.75, 3.0}));
    // Rewinding restores the start time but keeps the latest step, so frame 1 is now at 1.25
    // instead of 1.5.
    timeline.rewind();
    EXPECT_EQ(timeline.frame(), 0);
    EXPECT_EQ(timeline.time(), 1.0);
    timeline.advance();
    EXPECT_EQ(timeline.time(), 1.25);
}

}  // namespace
