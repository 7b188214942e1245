// scene-render: frames equal to the viewer's screenshots, the GIF's frames and delays, arguments.
#include <gif_lib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/gif.h"
#include "support/video_frames.h"
#include "viewer_e2e_support.h"

using namespace e2e;

namespace {

// Compares the frames scene-render writes with what the viewer shows for the same scene. Render
// runs the tool, Frame loads one of its numbered PNG files, and ReadGif decodes a whole GIF into
// images and delays, so that all three sources can be compared pixel by pixel. The viewer's side
// is a key script with one screenshot for each time the program looks for a key, which is why the
// scripts must hold exactly as many shots as there are looks. The last test calls the GIF
// functions directly and needs no viewer.
struct Gif {
    int frames = 0;
    std::vector<int> delays;
    std::vector<Image> images;
};

// Appends to `gif` and does not empty it first, so a Gif used again has to be reset by the caller.
// Returns false when the file cannot be opened or decoded.
bool ReadGif(const fs::path& path, Gif& gif) {
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    if (file == nullptr) return false;
    // DGifSlurp reads all frames into memory at once; the file is closed on this path as well as
    // at the end.
    if (DGifSlurp(file) != GIF_OK) {
        DGifCloseFile(file, &error);
        return false;
    }
    gif.frames = file->ImageCount;
    for (int i = 0; i < file->ImageCount; ++i) {
        // Starts at zero, so a frame without a control block is recorded with delay 0. DelayTime
        // counts hundredths of a second.
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(file, i, &control);
        gif.delays.push_back(control.DelayTime);
        const SavedImage& saved = file->SavedImages[i];
        // A frame's own palette takes precedence over the one shared by the whole file.
        const ColorMapObject* map =
            saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : file->SColorMap;
        Image image;
        image.width = saved.ImageDesc.Width;
        image.height = saved.ImageDesc.Height;
        for (int p = 0; p < image.width * image.height; ++p) {
            // RasterBits holds one palette index per pixel, not a colour.
            const GifColorType c = map->Colors[saved.RasterBits[p]];
            image.rgb.insert(image.rgb.end(), {c.Red, c.Green, c.Blue});
        }
        gif.images.push_back(std::move(image));
    }
    DGifCloseFile(file, &error);
    return true;
}

class SceneRender : public ViewerTest {
protected:
    int Render(const std::string& arguments) {
        const ProgramResult run = RunTool("scene-render", arguments);
        output = run.out;
        return run.exitCode;
    }
    Image Frame(const std::string& folder, int n) {
        char name[32];
        // The number is padded to four digits: frame 3 in folder "f" is "f/bild0003.png".
        std::snprintf(name, sizeof name, "/bild%04d.png", n);
        return Shot(folder + name);
    }
    std::string output;
};

// Every frame is the viewer's screen when the demonstration looks for a key.
TEST_F(SceneRender, FramesAreTheViewersPictures) {
    for (const int demo : {1, 2, 3}) {
        const std::string folder = "demo" + std::to_string(demo);
        ASSERT_EQ(Render("wuerfel.3dd --demo " + std::to_string(demo) + " --frames " + folder), 0)
            << output;
        // The number of pictures is fixed for each demonstration. All three have two digits, which
        // the file names built with "bild00" below rely on.
        const int pictures = demo == 1 ? 34 : demo == 2 ? 20 : 48;
        EXPECT_NE(output.find("Bild " + std::to_string(pictures) + "/" + std::to_string(pictures)),
                  std::string::npos)
            << output;
        EXPECT_TRUE(fs::exists(dir / folder / ("bild00" + std::to_string(pictures) + ".png")));
        // The next number must be missing, so no frame was written beyond the end.
        EXPECT_FALSE(fs::exists(dir / folder / ("bild00" + std::to_string(pictures + 1) + ".png")));

        std::string keys = "\"4" + std::to_string(demo) + "\" Enter";
        // One shot for each picture, in the order in which the demonstration looks for a key.
        for (int n = 1; n <= pictures; ++n) keys += ShotKey("v" + std::to_string(n) + ".png");
        // The script ends in the title menu after the demonstration.
        RunResult run = Run({"wuerfel.3dd", "/d9600", "/f2000"}, keys);
        EXPECT_EQ(run.exitCode, 255) << run.out;
        for (int n = 1; n <= pictures; ++n)
            EXPECT_TRUE(Frame(folder, n) == Shot("v" + std::to_string(n) + ".png"))
                << "demo " << demo << " picture " << n;
    }
}

// A sequence recorded in the viewer: its pictures as the viewer plays them with "P".
TEST_F(SceneRender, SequenceFramesAreTheViewersPlayback) {
    // Three pictures, each turned 6° further, recorded into wuerfel.SEQ.
    RunResult record = Run({"wuerfel.3dd", "/d9600", "/f2000"},
                           IntoManual + " \"c\" \"s\" Enter Left \"s\" Left \"s\" Esc Esc");
    ASSERT_EQ(record.exitCode, 0) << record.out;
    // 100 bytes for each of the three recorded pictures.
    ASSERT_EQ(fs::file_size(dir / "wuerfel.SEQ"), 3u * 100);
    ASSERT_EQ(Render("wuerfel.3dd wuerfel.SEQ --frames f --gif w.gif"), 0) << output;
    EXPECT_NE(output.find("Bild 3/3"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir / "f" / "bild0004.png"));
    Gif gif;
    ASSERT_TRUE(ReadGif(dir / "w.gif", gif));
    EXPECT_EQ(gif.frames, 3);
    // Without --fps each frame stands for 10 hundredths of a second, ten frames a second.
    EXPECT_EQ(gif.delays, std::vector<int>(3, 10));

    // The viewer looks at the keyboard once before the first picture, then after
    // each: its shot n + 1 is the screen after picture n.
    std::string shots;
    for (int n = 1; n <= 4; ++n) shots += ShotKey("p" + std::to_string(n) + ".png");
    RunResult play = Run({"wuerfel.3dd", "/d9600", "/f2000"},
                         IntoManual + " \"p\" Enter" + shots + " wait:100 Esc Esc");
    EXPECT_EQ(play.exitCode, 0) << play.out;
    for (int n = 1; n <= 3; ++n) {
        // Shot p1 shows the screen before playback, so picture n is compared with shot n + 1.
        EXPECT_TRUE(Frame("f", n) == Shot("p" + std::to_string(n + 1) + ".png")) << "picture " << n;
        EXPECT_TRUE(gif.images[n - 1] == Frame("f", n)) << "picture " << n;
    }
    // The sample house and its sequence, all 42 pictures.
    ASSERT_TRUE(
        fs::copy_file(fs::path(KUBOLUX_SOURCE_DIR) / "scenes" / "haus.seq", dir / "haus.seq"));
    ASSERT_EQ(Render("haus.3dd haus.seq --frames h"), 0) << output;
    // The script for the cube's playback must be dropped, or its four shots would be taken first
    // and shift the numbering here.
    shots.clear();
    // 43 shots for 42 pictures, again because of the look at the keyboard before the first one.
    for (int n = 1; n <= 43; ++n) shots += ShotKey("h" + std::to_string(n) + ".png");
    play = Run({"haus.3dd", "/d9600", "/f2000"},
               IntoManual + " \"p\" Enter" + shots + " wait:100 Esc Esc");
    EXPECT_EQ(play.exitCode, 0) << play.out;
    for (int n = 1; n <= 42; ++n)
        EXPECT_TRUE(Frame("h", n) == Shot("h" + std::to_string(n + 1) + ".png")) << n;
}

// The rows of the picture window above the status field (800 × 600: 0..533).
bool SamePictureWindow(const Image& a, const Image& b) {
    if (a.width != 800 || b.width != 800 || a.height != 600 || b.height != 600) return false;
    return std::equal(a.rgb.begin(), a.rgb.begin() + 800 * 534 * 3, b.rgb.begin());
}

// --clock: the hands of the clock scene as the viewer shows them with the
// clock on and KUBOLUX_CLOCK. The viewer's entry picture takes 10:08:29, so its
// playback's first picture waits for 10:08:30, the time scene-render starts at;
// each picture is one second on, the last of the 24 at 10:08:53, which the
// viewer's screen still shows after playback.
TEST_F(SceneRender, ClockSetsTheHandsAsTheViewersClock) {
    ASSERT_TRUE(
        fs::copy_file(fs::path(KUBOLUX_SOURCE_DIR) / "scenes" / "uhr.seq", dir / "uhr.seq"));
    ASSERT_EQ(Render("uhr.3dd uhr.seq --clock 10:08:30 --frames c"), 0) << output;
    EXPECT_NE(output.find("Bild 24/24"), std::string::npos) << output;
    // menu: the clock switched on (item 5), then manual control (item 4)
    RunResult play = Run({"uhr.3dd", "/d9600", "/f2000"},
                         "\"45\" Enter \"4\" " + IntoManual + " \"p\" Enter" + ShotKey("uhr.png") +
                             " wait:100 Esc Esc",
                         {{"KUBOLUX_CLOCK", "10:08:29"}});
    EXPECT_EQ(play.exitCode, 0) << play.out;
    EXPECT_TRUE(SamePictureWindow(Frame("c", 24), Shot("uhr.png")));
    EXPECT_FALSE(SamePictureWindow(Frame("c", 23), Shot("uhr.png")));  // the second hand moves
    // without --clock the hands keep the file's places: all at twelve
    ASSERT_EQ(Render("uhr.3dd uhr.seq --frames n"), 0) << output;
    EXPECT_FALSE(SamePictureWindow(Frame("n", 24), Frame("c", 24)));
    for (const char* bad : {"10:08", "24:00:00", "10:60:00", "1O:08:30"}) {
        EXPECT_EQ(Render(std::string("uhr.3dd uhr.seq --frames b --clock ") + bad), 1) << bad;
        EXPECT_NE(output.find("--clock nimmt eine Uhrzeit HH:MM:SS"), std::string::npos) << output;
    }
}

TEST_F(SceneRender, GifHoldsEveryFrameWithItsDelay) {
    ASSERT_EQ(Render("wuerfel.3dd --demo 2 --filled --frames f --gif w.gif"), 0) << output;
    Gif gif;
    ASSERT_TRUE(ReadGif(dir / "w.gif", gif));
    ASSERT_EQ(gif.frames, 20);
    EXPECT_EQ(gif.delays, std::vector<int>(20, 10));
    // Few colours: the palette is exact, every pixel as in the PNG frame.
    for (int n = 1; n <= 20; ++n) EXPECT_TRUE(gif.images[n - 1] == Frame("f", n)) << n;
    // Filled pictures: the body's colours cover much of the picture.
    EXPECT_GT(Frame("f", 1).NonBlack(0, 0, 799, PictureBottom), 5000);

    ASSERT_EQ(Render("wuerfel.3dd --demo 1 --gif w30.gif --fps 30 --mode 640x480x8"), 0) << output;
    // ReadGif appends, so `gif` is emptied within the call; otherwise the 20 delays of the first
    // file would stand before the new ones.
    ASSERT_TRUE(ReadGif(dir / "w30.gif", gif = Gif{}));
    ASSERT_EQ(gif.frames, 34);
    // At 30 frames a second a frame lasts 3.33 hundredths. The ends are rounded, not the lengths:
    // 3.33, 6.67, 10, 13.33, 16.67 and 20 become 3, 7, 10, 13, 17 and 20, whose steps are these
    // delays. The error therefore never adds up.
    const std::vector<int> first = {3, 4, 3, 3, 4, 3};
    EXPECT_EQ(std::vector<int>(gif.delays.begin(), gif.delays.begin() + 6), first);
    int total = 0;
    for (int d : gif.delays) total += d;
    EXPECT_EQ(total, 113);  // round(34 · 100 / 30)
    EXPECT_EQ(gif.images[0].width, 640);
}

// Video: every picture once, at its size and rate, differing from its PNG only by the codec's loss.
TEST_F(SceneRender, VideoHoldsEveryPictureWithinTheCodecsLoss) {
    ASSERT_TRUE(
        fs::copy_file(fs::path(KUBOLUX_SOURCE_DIR) / "scenes" / "haus.seq", dir / "haus.seq"));
    constexpr double Floor = 35.0;  // dB; neighbouring pictures of the flight lie below it
    const std::pair<const char*, const char*> videos[] = {{"h.mp4", "h264"}, {"h.webm", "vp9"}};
    for (const auto& [name, codec] : videos) {
        ASSERT_EQ(Render(std::string("haus.3dd haus.seq --frames h --fps 25 --video ") + name), 0)
            << output;
        EXPECT_NE(output.find("Bild 42/42"), std::string::npos) << output;
        DecodedVideo video;
        ASSERT_TRUE(DecodeVideo((dir / name).string(), video)) << name;
        EXPECT_EQ(video.codec, codec);
        EXPECT_DOUBLE_EQ(video.fps, 25.0) << name;
        ASSERT_EQ(video.frames.size(), 42u) << name;
        double worst = 99;
        for (int n = 1; n <= 42; ++n) {
            const Image png = Frame("h", n);
            ASSERT_EQ(video.frames[n - 1].width, png.width) << name;
            ASSERT_EQ(video.frames[n - 1].height, png.height) << name;
            worst = std::min(worst, Psnr(png, video.frames[n - 1]));
            if (n > 1) {
                EXPECT_LT(Psnr(png, Frame("h", n - 1)), Floor) << name << " " << n;
            }
        }
        EXPECT_GE(worst, Floor) << name;
    }
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".TMP");
}

TEST_F(SceneRender, ArgumentsAndRefusals) {
    std::ofstream(dir / "kaputt.stl", std::ios::binary) << "garbage\x01";
    fs::copy_file(fs::path(KUBOLUX_SOURCE_DIR) / "scenes" / "uhr.seq", dir / "uhr.seq");
    const std::pair<std::string, std::string> cases[] = {
        {"",
         "SZENE fehlt\n\nAufruf: scene-render SZENE (SEQUENZ | --demo 1|2|3 | --animation [N])"},
        {"wuerfel.3dd --frames f", "eine SEQUENZ, --demo oder --animation fehlt"},
        {"wuerfel.3dd uhr.seq --demo 1 --frames f", "nur eins von SEQUENZ, --demo und --animation"},
        {"wuerfel.3dd --animation --frames f", "--animation braucht ein 3D-Modell als SZENE"},
        {"wuerfel.3dd fehlt.seq --gif x.gif", "fehlt.seq: "},
        {"wuerfel.3dd uhr.seq --gif x.gif", "uhr.seq: Sequenz paßt nicht zum Bild!"},
        {"wuerfel.3dd --demo 4 --frames f", "--demo nimmt 1, 2 oder 3"},
        {"wuerfel.3dd --demo 1", "--frames, --gif oder --video fehlt"},
        {"wuerfel.3dd --demo 1 --gif x.gif --fps 0", "--fps nimmt 1 bis 100"},
        {"wuerfel.3dd --demo 1 --gif x.gif --mode 800x600", "--mode nimmt"},
        {"wuerfel.3dd --demo 1 --gif x.gif --mode 333x222x24", "Modus 333x222x24 gibt es nicht"},
        {"wuerfel.3dd --demo 1 --gif x.gif --bunt", "unbekanntes Argument \"--bunt\""},
        {"fehlt.3dd --demo 1 --gif x.gif", "Datei nicht gefunden: fehlt.3dd"},
        {"kaputt.stl --demo 1 --gif x.gif", "Fehler in Datei kaputt.stl: kein lesbares 3D-Modell"},
        {"wuerfel.3dd --demo 1 --gif fehlt/x.gif", "fehlt/x.gif kann nicht geschrieben werden"},
        {"wuerfel.3dd --demo 1 --video x.avi", "--video nimmt DATEI.mp4 oder DATEI.webm"},
        {"wuerfel.3dd --demo 1 --video fehlt/x.mp4", "fehlt/x.mp4 kann nicht geschrieben werden"},
        {"wuerfel.3dd --demo 2 --gif /dev/full", "/dev/full kann nicht geschrieben werden"},
    };
    for (const auto& [arguments, message] : cases) {
        EXPECT_EQ(Render(arguments), 1) << arguments;
        EXPECT_NE(output.find(message), std::string::npos) << arguments << "\n" << output;
        EXPECT_FALSE(fs::exists(dir / "x.gif")) << arguments;
    }
    // a device is written into, never replaced by a file
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Modes whose pixels are not square: every picture exported in the monitor's shape.
TEST_F(SceneRender, ModesWithoutSquarePixelsExportInTheMonitorsShape) {
    fs::copy_file(fs::path(KUBOLUX_SOURCE_DIR) / "scenes" / "uhr.seq", dir / "uhr.seq");
    const struct {
        const char* mode;
        int width, height;  // of the exported pictures
    } cases[] = {{"320x200x8", 320, 240}, {"640x200x4", 640, 480}, {"640x350x4", 640, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string folder = std::string("f") + c.mode;
        ASSERT_EQ(Render(std::string("uhr.3dd uhr.seq --mode ") + c.mode + " --frames " + folder +
                         " --gif u.gif"),
                  0)
            << output;
        Gif gif;
        ASSERT_TRUE(ReadGif(dir / "u.gif", gif));
        ASSERT_EQ(gif.images.size(), 24u);
        const Image first = Frame(folder, 1);
        EXPECT_EQ(first.width, c.width);
        EXPECT_EQ(first.height, c.height);
        EXPECT_EQ(gif.images[0].width, c.width);
        EXPECT_EQ(gif.images[0].height, c.height);
        EXPECT_TRUE(fs::exists(dir / folder / "bild0024.png"));
        EXPECT_FALSE(fs::exists(dir / folder / "bild0025.png"));
    }
}

// More than 256 colours: one palette made for all frames, each pixel close to its colour.
TEST(WriteAnimatedGif, QuantisesTrueColourFramesToOnePalette) {
    // The frames hold 64 × 64 × 3 = 12288 different colours: x sets red, y sets green and the
    // frame number sets blue to 0, 100 or 200.
    std::vector<ScreenImage> frames(3);
    for (int f = 0; f < 3; ++f) {
        frames[f].width = 64;
        frames[f].height = 64;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                frames[f].rgb.insert(frames[f].rgb.end(),
                                     {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4),
                                      static_cast<uint8_t>(f * 100)});
    }
    // The process number keeps test processes running at the same time from writing to one file.
    const fs::path path =
        fs::temp_directory_path() / ("kubolux_gif_" + std::to_string(::getpid()) + ".gif");
    ASSERT_TRUE(WriteAnimatedGif(path.string(), frames, 10));
    Gif gif;
    ASSERT_TRUE(ReadGif(path, gif));
    // Removed as soon as it is decoded, before a failing assertion below could end the test and
    // leave it.
    fs::remove(path);
    ASSERT_EQ(gif.frames, 3);
    for (int f = 0; f < 3; ++f) {
        double error = 0;
        for (size_t i = 0; i < frames[f].rgb.size(); ++i)
            error += std::abs(frames[f].rgb[i] - gif.images[f].rgb[i]);
        // The mean difference per colour channel, out of 255, has to stay below 8.
        EXPECT_LT(error / frames[f].rgb.size(), 8.0) << f;
    }
    // A list without frames is refused.
    EXPECT_FALSE(WriteAnimatedGif(path.string(), {}, 10));
    // At 7 frames a second the first frame ends at 14.29, rounded 14, and the second at 28.57,
    // rounded 29, so the delays are 14 and 29 - 14 = 15.
    EXPECT_EQ(GifFrameDelay(0, 7), 14);
    EXPECT_EQ(GifFrameDelay(1, 7), 15);
}

}  // namespace
