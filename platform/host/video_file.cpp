// video_file.cpp -- OpenVideo, AddVideoFrame, FinishVideo: encoder, muxer and colour conversion.
#include "platform/host/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstdio>

#include "platform/dos/cp437.h"
#include "platform/dos/pending_files.h"

// Encodes RGB pictures as H.264 in MP4 or VP9 in WebM through FFmpeg, one VideoWriter per video.
// OpenVideo builds encoder, muxer, converter and a temporary file beside the target; AddVideoFrame
// converts a picture to YUV, sends it to the encoder and lets Drain pass finished packets to the
// muxer. A writer ends in exactly one of FinishVideo, which flushes and renames the file to its
// target name, or AbandonVideo, which deletes it; both free the writer. The target name therefore
// appears only once a video is complete.
struct VideoWriter {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // `path` is the target; `newPath` is the temporary file written until then, empty while none
    // has been created.
    std::string path, newPath;
    int width = 0, height = 0;
    int64_t next = 0;  // timestamp of the next frame, in pictures
    // Once set it stays set: AddVideoFrame refuses further pictures and FinishVideo deletes the
    // file.
    bool failed = false;
};

namespace {

// Changes ASCII letters only, so the bytes of UTF-8 characters pass through untouched.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Keeps the slash, so a name can be appended directly: "a/b.mp4" gives "a/", "b.mp4" gives "".
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A new empty file beside `path` under the first free name, created exclusively.
bool CreateBeside(const std::string& path, std::string& newPath) {
    for (unsigned n = 0; n < 4096; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "VIDW%04X.TMP", n);
        newPath = DirectoryOf(path) + name;
        // With "x" fopen fails if the name exists, so no other file is overwritten; the search
        // goes on only for EEXIST, as another error would recur with the next name.
        std::FILE* file = std::fopen(newPath.c_str(), "wbx");
        if (file != nullptr) {
            TrackPendingFile(DosFile{}, Utf8ToCp437(newPath));  // erased should the program end
            // On a failed close `newPath` stays set, so that AbandonVideo removes the file.
            return std::fclose(file) == 0;
        }
        if (errno != EEXIST) break;
    }
    newPath.clear();
    return false;
}

// Hands every packet the encoder has ready to the muxer.
bool Drain(VideoWriter& w) {
    for (;;) {
        const int got = avcodec_receive_packet(w.codec, w.packet);
        // EAGAIN means the encoder wants another picture first, EOF that it is flushed empty;
        // neither is an error.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        // Writing the header may have changed the stream's time base. At 25 pictures a second and
        // a stream base of 1/12800, timestamp 1 becomes 512.
        av_packet_rescale_ts(w.packet, w.codec->time_base, w.stream->time_base);
        w.packet->stream_index = w.stream->index;
        // The muxer takes over the packet's data and leaves `packet` blank for the next round.
        if (av_interleaved_write_frame(w.format, w.packet) < 0) return false;
    }
}

// Copes with a half-built writer, as the FFmpeg free functions accept null. The output is closed
// first because avformat_free_context doesn't close it.
void Free(VideoWriter* w) {
    if (w->format != nullptr && w->format->pb != nullptr) avio_closep(&w->format->pb);
    avformat_free_context(w->format);
    avcodec_free_context(&w->codec);
    sws_freeContext(w->scale);
    av_frame_free(&w->frame);
    av_packet_free(&w->packet);
    delete w;
}

bool SetUpCodec(VideoWriter& w, bool vp9, int fps, int threads) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(vp9 ? "libvpx-vp9" : "libx264");
    if (encoder == nullptr) return false;
    w.codec = avcodec_alloc_context3(encoder);
    if (w.codec == nullptr) return false;
    w.codec->width = w.width;
    w.codec->height = w.height;
    w.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick per picture, which lets `next` serve directly as the timestamp.
    w.codec->time_base = AVRational{1, fps};
    w.codec->framerate = AVRational{fps, 1};
    // A key frame at least every ten seconds: 250 pictures at 25 a second.
    w.codec->gop_size = 10 * fps;
    w.codec->thread_count = threads;
    w.codec->colorspace = AVCOL_SPC_SMPTE170M;  // BT.601, as libswscale converts by default
    w.codec->color_primaries = AVCOL_PRI_SMPTE170M;
    w.codec->color_trc = AVCOL_TRC_SMPTE170M;
    w.codec->color_range = AVCOL_RANGE_MPEG;
    // Such containers keep the codec headers once at the front; the flag must be set before the
    // encoder is opened. This is why `format` has to exist already.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (vp9) {
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "b", "4M", 0);
        av_dict_set(&options, "row-mt", "1", 0);
    } else {
        av_dict_set(&options, "preset", "ultrafast", 0);
        av_dict_set(&options, "crf", "18", 0);
    }
    const bool opened = avcodec_open2(w.codec, encoder, &options) >= 0;
    // avcodec_open2 leaves the options it didn't use in the dictionary, so it is freed on success
    // and failure alike.
    av_dict_free(&options);
    return opened;
}

}  // namespace

bool IsVideoFileName(const std::string& path) {
    const std::string name = Lower(path);
    return EndsWith(name, ".mp4") || EndsWith(name, ".webm");
}

VideoWriter* OpenVideo(const std::string& path, int width, int height, int picturesPerSecond,
                       int threads, std::string& error) {
    if (!IsVideoFileName(path)) {
        error = "ein Video endet auf .mp4 oder .webm";
        return nullptr;
    }
    // YUV 4:2:0 stores one colour sample for each 2 × 2 pixels, hence the even sizes.
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0) {
        error = "ein Video braucht eine gerade Breite und Höhe";
        return nullptr;
    }
    av_log_set_level(AV_LOG_ERROR);  // no encoder statistics on stderr
    auto* w = new VideoWriter;
    w->path = path;
    w->width = width;
    w->height = height;
    const bool vp9 = EndsWith(Lower(path), ".webm");
    // The container is named outright, since the temporary file's .TMP ending says nothing about
    // it.
    const bool made =
        avformat_alloc_output_context2(&w->format, nullptr, vp9 ? "webm" : "mp4", nullptr) >= 0 &&
        SetUpCodec(*w, vp9, picturesPerSecond, threads);
    if (!made) {
        error = vp9 ? "kein VP9-Kodierer (libvpx) vorhanden"
                    : "kein H.264-Kodierer (libx264) vorhanden";
        Free(w);
        return nullptr;
    }
    w->stream = avformat_new_stream(w->format, nullptr);
    w->frame = av_frame_alloc();
    w->packet = av_packet_alloc();
    w->scale = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
    bool ok =
        w->stream != nullptr && w->frame != nullptr && w->packet != nullptr && w->scale != nullptr;
    if (ok) {
        // Copied after the encoder was opened, so that the headers it produced then reach the
        // stream.
        avcodec_parameters_from_context(w->stream->codecpar, w->codec);
        w->stream->time_base = w->codec->time_base;
        w->stream->avg_frame_rate = w->codec->framerate;
        w->frame->format = AV_PIX_FMT_YUV420P;
        w->frame->width = width;
        w->frame->height = height;
        ok = av_frame_get_buffer(w->frame, 0) >= 0;
    }
    // Reserves the name first; avio_open below then reopens the same file for writing.
    if (ok && !CreateBeside(path, w->newPath)) {
        error = path + " kann nicht geschrieben werden";
        AbandonVideo(w);
        return nullptr;
    }
    ok = ok && avio_open(&w->format->pb, w->newPath.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(w->format, nullptr) >= 0;
    if (!ok) {
        error = path + " kann nicht geschrieben werden";
        AbandonVideo(w);
        return nullptr;
    }
    return w;
}

bool AddVideoFrame(VideoWriter& w, const ScreenImage& image) {
    // A picture of another size spoils the whole video, not just this call. 640 × 400 needs 768000
    // bytes of RGB.
    if (w.failed || image.width != w.width || image.height != w.height ||
        image.rgb.size() != static_cast<size_t>(w.width) * w.height * 3)
        return !(w.failed = true);
    // The encoder may still hold the previous picture's buffer; this gives the frame a fresh one
    // instead of overwriting that picture.
    if (av_frame_make_writable(w.frame) < 0) return !(w.failed = true);
    const uint8_t* source[1] = {image.rgb.data()};
    const int stride[1] = {w.width * 3};
    sws_scale(w.scale, source, stride, 0, w.height, w.frame->data, w.frame->linesize);
    w.frame->pts = w.next++;
    w.failed = avcodec_send_frame(w.codec, w.frame) < 0 || !Drain(w);
    return !w.failed;
}

bool FinishVideo(VideoWriter* w) {
    // The null frame tells the encoder that no more pictures come, so Drain fetches those it held
    // back before the trailer is written. A video without pictures counts as failed.
    bool ok = !w->failed && w->next > 0 && avcodec_send_frame(w->codec, nullptr) >= 0 &&
              Drain(*w) && av_write_trailer(w->format) >= 0;
    // Closing comes before `&& ok` so that it happens after a failure too; an error in it also
    // prevents the rename.
    ok = avio_closep(&w->format->pb) >= 0 && ok;
    ok = ok && std::rename(w->newPath.c_str(), w->path.c_str()) == 0;
    if (!ok) std::remove(w->newPath.c_str());
    // Released only after the rename or removal, under the same converted name that CreateBeside
    // registered.
    ReleasePendingFile(Utf8ToCp437(w->newPath));
    Free(w);
    return ok;
}

// Also serves OpenVideo's failures, when the output may not be open or the temporary file not
// created; no trailer is written.
void AbandonVideo(VideoWriter* w) {
    if (w->format != nullptr && w->format->pb != nullptr) avio_closep(&w->format->pb);
    if (!w->newPath.empty()) {
        std::remove(w->newPath.c_str());
        ReleasePendingFile(Utf8ToCp437(w->newPath));
    }
    Free(w);
}
