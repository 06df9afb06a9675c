/*
 * Tests WAV decoding, and the choice between WAV and Ogg Vorbis, on byte vectors assembled in
 * memory, so no sample files are needed. The little-endian writers feed a builder whose defaults
 * describe mono 16-bit PCM at 8000 Hz; a test changes some fields, builds the bytes and decodes
 * them. Good input is checked by exact sample values. Bad input is checked by its exact message in
 * most cases, and several tests also check that a failed decode leaves the clip as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {
namespace {

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  // Low half first, so the four bytes come out little-endian: 8000 (0x1F40) gives 40 1F 00 00.
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// The size written is the caller's claim, not the body's length, so a header can promise more than
// follows. Exactly four characters of the id are copied, so it needs at least four.
void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body,
              uint32_t claimedSize) {
  out.insert(out.end(), id, id + 4);
  PutU32(out, claimedSize);
  out.insert(out.end(), body.begin(), body.end());
  // Chunks start on even offsets: a 3-byte body takes 4 bytes here while its size field still says
  // 3.
  if (body.size() % 2 == 1) out.push_back(0);
}

// A WAV file built in memory; each field can be spoilt to show one fault.
struct WavBuilder {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t sampleRate = 8000;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: the right one
  bool extensible = false;
  bool withFmt = true;
  bool withData = true;
  bool dataFirst = false;
  std::vector<uint8_t> data;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> chunksBefore;
  // Wider than the 32-bit field it fills, so -1 stays distinct from each size that can be claimed.
  int64_t claimedDataSize = -1;  // -1: the real size

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> fmt;
    PutU16(fmt, extensible ? 0xFFFE : format);
    PutU16(fmt, channels);
    PutU32(fmt, sampleRate);
    // Bytes per frame: 2 channels of 16 bits give 4. A given value, zero included, replaces this
    // and also feeds the byte rate below.
    const uint32_t align = blockAlign >= 0 ? uint32_t(blockAlign) : channels * bits / 8u;
    PutU32(fmt, sampleRate * align);
    PutU16(fmt, align);
    PutU16(fmt, bits);
    if (extensible) {
      // Counts the extension bytes that follow: 2 + 4 + 2 + 14 = 22, which makes the whole chunk
      // 40 bytes instead of 16.
      PutU16(fmt, 22);
      PutU16(fmt, bits);
      PutU32(fmt, channels == 2 ? 3 : 4);
      PutU16(fmt, format);  // the sub-format GUID's first two bytes
      const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
      fmt.insert(fmt.end(), rest, rest + 14);
    }
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const auto& [id, chunk] : chunksBefore) {
      PutChunk(body, id.c_str(), chunk, uint32_t(chunk.size()));
    }
    const uint32_t dataSize =
        claimedDataSize >= 0 ? uint32_t(claimedDataSize) : uint32_t(data.size());
    if (withData && dataFirst) PutChunk(body, "data", data, dataSize);
    if (withFmt) PutChunk(body, "fmt ", fmt, uint32_t(fmt.size()));
    if (withData && !dataFirst) PutChunk(body, "data", data, dataSize);
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    // The RIFF size covers "WAVE" and the chunks with their padding, but not the 8 bytes of "RIFF"
    // and the size itself.
    PutU32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
  }
};

std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> samples) {
  std::vector<uint8_t> out;
  // The cast keeps the two's complement bits, so -1 is stored as FF FF.
  for (int16_t s : samples) PutU16(out, static_cast<uint16_t>(s));
  return out;
}

AudioClip Decode(const WavBuilder& wav) {
  AudioClip clip;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(DecodeWav(wav.Build(), clip, error)) << error;
  return clip;
}

TEST(WavDecoderTest, ReadsMono16BitSamplesExactly) {
  WavBuilder wav;
  wav.data = Pcm16({0, 1, -1, 32767, -32768, 1234});
  const AudioClip clip = Decode(wav);
  EXPECT_EQ(clip.channels, 1);
  EXPECT_EQ(clip.sampleRate, 8000);
  EXPECT_EQ(clip.samples, (std::vector<int16_t>{0, 1, -1, 32767, -32768, 1234}));
  EXPECT_EQ(clip.FrameCount(), 6u);
}

TEST(WavDecoderTest, StereoIsInterleavedFramesAndDurationCountsFrames) {
  WavBuilder wav;
  wav.channels = 2;
  wav.sampleRate = 4;
  wav.data = Pcm16({1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6});
  const AudioClip clip = Decode(wav);
  EXPECT_EQ(clip.channels, 2);
  EXPECT_EQ(clip.FrameCount(), 6u);
  // 12 samples in 2 channels are 6 frames, and 6 frames at 4 per second last 1.5 s; counting
  // samples would give 3 s.
  EXPECT_FLOAT_EQ(clip.DurationSeconds(), 1.5f);
  EXPECT_EQ(clip.samples[2], 2);
  EXPECT_EQ(clip.samples[3], -2);
}

TEST(WavDecoderTest, WidensUnsigned8BitSamples) {
  WavBuilder wav;
  wav.bits = 8;
  wav.data = {0, 128, 255, 64};
  // 8-bit WAV samples are unsigned with silence at 128, so each becomes (v - 128) * 256: 255 gives
  // 32512 and 64 gives -16384.
  EXPECT_EQ(Decode(wav).samples, (std::vector<int16_t>{-32768, 0, 32512, -16384}));
}

TEST(WavDecoderTest, SkipsOtherChunksWithTheirPaddingAndAcceptsAnyChunkOrder) {
  WavBuilder wav;
  // Odd-sized chunks are followed by a pad byte that is not part of their size.
  wav.chunksBefore = {{"LIST", {'a', 'b', 'c'}}, {"junk", {1}}};
  // With the samples ahead of "fmt ", the decoder cannot interpret them until it has gone on to
  // find the format.
  wav.dataFirst = true;
  wav.extensible = true;
  wav.data = Pcm16({7, -7});
  EXPECT_EQ(Decode(wav).samples, (std::vector<int16_t>{7, -7}));
}

TEST(WavDecoderTest, KeepsTheResourcePathOfTheClipItFills) {
  WavBuilder wav;
  wav.data = Pcm16({1});
  AudioClip clip;
  clip.SetResourcePath("sfx/tick");
  std::string error;
  ASSERT_TRUE(DecodeWav(wav.Build(), clip, error)) << error;
  EXPECT_EQ(clip.ResourcePath(), "sfx/tick");
}

// One failing case. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct BadWav {
  const char* name;
  WavBuilder wav;
  const char* message;
};

// Starts from a valid file of four samples (8 bytes) and applies one change to it. The plain
// function pointer accepts only lambdas without captures.
WavBuilder With(void (*spoil)(WavBuilder&)) {
  WavBuilder wav;
  wav.data = Pcm16({1, 2, 3, 4});
  spoil(wav);
  return wav;
}

class WavDecoderErrorTest : public ::testing::TestWithParam<BadWav> {};

TEST_P(WavDecoderErrorTest, SaysWhatIsWrong) {
  AudioClip clip;
  // A marker value: it must survive the call, which shows that a failed decode does not write the
  // rate.
  clip.sampleRate = 123;
  std::string error;
  EXPECT_FALSE(DecodeWav(GetParam().wav.Build(), clip, error));
  EXPECT_EQ(error, GetParam().message);
  EXPECT_EQ(clip.sampleRate, 123);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WavDecoderErrorTest,
    ::testing::Values(
        BadWav{"NoFmt", With([](WavBuilder& w) { w.withFmt = false; }), "no \"fmt \" chunk"},
        BadWav{"NoData", With([](WavBuilder& w) { w.withData = false; }), "no \"data\" chunk"},
        BadWav{"EmptyData", With([](WavBuilder& w) { w.data.clear(); }),
               "the \"data\" chunk has no samples"},
        BadWav{"Float", With([](WavBuilder& w) { w.format = 3; }),
               "sample format 3 is not supported (only integer PCM, format 1)"},
        BadWav{"ExtensibleFloat", With([](WavBuilder& w) {
                 w.format = 3;
                 // The header's own tag is now 0xFFFE, so the 3 in the message can only come from
                 // the sub-format.
                 w.extensible = true;
               }),
               "sample format 3 is not supported (only integer PCM, format 1)"},
        BadWav{"Bits24", With([](WavBuilder& w) {
                 w.bits = 24;
                 // Two whole 3-byte frames, so the bit depth is the only thing wrong.
                 w.data.resize(6);
               }),
               "24-bit samples are not supported (only 8 or 16 bits)"},
        BadWav{"ThreeChannels", With([](WavBuilder& w) { w.channels = 3; }),
               "3 channels are not supported (only 1 or 2)"},
        BadWav{"ZeroRate", With([](WavBuilder& w) { w.sampleRate = 0; }),
               "sample rate 0 is out of range"},
        BadWav{"BlockAlign", With([](WavBuilder& w) { w.blockAlign = 4; }),
               "block align 4 does not match 1 channels of 16 bits"},
        BadWav{"HalfFrame", With([](WavBuilder& w) {
                 w.channels = 2;
                 // Stereo 16-bit frames take 4 bytes, so 6 bytes are one and a half frames.
                 w.data.resize(6);
               }),
               "the \"data\" chunk has 6 bytes, not a whole number of 4-byte frames"},
        BadWav{"CutShort", With([](WavBuilder& w) { w.claimedDataSize = 100; }),
               "chunk \"data\" at byte 36 claims 100 bytes but only 8 follow"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavDecoderTest, RefusesWhatIsNotRiffWave) {
  AudioClip clip;
  std::string error;
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_FALSE(DecodeWav(text, clip, error));
  EXPECT_EQ(error, "not a WAV file (no RIFF/WAVE header)");

  std::vector<uint8_t> avi = WavBuilder{}.Build();
  // Bytes 8 to 11 hold the form type, after "RIFF" and the size; the container stays RIFF but is
  // no longer WAVE.
  std::memcpy(avi.data() + 8, "AVI ", 4);
  EXPECT_FALSE(DecodeWav(avi, clip, error));
  EXPECT_EQ(error, "not a WAV file (no RIFF/WAVE header)");
}

TEST(WavDecoderTest, EveryTruncationFailsCleanly) {
  WavBuilder wav;
  wav.chunksBefore = {{"LIST", {'x'}}};
  wav.data = Pcm16({1, 2, 3});
  const std::vector<uint8_t> whole = wav.Build();
  // Stops one byte short of the full 60, since the whole file decodes. The cuts fall inside
  // headers, bodies and padding as well as between chunks.
  for (size_t size = 0; size < whole.size(); ++size) {
    AudioClip clip;
    // Fresh for each length, so a message left by an earlier cut cannot satisfy the check below.
    std::string error;
    const std::vector<uint8_t> part(whole.begin(), whole.begin() + std::ptrdiff_t(size));
    EXPECT_FALSE(DecodeWav(part, clip, error)) << "size " << size;
    EXPECT_FALSE(error.empty());
  }
}

TEST(AudioDecodeTest, TellsFormatsApartByTheirFirstBytes) {
  WavBuilder wav;
  wav.data = Pcm16({5});
  AudioClip clip;
  std::string error;
  EXPECT_TRUE(DecodeAudio(wav.Build(), clip, error)) << error;

  // The "OggS" signature is enough to choose the Vorbis decoder, which then fails on the rest; the
  // message's opening shows which decoder ran.
  const std::vector<uint8_t> notOgg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(DecodeAudio(notOgg, clip, error));
  EXPECT_TRUE(error.starts_with("the Ogg Vorbis data ")) << error;

  const std::vector<uint8_t> mp3 = {'I', 'D', '3', 4, 0};
  EXPECT_FALSE(DecodeAudio(mp3, clip, error));
  EXPECT_EQ(error, "neither WAV (RIFF) nor Ogg Vorbis data");
  // Still the sample from the first, successful decode: neither failure touched the clip.
  EXPECT_EQ(clip.samples, (std::vector<int16_t>{5}));
}

}  // namespace
}  // namespace engine
