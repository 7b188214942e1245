// viewer_e2e_clock_tests.cpp -- the clock animation under option U, run headless on the virtual
// clock.
#include <cmath>
#include <string>
#include <vector>

#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

constexpr double PixelsPerUnit = 800.0 / 3000.0;

bool IsGrey(Pixel p) {
    return p.r > 20 && p.r == p.g && p.g == p.b;
}
bool IsYellowish(Pixel p) {
    return p.r > 20 && p.r == p.g && p.b == 0;
}
bool IsRed(Pixel p) {
    return p.r > 20 && p.g == 0 && p.b == 0;
}

// The pixel `units` picture units from the origin, `degrees` clockwise from 12 o'clock.
Pixel Along(const Image& image, double degrees, double units) {
    const double a = degrees * 3.14159265358979 / 180.0;
    const int x = static_cast<int>(std::lround(CentreX + units * PixelsPerUnit * std::sin(a)));
    const int y = static_cast<int>(std::lround(CentreY - units * PixelsPerUnit * std::cos(a)));
    return image.At(x, y);
}

class Clock : public ViewerTest {
protected:
    // The first picture of option U at `time`, with the scale 1 of /d4000 /f2000.
    Image FirstPicture(const std::string& scene, const std::string& time) {
        RunResult run =
            Run({scene, "/d4000", "/f2000", "/u"}, "Esc Esc", {{"KUBOLUX_CLOCK", time}});
        EXPECT_EQ(run.exitCode, 0) << run.out;
        return Shot("start.png");
    }
    // Runs option U on the clock scene for `seconds` of virtual time from `time`.
    RunResult RunFor(const std::string& scene, const std::string& time, int seconds) {
        RunResult run =
            Run({scene, "/d4000", "/f2000", "/u"},
                "wait:" + std::to_string(seconds * 1000) + " Esc Esc", {{"KUBOLUX_CLOCK", time}});
        EXPECT_EQ(run.exitCode, 0) << run.out;
        return run;
    }
    void WriteTwoHands() {
        std::ofstream out(dir / "zeiger.3dd", std::ios::binary);
        out << "rm zwei Zeiger: weiss und rot\r\n";
        for (const char* colour : {"255 255 255", "255 0 0"}) {
            out << "ka\r\ntm 1 0 0 0 1 0 0 0 1\r\nof 0 0 0\r\nco " << colour << "\r\n"
                << "pa -20 0 0\r\nls -20 900 0\r\nls 20 900 0\r\nls 20 0 0\r\npe\r\nke\r\n";
        }
    }
};

TEST_F(Clock, ThreeHandsShowHoursMinutesAndSeconds) {
    // 03:30:45: hour hand at 105.4°, minute hand at 184.5°, second hand at 270°
    const Image image = FirstPicture("uhr.3dd", "03:30:45");
    EXPECT_TRUE(IsGrey(Along(image, 105.375, 350))) << Along(image, 105.375, 350);
    EXPECT_TRUE(IsYellowish(Along(image, 184.5, 600))) << Along(image, 184.5, 600);
    EXPECT_TRUE(IsRed(Along(image, 270, 600))) << Along(image, 270, 600);
    // nothing where no hand points
    for (double degrees : {0.0, 45.0, 135.0, 315.0})
        EXPECT_TRUE(Along(image, degrees, 400) == Pixel{}) << degrees;
}

TEST_F(Clock, TwoBodiesShowHoursAndSeconds) {
    WriteTwoHands();
    // 09:00:15: hours to the left, seconds to the right, no minute hand upwards
    const Image image = FirstPicture("zeiger.3dd", "09:00:15");
    EXPECT_TRUE(IsGrey(Along(image, 270, 600))) << Along(image, 270, 600);
    EXPECT_TRUE(IsRed(Along(image, 90, 600))) << Along(image, 90, 600);
    EXPECT_TRUE(Along(image, 0, 600) == Pixel{}) << Along(image, 0, 600);
}

TEST_F(Clock, HandsFollowTheSeconds) {
    // the second hand after ten more seconds of virtual time: 60° further on
    RunResult run =
        Run({"uhr.3dd", "/d4000", "/f2000", "/u"}, "wait:10000" + ShotKey("later.png") + "Esc Esc",
            {{"KUBOLUX_CLOCK", "03:30:45"}});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const Image later = Shot("later.png");
    EXPECT_FALSE(IsRed(Along(later, 270, 600)));
    int redAt = -1;
    for (int degrees = 0; degrees < 360; degrees += 6)
        if (IsRed(Along(later, degrees, 600))) redAt = degrees;
    EXPECT_TRUE(redAt == 330 || redAt == 336) << redAt;
}

TEST_F(Clock, TicksWhenTheMinuteChanges) {
    struct Case {
        std::string start;
        int seconds, ticks;
    } cases[] = {{"10:00:50", 5, 0}, {"10:00:50", 15, 1}, {"10:00:50", 75, 2}};
    for (const Case& c : cases) {
        RunResult run = RunFor("uhr.3dd", c.start, c.seconds);
        EXPECT_EQ(run.TraceCount("tone 96 2"), c.ticks) << c.start << " + " << c.seconds << " s";
    }
}

TEST_F(Clock, ReplaysTheSequenceOnlyWhenTheSceneHasOne) {
    const std::vector<std::string> replay = {"tone 8000 33",  "tone 12000 66", "tone 8000 41",
                                             "tone 12000 82", "tone 8000 49",  "tone 12000 98",
                                             "tone 8000 57",  "tone 12000 114"};
    auto replayTones = [](const RunResult& run) {
        std::vector<std::string> tones;
        for (const std::string& line : run.trace)
            if (line.rfind("tone 8000 ", 0) == 0 || line.rfind("tone 12000 ", 0) == 0)
                tones.push_back(line);
        return tones;
    };
    // without uhr.SEQ the countdown of 30 seconds passes and nothing happens
    EXPECT_TRUE(replayTones(RunFor("uhr.3dd", "10:00:00", 45)).empty());
    std::ofstream(dir / "uhr.SEQ", std::ios::binary) << "";
    fs::create_directories(dir / "sub.d");
    fs::copy_file(dir / "uhr.3dd", dir / "sub.d" / "uhr.3dd");
    std::ofstream(dir / "sub.d" / "uhr.seq", std::ios::binary) << "";
    for (const std::string name : {"uhr.3dd", "uhr", "./uhr.3dd", "sub.d/uhr.3dd"}) {
        // the four keys go to manual control: the run still ends normally
        EXPECT_EQ(replayTones(RunFor(name, "10:00:00", 45)), replay) << name;
        EXPECT_TRUE(replayTones(RunFor(name, "10:00:00", 25)).empty()) << name;
    }
    // the scene chosen for item 7 ("u" in the picker: uhr.3dd) names the sequence from then on
    RunResult loaded = Run(
        {"wuerfel.3dd", "/d4000", "/f2000", "/u"},
        "Esc \"47\" Enter \"u\" Enter Enter Enter \"74\" " + IntoManual + " wait:45000 Esc Esc");
    EXPECT_EQ(loaded.exitCode, 0) << loaded.out;
    EXPECT_EQ(replayTones(loaded), replay);
    RunResult away = Run(
        {"uhr.3dd", "/d4000", "/f2000", "/u"},
        "Esc \"47\" Enter \"w\" Enter Enter Enter \"74\" " + IntoManual + " wait:45000 Esc Esc");
    EXPECT_EQ(away.exitCode, 0) << away.out;
    EXPECT_TRUE(replayTones(away).empty());
}

}  // namespace
