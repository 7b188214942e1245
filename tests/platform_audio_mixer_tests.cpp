// The speaker's tone events rendered into samples: lengths and frequencies by time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/host/host_io.h"
#include "platform/host/tone_mixer.h"
#include "platform/machine/ports.h"
#include "platform/machine/timing.h"

namespace {

constexpr int Rate = 44100;

// One stretch of sound in a rendered buffer.
struct Sounding {
    int start = 0;   // first sample
    int length = 0;  // samples
    int rises = 0;   // low-to-high steps of the square wave inside it
};

// The stretches of non-zero samples, in order.
std::vector<Sounding> FindTones(const std::vector<int16_t>& samples) {
    std::vector<Sounding> tones;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) continue;
        if (i == 0 || samples[i - 1] == 0) tones.push_back({static_cast<int>(i), 0, 0});
        Sounding& t = tones.back();
        ++t.length;
        if (i > 0 && samples[i - 1] < 0 && samples[i] > 0) ++t.rises;
    }
    return tones;
}

// A scripted speaker: each step sounds `hz` for `ms` milliseconds (0: silence).
struct Step {
    uint32_t hz;
    double ms;
};

std::unique_ptr<ToneMixer> MixerFor(const std::vector<Step>& steps, int64_t firstSample) {
    auto mixer = std::make_unique<ToneMixer>();
    ToneMixerReset(*mixer, Rate, 0);
    double at = static_cast<double>(firstSample);
    for (const Step& s : steps) {
        EXPECT_TRUE(ToneMixerPush(*mixer, ToneEvent{std::llround(at), s.hz}));
        at += s.ms * Rate / 1000.0;
    }
    EXPECT_TRUE(ToneMixerPush(*mixer, ToneEvent{std::llround(at), 0}));
    return mixer;
}

// Renders `total` samples in buffers of `buffer` samples, as the audio callback does.
std::vector<int16_t> Render(ToneMixer& mixer, int total, int buffer) {
    std::vector<int16_t> out(static_cast<size_t>(total));
    for (int done = 0; done < total; done += buffer)
        ToneMixerRender(mixer, out.data() + done, std::min(buffer, total - done));
    return out;
}

TEST(ToneMixerRender, ClockTickOfTwoMillisecondsIsHeardForItsLengthAndPitch) {
    // divisor 96: 1193182 / 96 = 12429 Hz for 2 ms, starting inside a 512-sample buffer
    auto mixer = MixerFor({{12429, 2.0}}, 700);
    std::vector<Sounding> tones = FindTones(Render(*mixer, 4096, 512));
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].start, 700);
    EXPECT_EQ(tones[0].length, 88);  // 2 ms at 44.1 kHz
    EXPECT_NEAR(tones[0].rises, 12429 * 0.002, 1.0);
}

TEST(ToneMixerRender, ScriptedSequenceKeepsEveryLengthFrequencyAndGap) {
    const std::vector<Step> steps = {{440, 100}, {0, 5},     {1000, 1},
                                     {0, 20},    {2000, 50}, {12429, 3}};
    auto mixer = MixerFor(steps, 300);
    std::vector<Sounding> tones = FindTones(Render(*mixer, Rate / 2, 512));
    // the last two follow each other without a gap: one stretch of two pitches
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0].start, 300);
    EXPECT_EQ(tones[0].length, 4410);
    EXPECT_NEAR(tones[0].rises, 44, 1);
    EXPECT_EQ(tones[1].start, 300 + 4410 + 221);  // 105 ms after the start, rounded to a sample
    EXPECT_EQ(tones[1].length, 44);               // 1 ms
    EXPECT_NEAR(tones[1].rises, 1, 1);
    EXPECT_EQ(tones[2].length, 2205 + 132);  // 50 ms and 3 ms
    EXPECT_NEAR(tones[2].rises, 100 + 12429 * 0.003, 2);
}

TEST(ToneMixerRender, BufferSizeDoesNotChangeTheSamples) {
    const std::vector<Step> steps = {{880, 7.3}, {0, 1.1}, {3000, 1}, {0, 2}, {523, 30}};
    auto whole = MixerFor(steps, 1000);
    std::vector<int16_t> reference = Render(*whole, 8192, 8192);
    for (int buffer : {1, 7, 64, 512, 1000}) {
        auto split = MixerFor(steps, 1000);
        EXPECT_EQ(Render(*split, 8192, buffer), reference) << "buffers of " << buffer;
    }
}

TEST(ToneMixerRender, EveryToneStartsAtTheTopOfItsPeriod) {
    auto mixer = MixerFor({{1000, 1}, {0, 1}, {1000, 1}}, 10);
    std::vector<int16_t> out = Render(*mixer, 512, 512);
    EXPECT_GT(out[10], 0);
    EXPECT_GT(out[10 + 44 + 44], 0);
    EXPECT_EQ(out[9], 0);
}

// A quarter of full scale, reached after half a millisecond and left as long
// before the tone ends; the 2 ms tick reaches it too.
TEST(ToneMixerRender, TonesPlayAtAQuarterOfFullScaleWithShortFades) {
    EXPECT_EQ(ToneAmplitude, 32768 / 4);
    const int fade = FadeSamples(Rate);
    EXPECT_EQ(fade, 22);
    for (const Step tone : {Step{440, 100}, Step{12429, 2}}) {
        SCOPED_TRACE(tone.hz);
        auto mixer = MixerFor({tone}, 100);
        const std::vector<int16_t> out = Render(*mixer, 8192, 512);
        const int length = static_cast<int>(std::lround(tone.ms * Rate / 1000));
        int peak = 0;
        for (int i = 0; i < length; ++i) {
            const int level = std::abs(out[100 + i]);
            peak = std::max(peak, level);
            const int expected =
                ToneAmplitude * std::min({i + 1, fade, length - i}) / fade;  // in, full, out
            EXPECT_EQ(level, expected) << i;
        }
        EXPECT_EQ(peak, ToneAmplitude);
        EXPECT_EQ(out[100 + length], 0);
    }
}

TEST(ToneMixerSkipTo, EventsBeforeTheSkipTakeEffect) {
    auto mixer = MixerFor({{0, 1}, {500, 100}}, 0);  // silence, then 500 Hz from sample 44
    ToneMixerSkipTo(*mixer, 1000);
    EXPECT_EQ(mixer->position, 1000);
    std::vector<Sounding> tones = FindTones(Render(*mixer, 100, 100));
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].start, 0);
    EXPECT_EQ(tones[0].length, 100);
}

TEST(ToneMixerPush, FullRingDropsNewerEvents) {
    auto mixer = std::make_unique<ToneMixer>();
    ToneMixerReset(*mixer, Rate, 0);
    for (uint32_t i = 0; i < ToneRingSize; ++i)
        ASSERT_TRUE(ToneMixerPush(*mixer, ToneEvent{i, 100}));
    EXPECT_FALSE(ToneMixerPush(*mixer, ToneEvent{ToneRingSize, 0}));
    std::vector<int16_t> out = Render(*mixer, 2048, 2048);  // rendering frees the ring
    EXPECT_TRUE(ToneMixerPush(*mixer, ToneEvent{4096, 0}));
}

// The speaker's ports through SDL's "disk" audio driver, which writes what
// the callback renders to a file at the device's pace.
TEST(SpeakerSound, TonesShorterThanABufferReachTheOutputForTheirLength) {
    const std::string file =
        (std::filesystem::path(testing::TempDir()) / "speaker-sound.raw").string();
    std::filesystem::remove(file);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    SpeakerAudioStart();
    struct Tone {
        uint16_t divisor;
        uint32_t ms;
    };
    const Tone tones[] = {{96, 2}, {1193, 5}, {2712, 20}};  // 12429 Hz, 1000 Hz, 440 Hz
    double heldMs[std::size(tones)] = {};  // how long the gate really was open on the host
    SleepHost(50);
    for (size_t i = 0; i < std::size(tones); ++i) {
        const Tone& t = tones[i];
        OutPort(0x43, 0xB6);
        OutPort(0x42, static_cast<uint8_t>(t.divisor & 0xFF));
        OutPort(0x42, static_cast<uint8_t>(t.divisor >> 8));
        const auto opened = std::chrono::steady_clock::now();
        OutPort(0x61, InPort(0x61) | 0x03);
        Delay(t.ms);
        OutPort(0x61, InPort(0x61) & 0xFC);
        heldMs[i] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened)
                .count();
        SleepHost(30);
    }
    SleepHost(100);  // the latency and the last buffers
    SpeakerAudioStop();
    std::ifstream in(file, std::ios::binary);
    if (!in) GTEST_SKIP() << "SDL's disk audio driver is not available";
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    std::filesystem::remove(file);
    std::vector<Sounding> heard = FindTones(samples);
    ASSERT_EQ(heard.size(), std::size(tones));
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        const double hz = 1193182.0 / tones[i].divisor;
        // as long as the program held the gate open: at least its delay (to the
        // sample), at most the time the host really took, which a busy host stretches
        EXPECT_GE(heard[i].length, static_cast<int>(tones[i].ms * Rate / 1000) - 1);
        EXPECT_LE(heard[i].length, static_cast<int>(heldMs[i] * Rate / 1000) + 2);
        EXPECT_NEAR(heard[i].rises, hz * heard[i].length / Rate, 2.0);
        // a quarter of full scale, faded in from the first sample
        int peak = 0;
        for (int k = 0; k < heard[i].length; ++k)
            peak = std::max(peak, std::abs(static_cast<int>(samples[heard[i].start + k])));
        EXPECT_EQ(peak, ToneAmplitude);
        EXPECT_LT(std::abs(samples[heard[i].start]), ToneAmplitude / 4);
    }
}

}  // namespace
