// animation_sequence.cpp -- WriteAnimationSequence: the samples as pictures of 50-byte records.
#include "viewer/animation_sequence.h"

#include <vector>

#include "render/view_state.h"
#include "viewer/sequence_file.h"
#include "viewer/sequence_scratch.h"

// Each sample becomes one block in memory, the picture record followed by one record per body, and
// goes to the scratch file in a single write. The picture record has the same contents for every
// sample; what varies is the poses. BeginScratch must succeed before the loop runs, and the final
// result is the one CommitScratch reports.
SequenceResult WriteAnimationSequence(const std::string& name, const MeshAnimation& animation,
                                      uint16_t bodies) {
    PictureRecord picture;
    picture.Flags = PictureFlagFilled | PictureFlagLighting;
    picture.ViewMatrix = IdentityMatrix;
    picture.LightSource = DefaultLightSource;
    picture.BodyCount = bodies;
    picture.ViewDistance = DefaultViewDistance;
    picture.FocalLength = DefaultFocalLength;
    // Holds exactly one picture and is reused for each sample, since all have the same size.
    std::vector<uint8_t> bytes(PictureBytes(bodies));
    SequenceScratch scratch;
    if (const ScratchResult begun = BeginScratch(scratch, name); begun != ScratchResult::Ok)
        return begun == ScratchResult::ScratchTaken ? SequenceResult::ScratchTaken
                                                    : SequenceResult::WriteFailed;
    for (uint32_t p = 0; p < animation.pictures; ++p) {
        EncodePictureRecord(picture, bytes.data());
        for (uint16_t b = 0; b < bodies; ++b) {
            // Poses lie sample by sample: with 3 bodies, sample 2 of body 1 is at 2 * 3 + 1 = 7.
            const MeshPose& pose = animation.poses[static_cast<size_t>(p) * bodies + b];
            // The first sample has no predecessor and is compared with a default pose, so p - 1 is
            // never formed for p = 0.
            const MeshPose before =
                p == 0 ? MeshPose{} : animation.poses[static_cast<size_t>(p - 1) * bodies + b];
            BodyRecord body;
            body.Matrix = pose.Matrix;
            body.Offset = pose.Offset;
            body.Flags = pose.Matrix != before.Matrix || !(pose.Offset == before.Offset)
                             ? BodyFlagChanged
                             : 0;
            // The + 1 steps over the picture record: body 0 starts at byte 50, body 1 at byte 100.
            EncodeBodyRecord(body, bytes.data() + (b + 1) * SequenceRecordSize);
        }
        WriteScratch(scratch, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    switch (CommitScratch(scratch)) {
        case ScratchResult::Ok:
            return SequenceResult::Ok;
        case ScratchResult::ScratchTaken:
            return SequenceResult::ScratchTaken;
        default:
            return SequenceResult::WriteFailed;
    }
}
