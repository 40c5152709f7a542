// A program that carries the serif face alone (the standard web pages): the serif face is there
// for every family but the symbol family, which it has none for.
#include <gtest/gtest.h>

#include "runtime/platform/embedded_font.h"

namespace {

TEST(EmbeddedSerifFont, OffersNoSymbolFace) {
  platform::FontFace face;
  face.file = "left over";
  EXPECT_FALSE(platform::embedded_symbol_font_face(face));
  EXPECT_TRUE(face.bytes.empty() && face.file.empty() && face.family.empty());
  EXPECT_FALSE(platform::embedded_face_for(platform::symbol_font_family, face));
  EXPECT_TRUE(face.bytes.empty());
  EXPECT_TRUE(platform::embedded_symbol_font_licence_text().empty());
}

TEST(EmbeddedSerifFont, OffersTheSerifFaceForEveryOtherFamily) {
  for (const char* family : {"Times", "Liberation Serif", "Arial"}) {
    platform::FontFace face;
    ASSERT_TRUE(platform::embedded_face_for(family, face)) << family;
    EXPECT_EQ(face.family, platform::embedded_font_family) << family;
    EXPECT_TRUE(face.packed && !face.bytes.empty() && face.unpacked_size > face.bytes.size()) << family;
  }
}

}  // namespace
