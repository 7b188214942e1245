// gif.cpp -- WriteAnimatedGif: one shared palette, exact or quantised, and the giflib stream.
#include "platform/host/gif.h"

#include <gif_lib.h>
#include <libimagequant.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Turns a list of equally sized RGB screen images into a looping animated GIF. WriteAnimatedGif
// checks the frames, has IndexFrames reduce them to one shared palette plus one index byte per
// pixel, and then passes both to WriteStream, which drives giflib. The colour table carries
// knowledge between the steps: ExactPalette fills it, and MapFrames reads it and adds the colours
// it has to match. Palette and indices are complete before a file is opened, so a failure there
// leaves the target untouched.
constexpr int PaletteSize = 256;
constexpr size_t HistogramFrames = 16;  // frames whose colours make the shared palette

// The array keeps its full 256 entries whatever count says, because the whole of it goes to
// giflib; entries from count on stay black and no pixel refers to them.
struct Palette {
    GifColorType colours[PaletteSize] = {};
    int count = 0;
};

// Packs red, green and blue into 0xRRGGBB, so 255, 128, 0 gives 0xFF8000. The result is below 1 <<
// 24 and can index the colour table directly.
uint32_t Key(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// Palette index of each 24-bit colour met so far.
struct ColourTable {
    // One slot for each possible key, about 16 MB, which makes a lookup a plain array access. An
    // index means something only where known is true, since 0 is also a valid palette entry.
    std::vector<uint8_t> index = std::vector<uint8_t>(1u << 24);
    std::vector<bool> known = std::vector<bool>(1u << 24, false);
};

// The frames' colours in order of first appearance; false when there are more than 256.
bool ExactPalette(const std::vector<ScreenImage>& frames, Palette& palette, ColourTable& table) {
    for (const ScreenImage& frame : frames) {
        for (size_t i = 0; i < frame.rgb.size(); i += 3) {
            const uint32_t key = Key(&frame.rgb[i]);
            if (table.known[key]) continue;
            // Tested only after the known check, so frames with exactly 256 colours still succeed;
            // the 257th distinct colour fails and leaves palette and table partly filled.
            if (palette.count == PaletteSize) return false;
            table.known[key] = true;
            table.index[key] = static_cast<uint8_t>(palette.count);
            palette.colours[palette.count++] = {frame.rgb[i], frame.rgb[i + 1], frame.rgb[i + 2]};
        }
    }
    return true;
}

void ToRgba(const ScreenImage& frame, std::vector<uint8_t>& rgba) {
    rgba.resize(static_cast<size_t>(frame.width) * frame.height * 4);
    for (size_t i = 0, j = 0; i < frame.rgb.size(); i += 3, j += 4) {
        rgba[j] = frame.rgb[i];
        rgba[j + 1] = frame.rgb[i + 1];
        rgba[j + 2] = frame.rgb[i + 2];
        rgba[j + 3] = 255;
    }
}

// Each pixel as its palette entry; a colour not in the table yet gets the
// palette's nearest colour (no dithering: it would flicker from frame to frame).
void MapFrames(const std::vector<ScreenImage>& frames, const Palette& palette, ColourTable& table,
               std::vector<std::vector<uint8_t>>& out) {
    out.assign(frames.size(), {});
    for (size_t f = 0; f < frames.size(); ++f) {
        const std::vector<uint8_t>& rgb = frames[f].rgb;
        out[f].resize(rgb.size() / 3);
        for (size_t i = 0; i < out[f].size(); ++i) {
            const uint8_t* p = &rgb[3 * i];
            const uint32_t key = Key(p);
            if (!table.known[key]) {
                // The largest possible distance is 3 * 255 * 255 = 195075, so the int cannot
                // overflow and the first entry always beats the start value. On a tie the lower
                // index stays.
                int best = 0, bestDistance = INT32_MAX;
                for (int c = 0; c < palette.count; ++c) {
                    const int dr = p[0] - palette.colours[c].Red,
                              dg = p[1] - palette.colours[c].Green,
                              db = p[2] - palette.colours[c].Blue;
                    const int distance = dr * dr + dg * dg + db * db;
                    if (distance < bestDistance) best = c, bestDistance = distance;
                }
                // Remembering the match means the palette search runs once per distinct colour,
                // not once per pixel, and gives a colour the same index in every frame.
                table.index[key] = static_cast<uint8_t>(best);
                table.known[key] = true;
            }
            out[f][i] = table.index[key];
        }
    }
}

// A palette made by libimagequant from at most HistogramFrames frames spread over the animation.
bool QuantisedPalette(const std::vector<ScreenImage>& frames, Palette& palette) {
    liq_attr* attr = liq_attr_create();
    liq_histogram* histogram = attr != nullptr ? liq_histogram_create(attr) : nullptr;
    std::vector<uint8_t> rgba;
    bool ok = histogram != nullptr;
    // Rounded up so that no more than 16 frames are taken: 16 frames give step 1, 17 give step 2
    // (9 frames used), 100 give step 7 (15 used).
    const size_t step = (frames.size() + HistogramFrames - 1) / HistogramFrames;
    for (size_t f = 0; ok && f < frames.size(); f += step) {
        ToRgba(frames[f], rgba);
        liq_image* image =
            liq_image_create_rgba(attr, rgba.data(), frames[f].width, frames[f].height, 0);
        ok = image != nullptr && liq_histogram_add_image(histogram, attr, image) == LIQ_OK;
        // The image refers to the pixels in rgba without owning them, so it has to go before the
        // next round overwrites that buffer.
        if (image) liq_image_destroy(image);
    }
    liq_result* result = nullptr;
    ok = ok && liq_histogram_quantize(histogram, attr, &result) == LIQ_OK;
    if (ok) {
        // The palette belongs to result, so its entries are copied out before result is destroyed
        // below.
        const liq_palette* quantised = liq_get_palette(result);
        palette.count = static_cast<int>(quantised->count);
        for (int i = 0; i < palette.count; ++i)
            palette.colours[i] = {quantised->entries[i].r, quantised->entries[i].g,
                                  quantised->entries[i].b};
    }
    if (result) liq_result_destroy(result);
    if (histogram) liq_histogram_destroy(histogram);
    if (attr) liq_attr_destroy(attr);
    return ok;
}

// The frames as palette indices: the exact palette when the colours fit, else a quantised one.
bool IndexFrames(const std::vector<ScreenImage>& frames, Palette& palette,
                 std::vector<std::vector<uint8_t>>& out) {
    ColourTable table;
    if (!ExactPalette(frames, palette, table)) {
        // Both must start afresh: entries left by the failed attempt would be marked known and
        // point at positions in the abandoned palette.
        table = ColourTable{};
        palette = Palette{};
        if (!QuantisedPalette(frames, palette)) return false;
    }
    MapFrames(frames, palette, table, out);
    return true;
}

// giflib's output callback; the FILE handed to EGifOpen comes back as UserData. A short count
// tells giflib that the write failed.
int WriteToFile(GifFileType* gif, const GifByteType* bytes, int count) {
    return static_cast<int>(
        std::fwrite(bytes, 1, static_cast<size_t>(count), static_cast<std::FILE*>(gif->UserData)));
}

bool WriteStream(std::FILE* file, const std::vector<ScreenImage>& frames, const Palette& palette,
                 std::vector<std::vector<uint8_t>>& indices, int picturesPerSecond) {
    int error = 0;
    GifFileType* gif = EGifOpen(file, WriteToFile, &error);
    if (gif == nullptr) return false;
    // Selects GIF89a, which the extension blocks below belong to; it has to be set before the
    // screen descriptor, as the header is written with it.
    EGifSetGifVersion(gif, true);
    const int width = frames[0].width, height = frames[0].height;
    // giflib accepts only a power of two as map size, hence PaletteSize and not palette.count.
    ColorMapObject* map = GifMakeMapObject(PaletteSize, palette.colours);
    bool ok = map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    // the Netscape block: loop for ever
    const GifByteType loop[3] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    for (size_t f = 0; ok && f < frames.size(); ++f) {
        // The control block applies to the image that follows it, so it is written before each
        // image descriptor. Each frame covers the whole screen, so nothing of the previous one
        // needs disposing.
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.DelayTime = GifFrameDelay(static_cast<int>(f), picturesPerSecond);
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y)
            ok = EGifPutLine(gif, indices[f].data() + static_cast<size_t>(y) * width, width) ==
                 GIF_OK;
    }
    if (map) GifFreeMapObject(map);
    // The close comes first in the expression so that it also runs after an error. It does not
    // close the FILE, which stays with the caller.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// Keeps the trailing slash so a name can be appended directly: "a/b.gif" gives "a/", and "b.gif"
// gives an empty string, meaning the current directory.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Taking the difference of two rounded end times keeps rounding errors from adding up. At 18
// pictures per second the ends are 6, 11, 17 and 22, so the delays are 6, 5, 6 and 5. A rate of
// zero or less gives 0.
int GifFrameDelay(int index, int picturesPerSecond) {
    if (picturesPerSecond <= 0) return 0;
    auto end = [&](int n) { return static_cast<long>(std::lround(n * 100.0 / picturesPerSecond)); };
    return static_cast<int>(end(index + 1) - end(index));
}

bool WriteAnimatedGif(const std::string& path, const std::vector<ScreenImage>& frames,
                      int picturesPerSecond) {
    if (frames.empty()) return false;
    // The later steps rely on these checks: pixels are read in threes without bounds tests, and
    // each row is taken at the first frame's width.
    for (const ScreenImage& frame : frames)
        if (frame.width != frames[0].width || frame.height != frames[0].height ||
            frame.width <= 0 ||
            frame.rgb.size() != static_cast<size_t>(frame.width) * frame.height * 3)
            return false;
    Palette palette;
    std::vector<std::vector<uint8_t>> indices;
    if (!IndexFrames(frames, palette, indices)) return false;

    struct stat target {};
    if (stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        // a device or a pipe is written into, never replaced by the new file
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return false;
        bool ok = WriteStream(file, frames, palette, indices, picturesPerSecond);
        ok = std::fflush(file) == 0 && ok;
        return std::fclose(file) == 0 && ok;
    }
    // The temporary file sits in the target's directory because rename cannot move a file across
    // file systems.
    const std::string directory = DirectoryOf(path);
    for (unsigned n = 0; n < 4096; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "GIFW%04X.TMP", n);
        const std::string temp = directory + name;
        std::FILE* file = std::fopen(temp.c_str(), "wbx");  // exclusive: never an existing file
        if (file == nullptr) {
            // Only a name already taken leads to the next number; another error, such as a missing
            // directory, would recur for each name.
            if (errno == EEXIST) continue;
            return false;
        }
        bool ok = WriteStream(file, frames, palette, indices, picturesPerSecond);
        // Closed before the rename, since buffered data may fail to reach the disk only at this
        // point. On failure the temporary file is removed and an existing target keeps its
        // content.
        ok = std::fclose(file) == 0 && ok;
        if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
        if (!ok) std::remove(temp.c_str());
        return ok;
    }
    return false;
}
