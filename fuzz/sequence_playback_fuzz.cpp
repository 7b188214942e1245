// sequence_playback_fuzz.cpp -- any ".SEQ" bytes played over the house scene, each picture
// drawn filled or as a wire frame, filled ones also written as metafile lines.
//
// The pictures are taken as playback takes them (picture record, then the
// body records of a matching body count) and drawn in 800 × 600 with 24-bit
// colour on the emulated VESA card; the metafile lines go to memory.
#include <cstdint>
#include <string>

#include "cardcfg/card_table.h"
#include "cardcfg/detection.h"
#include "fuzz_support.h"
#include "graphics/colors.h"
#include "graphics/graphics_mode.h"
#include "platform/machine/video.h"
#include "render/filled_picture.h"
#include "render/picture.h"
#include "render/view_state.h"
#include "scene/scene_model.h"
#include "scene/scene_reader.h"
#include "shell/startup.h"
#include "viewer/metafile.h"
#include "viewer/sequence_file.h"
#include "viewer/sequence_playback.h"

namespace {

constexpr uint32_t MostPictures = 4;  // per input: enough for changes between pictures

std::string Metafile;  // the lines of the pictures drawn filled

void PictureLine() {
    AppendMetafilePictureLine(Metafile);
}
void PolygonLines(Rgb colour, uint16_t count, const int16_t* pictureXY) {
    AppendMetafilePolygonLines(Metafile, colour, count, pictureXY);
}

// 800 × 600 with 24 bits, the screen geometry, the house, wire-frame lists.
void SetUpOnce() {
    SelectEmulatedCard("vesa");
    DetectCard();
    SelectCard(VesaCardIndex);
    for (int row = 0; row < CurrentCard.modeCount; ++row) {
        const ModeRecord& mode = CurrentCard.modes[row];
        if (mode.width == 800 && mode.height == 600 && PhysicalBitsOf(mode) == 24)
            CurrentMode = mode;
    }
    if (!EnterGraphicsMode(24)) __builtin_trap();
    ComputeScreenGeometry();
    BuildShadePalette(ShadePalette);
    SceneIo = fuzz::QuietSceneIo;
    std::string name = KUBOLUX_SOURCE_DIR "/scenes/haus.3dd";
    if (!ReadScene(name) || BodyCount == 0) __builtin_trap();
    StatusFieldOn = false;
    SurfaceMode = true;
    ToggleSurfaceMode();
    MetafilePictureHook = PictureLine;
    MetafilePolygonHook = PolygonLines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetUpOnce(), true);
    (void)ready;
    const uint32_t pictureBytes = PictureBytes(BodyCount);
    // a cut last picture is not played
    const uint32_t pictures = static_cast<uint32_t>(size) / pictureBytes;
    for (uint32_t n = 0; n < pictures && n < MostPictures; ++n) {
        const uint8_t* picture = data + n * pictureBytes;
        const PictureRecord record = DecodePictureRecord(picture);
        TakePictureModes(record);
        if (record.BodyCount != BodyCount) break;
        TakePictureView(record);
        TakePictureBodies(picture + SequenceRecordSize);
        Metafile.clear();
        MetafileOpen = SurfaceMode;
        DrawPicture();
        MetafileOpen = false;
    }
    return 0;
}
