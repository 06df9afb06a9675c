// Sprites: the size from the PNG header at load, the pixels decoded on first use, and
// clear messages for files that are missing or are not pictures.
#include "engine/assets/sprite.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

class SpriteTest : public ::testing::Test {
 protected:
  // Paths given to Load in these tests, such as "Sprites/Loading0", are relative to this root, so
  // it has to be set before the first Load. The member world is built before the constructor body
  // runs, though it is declared below it.
  SpriteTest() { Resources::Of(world).SetRoot(MS_TEST_DATA_DIR "/ui"); }
  World world;
};

TEST_F(SpriteTest, LoadReadsTheSizeAndDecodesOnlyWhenAsked) {
  const auto sprite = Resources::Of(world).Load<Sprite>("Sprites/Loading0");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->ResourcePath(), "Sprites/Loading0");
  EXPECT_EQ(sprite->Width(), 3);
  EXPECT_EQ(sprite->Height(), 2);
  const SpritePixels* pixels = sprite->Pixels();
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->width, 3);
  EXPECT_EQ(pixels->height, 2);
  // Four bytes per pixel with no row padding: 3 * 2 * 4 = 24 bytes. Offsets 0, 1 and 3 below are
  // therefore all inside the first pixel.
  ASSERT_EQ(pixels->rgba.size(), 3u * 2u * 4u);
  EXPECT_EQ(pixels->rgba[0], 255);  // red, opaque
  EXPECT_EQ(pixels->rgba[1], 0);
  EXPECT_EQ(pixels->rgba[3], 255);
  EXPECT_EQ(sprite->Pixels(), pixels);  // decoded once
}

TEST_F(SpriteTest, BadFilesLoadNothingWithOneLineNamingTheFile) {
  struct Case {
    const char* path;
    const char* expected;
  };
  for (const Case c : {Case{"Sprites/Missing", "Sprites/Missing.png"},
                       Case{"Sprites/NotAPicture", "Sprites/NotAPicture.png: not a PNG file"}}) {
    // A fresh capture for each case, so that the count of one line below belongs to this file
    // alone.
    ScopedLogCapture log;
    EXPECT_EQ(Resources::Of(world).Load<Sprite>(c.path), nullptr) << c.path;
    ASSERT_EQ(log.Lines().size(), 1u) << c.path;
    EXPECT_NE(log.Lines()[0].find(c.expected), std::string::npos) << log.Lines()[0];
  }
}

TEST_F(SpriteTest, CutOffPixelDataFailsAtDecodingNotAtLoading) {
  const auto sprite = Resources::Of(world).Load<Sprite>("Sprites/Truncated");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->Width(), 4);
  // Capturing starts after the load, so the single line counted below comes from decoding. The
  // second call must return null again without logging again.
  ScopedLogCapture log;
  EXPECT_EQ(sprite->Pixels(), nullptr);
  EXPECT_EQ(sprite->Pixels(), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);  // reported once
  EXPECT_NE(log.Lines()[0].find("Sprites/Truncated.png"), std::string::npos) << log.Lines()[0];
}

TEST(PngHeader, RefusesWhatIsNotAPngHeader) {
  std::vector<uint8_t> header = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                 'I',  'H', 'D', 'R', 0,    0,    1,    0,    0, 0, 0, 2};
  int w = 0;
  int h = 0;
  std::string error;
  ASSERT_TRUE(ReadPngSize(header, w, h, error)) << error;
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 2);
  auto zero_width = header;
  // Byte 18 holds the 1 that makes the width 256. Clearing it leaves a width of zero, which is
  // refused even though the rest of the header is intact.
  zero_width[18] = 0;
  EXPECT_FALSE(ReadPngSize(zero_width, w, h, error));
  auto other_chunk = header;
  other_chunk[12] = 'X';
  EXPECT_FALSE(ReadPngSize(other_chunk, w, h, error));
  // The header above is 24 bytes long, ending with the height. At 23 the last height byte is gone.
  header.resize(23);
  EXPECT_FALSE(ReadPngSize(header, w, h, error));
  EXPECT_NE(error.find("too short"), std::string::npos);
}

}  // namespace
}  // namespace engine
