/*
 * Encodes pictures and mono float samples into an MP4 with H.264 video and AAC sound, through
 * FFmpeg. openClipEncoder opens the output file and starts the encoder; addFrame and addSamples
 * then feed two independent streams, and finish flushes both and closes the file. Packets reach
 * the file through the muxer's buffer and the writePacket and seekFile callbacks. Inside, errors
 * travel as EncoderFailure; the public methods catch them and keep the first in failure_, after
 * which further input is ignored and finish reports the reason.
 */
#include "host/video/clip_encoder.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/audio/square_wave.h"
#include "host/render/atomic_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace video {

namespace {

// x264's speed against its size: "veryfast" encodes a game many times faster
// than it plays, and the mostly still pictures of these games cost little.
constexpr const char* kVideoPreset = "veryfast";
// Quality: at 18 the glyphs' edges show no ringing a player would notice.
constexpr const char* kVideoQuality = "18";
// A fixed number of encoding threads, so that the file does not depend on
// the machine's cores: x264's output changes with its thread count.
constexpr const char* kVideoThreads = "4";
// A key frame every two seconds: a shared clip can be started anywhere.
constexpr int kKeyFrameInterval = 2 * kFramesPerSecond;
// Plenty for the square wave of one speaker.
constexpr std::int64_t kAudioBitRate = 128000;
constexpr int kIoBufferBytes = 1 << 16;

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// FFmpeg's free functions for contexts, frames and packets take the address of a pointer and null
// it, so these deleters pass the address of their own parameter.
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleDeleter {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// A failure of FFmpeg's, with what it was doing.
struct EncoderFailure {
  std::string reason;
};

// FFmpeg reports errors as negative codes; zero and positive results pass.
void check(int code, const char* doing) {
  if (code < 0) throw EncoderFailure{std::string(doing) + ": " + avError(code)};
}

class ClipEncoder final : public ClipOutput {
 public:
  // Takes over `file`: finish closes it, or else the destructor drops it.
  ClipEncoder(std::string path, std::FILE* file) : path_(std::move(path)), file_(file) {}

  // Also runs after a start() that threw halfway, hence the null checks. The I/O context is the
  // caller's to free, and its buffer is reached through pb because the library may have replaced
  // the one start() allocated. file_ is null once finish has run, so a finished clip is not
  // dropped.
  ~ClipEncoder() override {
    if (format_) {
      if (format_->pb) {
        av_freep(&format_->pb->buffer);
        avio_context_free(&format_->pb);
      }
      avformat_free_context(format_);
    }
    if (file_) render::dropAtomic(file_);
  }

  // Throws EncoderFailure.
  void start() {
    check(avformat_alloc_output_context2(&format_, nullptr, "mp4", nullptr), "the MP4 muxer");
    // CUSTOM_IO tells the library that pb belongs to this class; BITEXACT keeps varying data such
    // as library versions out of the file.
    format_->flags |= AVFMT_FLAG_BITEXACT | AVFMT_FLAG_CUSTOM_IO;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    // The 1 makes the context writable, and there is no read callback. `this` comes back as
    // `opaque` in the callbacks, so the object must stay at its address.
    format_->pb =
        avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, &writePacket, &seekFile);
    if (!format_->pb) throw EncoderFailure{"no memory"};
    // Both streams must exist, with their codec parameters, before the header is written.
    startVideo();
    startAudio();
    packet_.reset(av_packet_alloc());
    check(avformat_write_header(format_, nullptr), "the MP4 header");
  }

  // Each accepted call adds one frame of time, even for an unchanged picture: that one skips only
  // the colour conversion and is encoded again from picture_. The first picture is converted
  // whatever `change` says, since picture_ holds nothing yet.
  void addFrame(const std::uint32_t* rgb, FrameChange change) override {
    if (failed()) return;
    try {
      if (change == FrameChange::Changed || !pictureDrawn_) {
        // The encoder may still hold a reference to the last picture's buffer; this gives picture_
        // a buffer of its own before it is overwritten.
        check(av_frame_make_writable(picture_.get()), "a frame");
        const std::uint8_t* planes[1] = {reinterpret_cast<const std::uint8_t*>(rgb)};
        const int strides[1] = {kFrameWidth * 4};
        sws_scale(toYuv_.get(), planes, strides, 0, kFrameHeight, picture_->data,
                  picture_->linesize);
        pictureDrawn_ = true;
      }
      picture_->pts = framesSent_++;
      encode(video_.get(), videoStream_, picture_.get());
    } catch (const EncoderFailure& f) {
      fail(f.reason);
    }
  }

  // Gathers samples into frames of the encoder's frame_size, whatever the size of the calls. With
  // a frame_size of 1024 and 1000 pending, 1500 new samples go as 24 (sent), 1024 (sent) and 452
  // left pending.
  void addSamples(const float* samples, std::size_t count) override {
    if (failed()) return;
    try {
      while (count > 0) {
        const std::size_t room = static_cast<std::size_t>(audio_->frame_size) - pending_;
        const std::size_t take = std::min(room, count);
        // Needed only at the start of a frame: until sendSound hands it over, nothing else refers
        // to the buffer being filled.
        if (pending_ == 0) check(av_frame_make_writable(sound_.get()), "a sound frame");
        std::memcpy(reinterpret_cast<float*>(sound_->data[0]) + pending_, samples,
                    take * sizeof(float));
        pending_ += take;
        samples += take;
        count -= take;
        if (pending_ == static_cast<std::size_t>(audio_->frame_size)) sendSound();
      }
    } catch (const EncoderFailure& f) {
      fail(f.reason);
    }
  }

  // The order matters: the partial sound frame goes first, then a null frame makes each encoder
  // give up its delayed packets, and only then can the trailer index them all. After an earlier
  // failure all of this is skipped and the file is closed as cut.
  bool finish(std::string& error) override {
    if (!failed()) {
      try {
        if (pending_ > 0) sendSound();
        encode(video_.get(), videoStream_, nullptr);
        encode(audio_.get(), audioStream_, nullptr);
        check(av_write_trailer(format_), "the MP4 index");
        avio_flush(format_->pb);
        // avio_flush returns nothing, so a failed write of the last bytes shows only in pb->error.
        if (format_->pb->error < 0) check(format_->pb->error, "the file");
      } catch (const EncoderFailure& f) {
        fail(f.reason);
      }
    }
    std::FILE* file = file_;
    // Cleared before closing, so that the destructor does not drop a file already handed to
    // closeAtomic.
    file_ = nullptr;
    const int closed =
        render::closeAtomic(file, failed() ? render::Written::Cut : render::Written::Whole);
    if (!failed() && closed != 0) fail(std::strerror(closed));
    if (failed()) error = "cannot write " + path_ + ": " + failure_;
    return !failed();
  }

 private:
  void startVideo() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) throw EncoderFailure{"FFmpeg has no H.264 encoder (libx264)"};
    video_.reset(avcodec_alloc_context3(codec));
    AVCodecContext& c = *video_;
    c.width = kFrameWidth;
    c.height = kFrameHeight;
    // One tick is one frame, which lets addFrame use its frame count as the pts.
    c.time_base = {1, kFramesPerSecond};
    c.framerate = {kFramesPerSecond, 1};
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    c.gop_size = kKeyFrameInterval;
    // The picture's colours are sRGB's, converted with BT.709's matrix to
    // video levels, and said so, so that players turn them back alike.
    c.color_primaries = AVCOL_PRI_BT709;
    c.color_trc = AVCOL_TRC_IEC61966_2_1;
    c.colorspace = AVCOL_SPC_BT709;
    c.color_range = AVCOL_RANGE_MPEG;
    c.flags |= AV_CODEC_FLAG_BITEXACT;
    // MP4 wants the codec's headers in the container instead of in the packets. This flag and the
    // options below must be set before avcodec_open2.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(c.priv_data, "preset", kVideoPreset, 0);
    av_opt_set(c.priv_data, "crf", kVideoQuality, 0);
    av_opt_set(&c, "threads", kVideoThreads, 0);
    check(avcodec_open2(&c, codec, nullptr), "the H.264 encoder");
    videoStream_ = addStream(c);

    picture_.reset(av_frame_alloc());
    picture_->format = c.pix_fmt;
    picture_->width = c.width;
    picture_->height = c.height;
    check(av_frame_get_buffer(picture_.get(), 0), "a frame");
    // The size stays the same; only the pixel format changes. BGR0 is the byte order in memory of
    // a 0x00RRGGBB word on a little-endian machine.
    toYuv_.reset(sws_getContext(
        kFrameWidth, kFrameHeight, AV_PIX_FMT_BGR0, kFrameWidth, kFrameHeight, c.pix_fmt,
        SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr));
    if (!toYuv_) throw EncoderFailure{"no colour conversion to YUV 4:2:0"};
    // Full range in, video range out: black goes from 0 to luma 16, white from 255 to 235.
    // Contrast and saturation are 16.16 fixed point, so 1 << 16 leaves them unchanged, as does a
    // brightness of 0.
    constexpr int kFullRange = 1, kVideoRange = 0, kUnity = 1 << 16;
    sws_setColorspaceDetails(toYuv_.get(), sws_getCoefficients(SWS_CS_ITU709), kFullRange,
                             sws_getCoefficients(SWS_CS_ITU709), kVideoRange, 0, kUnity, kUnity);
  }

  void startAudio() {
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) throw EncoderFailure{"FFmpeg has no AAC encoder"};
    audio_.reset(avcodec_alloc_context3(codec));
    AVCodecContext& c = *audio_;
    c.sample_rate = audio::kSampleRate_Hz;
    c.time_base = {1, audio::kSampleRate_Hz};
    // Planar float: with one channel all the samples lie in data[0], where addSamples copies them.
    c.sample_fmt = AV_SAMPLE_FMT_FLTP;
    c.bit_rate = kAudioBitRate;
    av_channel_layout_default(&c.ch_layout, 1);
    c.flags |= AV_CODEC_FLAG_BITEXACT;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(&c, codec, nullptr), "the AAC encoder");
    audioStream_ = addStream(c);

    sound_.reset(av_frame_alloc());
    sound_->format = c.sample_fmt;
    sound_->sample_rate = c.sample_rate;
    // frame_size is set by avcodec_open2, so the sound frame can be sized only after it.
    sound_->nb_samples = c.frame_size;
    check(av_channel_layout_copy(&sound_->ch_layout, &c.ch_layout), "a sound frame");
    check(av_frame_get_buffer(sound_.get(), 0), "a sound frame");
  }

  // Call with an opened codec, whose parameters are complete. The stream belongs to format_ and is
  // freed with it. Its time base is only a request: the muxer may choose another when the header
  // is written.
  AVStream* addStream(const AVCodecContext& c) {
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (!stream) throw EncoderFailure{"no memory"};
    check(avcodec_parameters_from_context(stream->codecpar, &c), "a stream");
    stream->time_base = c.time_base;
    return stream;
  }

  // The pts is the number of samples sent before this frame: 0, 1024, 2048 for full frames of
  // 1024. Only finish sends a shorter one, as the last.
  void sendSound() {
    sound_->nb_samples = static_cast<int>(pending_);
    sound_->pts = samplesSent_;
    samplesSent_ += static_cast<std::int64_t>(pending_);
    pending_ = 0;
    encode(audio_.get(), audioStream_, sound_.get());
  }

  // Hands `frame` (nullptr: the end) to the encoder and writes every packet
  // it has ready.
  void encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
    check(avcodec_send_frame(codec, frame), "encoding");
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet_.get());
      // Both are normal ends: EAGAIN means the encoder wants more input, EOF that it is empty
      // after the null frame.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      check(got, "encoding");
      // From codec ticks to the muxer's: going from 1/50 to 1/12800, a pts of 3 becomes 768.
      av_packet_rescale_ts(packet_.get(), codec->time_base, stream->time_base);
      packet_->stream_index = stream->index;
      // Takes over the packet's data and leaves packet_ blank for the next round; the muxer holds
      // packets back as needed to interleave the two streams by time.
      check(av_interleaved_write_frame(format_, packet_.get()), "writing");
    }
  }

  static int writePacket(void* opaque, std::uint8_t* bytes, int count) {
    auto* self = static_cast<ClipEncoder*>(opaque);
    if (std::fwrite(bytes, 1, static_cast<std::size_t>(count), self->file_) !=
        static_cast<std::size_t>(count)) {
      // A short write with errno at 0 becomes EIO, since AVERROR(0) would be 0 and not read as an
      // error.
      return AVERROR(errno ? errno : EIO);
    }
    return count;
  }

  // Lets the muxer go back and fill in sizes it did not know when it wrote them. AVSEEK_FORCE is
  // masked out because fseeko knows only the plain whence values.
  static std::int64_t seekFile(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<ClipEncoder*>(opaque);
    if (whence & AVSEEK_SIZE) return -1;  // the muxer does without
    if (::fseeko(self->file_, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE) != 0) {
      return AVERROR(errno);
    }
    return ::ftello(self->file_);
  }

  bool failed() const { return !failure_.empty(); }
  // Keeps the first reason, since later errors tend to follow from it. The reason must not be
  // empty: an empty failure_ means no failure.
  void fail(const std::string& reason) {
    if (!failed()) failure_ = reason;
  }

  std::string path_;
  std::FILE* file_;
  AVFormatContext* format_ = nullptr;
  CodecPtr video_, audio_;
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  FramePtr picture_, sound_;
  std::unique_ptr<AVPacket, PacketDeleter> packet_;
  std::unique_ptr<SwsContext, ScaleDeleter> toYuv_;
  bool pictureDrawn_ = false;
  std::int64_t framesSent_ = 0;
  std::size_t pending_ = 0;  // samples in sound_ not yet sent
  std::int64_t samplesSent_ = 0;
  std::string failure_;
};

}  // namespace

std::unique_ptr<ClipOutput> openClipEncoder(const std::string& path, std::string& error) {
  // The libraries' own notes would come between the run's messages; every
  // failure is reported through the run's, naming the file.
  av_log_set_level(AV_LOG_QUIET);
  std::FILE* file = render::openAtomic(path);
  if (!file) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  // From here the encoder owns the file: if start() throws, returning null destroys the encoder,
  // which drops the file.
  auto encoder = std::make_unique<ClipEncoder>(path, file);
  try {
    encoder->start();
  } catch (const EncoderFailure& f) {
    error = "cannot write " + path + ": " + f.reason;
    return nullptr;
  }
  return encoder;
}

}  // namespace video
