// video_frames.cpp -- DecodeVideo through libavformat, libavcodec and libswscale; Psnr.
#include "support/video_frames.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>

namespace {

// Decodes the video stream of a file into packed RGB images and compares images numerically.
// Decoder owns the libav objects and frees them on every way out; the free calls accept members
// that are still null, so DecodeVideo can return at any stage. DecodeVideo feeds packets to the
// codec, and Receive empties it after each one, converting frames and appending them to the video.
struct Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* scale = nullptr;
    ~Decoder() {
        sws_freeContext(scale);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Takes every frame the decoder has ready.
bool Receive(Decoder& d, DecodedVideo& video) {
    for (;;) {
        const int got = avcodec_receive_frame(d.codec, d.frame);
        // EAGAIN means the codec wants another packet, EOF that it is fully drained; neither is an
        // error.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        Image image;
        image.width = d.frame->width;
        image.height = d.frame->height;
        image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
        // The context is reused while size and pixel format stay the same; otherwise the old one
        // is freed and a new one returned, so the result must be stored back.
        d.scale = sws_getCachedContext(
            d.scale, image.width, image.height, static_cast<AVPixelFormat>(d.frame->format),
            image.width, image.height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* target[1] = {image.rgb.data()};
        // No padding between rows, as Image::At expects: a width of 320 gives 960 bytes per row.
        const int stride[1] = {image.width * 3};
        sws_scale(d.scale, d.frame->data, d.frame->linesize, 0, image.height, target, stride);
        video.frames.push_back(std::move(image));
    }
}

}  // namespace

bool DecodeVideo(const std::string& path, DecodedVideo& video) {
    Decoder d;
    if (avformat_open_input(&d.format, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(d.format, nullptr) < 0)
        return false;
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || decoder == nullptr) return false;
    d.codec = avcodec_alloc_context3(decoder);
    if (avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(d.codec, decoder, nullptr) < 0)
        return false;
    video.codec = decoder->name;
    video.fps = av_q2d(d.format->streams[stream]->avg_frame_rate);
    while (av_read_frame(d.format, d.packet) >= 0) {
        const bool ours = d.packet->stream_index == stream;
        // Packets of other streams, such as sound, are skipped and count as success.
        const bool ok = !ours || (avcodec_send_packet(d.codec, d.packet) >= 0 && Receive(d, video));
        // Released before the check, so that a failed packet is freed too.
        av_packet_unref(d.packet);
        if (!ok) return false;
    }
    // The null packet starts draining: frames the codec held back for reordering come out only
    // now.
    return avcodec_send_packet(d.codec, nullptr) >= 0 && Receive(d, video);
}

double Psnr(const Image& a, const Image& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::pow(double(a.rgb[i]) - b.rgb[i], 2);
    // Equal images would divide by zero below.
    if (sum == 0) return 99.0;
    // If every byte differs by 1, sum equals the byte count and the result is 10 * log10(65025),
    // about 48.1 dB.
    return 10 * std::log10(255.0 * 255.0 * a.rgb.size() / sum);
}
