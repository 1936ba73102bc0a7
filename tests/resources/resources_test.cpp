// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded pictures: each one is in the program, decodes, and has the
// size that the window layouts place it with.

#include "resources/pictures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Picture {
  const char* name;
  int width;
  int height;
  bool opaque;  // only the icon keeps its ground; all others let the window show through
};

const Picture kPictures[] = {
    {"Image7", 1070, 421, false}, {"Image6", 132, 105, false},      {"Image10", 203, 116, false},
    {"Image9", 202, 116, false},  {"Image1", 15, 82, false},        {"Image2", 15, 82, false},
    {"icon", 159, 114, true},     {"info_circuit", 208, 116, false},
};

void PrintTo(const Picture& picture, std::ostream* os) { *os << picture.name; }

class EmbeddedPicture : public ::testing::TestWithParam<Picture> {};

// The samples of pixel x, y: red, green, blue and, with an alpha channel, alpha.
const guchar* pixel(GdkPixbuf* p, int x, int y) {
  return gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) + x * gdk_pixbuf_get_n_channels(p);
}

TEST_P(EmbeddedPicture, LoadsAtItsLayoutSize) {
  const Picture& want = GetParam();
  GdkPixbuf* p = velkor::load_picture(want.name);
  ASSERT_NE(p, nullptr) << want.name;
  EXPECT_EQ(gdk_pixbuf_get_width(p), want.width);
  EXPECT_EQ(gdk_pixbuf_get_height(p), want.height);
  // The corner pixel is ground: white for the icon, see-through elsewhere.
  const guchar* corner = pixel(p, 0, gdk_pixbuf_get_height(p) - 1);
  if (want.opaque) {
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 255);
    EXPECT_EQ(corner[2], 255);
    if (gdk_pixbuf_get_has_alpha(p)) {
      EXPECT_EQ(corner[3], 255);
    }
  } else {
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(p));
    EXPECT_EQ(corner[3], 0);
  }
  g_object_unref(p);
}

INSTANTIATE_TEST_SUITE_P(All, EmbeddedPicture, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<Picture>& param_info) { return std::string(param_info.param.name); });

TEST(EmbeddedPicture, UnknownNameGivesNull) {
  EXPECT_EQ(velkor::load_picture("Image8"), nullptr);
  EXPECT_EQ(velkor::load_picture(""), nullptr);
  EXPECT_EQ(velkor::load_picture(nullptr), nullptr);
}

// The background is painted only where panels and arrows are: the title
// block of the window lies below it between the input and the result panel
// and must show through, and the panels keep their colours under the
// controls.
TEST(Background, PanelsPaintedTitleBlockLeftClear) {
  GdkPixbuf* p = velkor::load_picture("Image7");
  ASSERT_NE(p, nullptr);
  for (int y = 8; y <= 64; ++y) {
    for (int x = 488; x <= 698; ++x) {
      ASSERT_EQ(pixel(p, x, y)[3], 0) << "title block covered at " << x << "," << y;
    }
  }
  struct Sample {
    int x, y;
    guchar r, g, b;
  };
  const Sample samples[] = {
      {236, 90, 222, 222, 221},   // input panel
      {100, 300, 165, 187, 211},  // band-spread panel, variant 1 side
      {600, 300, 184, 219, 124},  // band-spread panel, variant 2 side
      {900, 380, 222, 222, 221},  // result panel
  };
  for (const Sample& s : samples) {
    const guchar* px = pixel(p, s.x, s.y);
    EXPECT_EQ(px[0], s.r) << s.x << "," << s.y;
    EXPECT_EQ(px[1], s.g) << s.x << "," << s.y;
    EXPECT_EQ(px[2], s.b) << s.x << "," << s.y;
    EXPECT_EQ(px[3], 255) << s.x << "," << s.y;
  }
  EXPECT_EQ(pixel(p, 705, 100)[3], 0) << "gap between the panels";
  g_object_unref(p);
}

}  // namespace
