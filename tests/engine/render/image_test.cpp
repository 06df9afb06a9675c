/*
 * Round-trips a small RGBA image through EncodePng and DecodeImage, then checks how each reports
 * failure: the encoder by returning no bytes, the decoder by a false result and an error text that
 * contains the source name.
 */
#include "engine/render/rgba_image.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Png, EncodesAndDecodesTheSamePixels) {
  RgbaImage image;
  image.width = 3;
  image.height = 2;
  // Red climbs 0 to 200 and alpha falls 255 to 250, so reordered pixels or lost alpha would show.
  for (int i = 0; i < 6; ++i) {
    image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(i * 40), 7, 200,
                                         static_cast<std::uint8_t>(255 - i)});
  }
  const std::vector<std::uint8_t> png = EncodePng(image);
  ASSERT_FALSE(png.empty());
  std::string error;
  const auto decoded = DecodeImage(png, "round-trip.png", &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->height, 2);
  EXPECT_EQ(decoded->rgba, image.rgba);
}

TEST(Png, RefusesInconsistentImages) {
  RgbaImage image;
  image.width = 2;
  image.height = 2;
  // 2 x 2 pixels of 4 bytes need 16, so 15 is one short.
  image.rgba.resize(15);
  EXPECT_TRUE(EncodePng(image).empty());
  EXPECT_TRUE(EncodePng(RgbaImage{}).empty());
}

TEST(DecodeImage, NamesTheSourceOfBadData) {
  std::string error;
  const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5};
  EXPECT_FALSE(DecodeImage(junk, "sprites/button.png", &error));
  EXPECT_NE(error.find("sprites/button.png"), std::string::npos) << error;
  EXPECT_FALSE(DecodeImage({}, "sprites/empty.png", &error));
  EXPECT_NE(error.find("sprites/empty.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
