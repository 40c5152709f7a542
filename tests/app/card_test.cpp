// The whole run of the card (start-up, frame loop, shutdown) on the headless platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/card.h"
#include "runtime/font.h"
#include "runtime/platform/headless_platform.h"
#include "runtime/random.h"
#include "runtime/services.h"
#include "runtime/sprite.h"
#include "snow/flakes.h"

namespace {

using platform::HeadlessPlatform;
using platform::Quad;

// The time n refreshes of a 60 Hz display take, in microseconds, as the headless side counts them.
constexpr long long refreshes(long long n) { return n * 1000000 / 60; }

class CardRun : public testing::Test {
 protected:
  void SetUp() override { platform::install(&side); }
  void TearDown() override { platform::install(nullptr); }

  void display(int w, int h) { side.display_modes = {{w, h, 24, 4, 60}}; }

  // Puts small stand-ins for the background, the words and the banner in place once the assets
  // are made (the clear of the first picture; the screen's opening clear is the first), so the
  // layers can be seen in every picture. Without data the loaders leave those numbers empty.
  void make_layer_sprites_at_open() {
    side.on_call = [](HeadlessPlatform& s, const std::string& call) {
      if (call != "clear" || s.clears != 2) return;
      for (int n : {sprite_background, sprite_odd_word, sprite_even_word, sprite_banner}) {
        sprite_create(n, 4, 4, sprite_mode_alpha);
      }
    };
  }

  int run() { return card_run(CardData{}); }

  HeadlessPlatform side;
};

TEST_F(CardRun, EndsAfterExactly1920PassesIn32SecondsOfRefreshes) {
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(card_state().frame_counter, 1920);
  EXPECT_EQ(side.present_count, 1920);
  EXPECT_EQ(side.clock_us, refreshes(1920));
  EXPECT_EQ(side.title, "Merry Christmas");
  EXPECT_TRUE(side.vsync);
}

TEST_F(CardRun, EscapeHeldFromTheStartEndsAfterPassOneWhichShowsTheBackgroundAlone) {
  make_layer_sprites_at_open();
  side.keys[1] = 1;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(card_state().frame_counter, 1);
  ASSERT_EQ(side.present_count, 1);
  const auto& first = side.presented[0];
  EXPECT_TRUE(first.cleared);
  EXPECT_EQ(first.clear_rgb[0] | first.clear_rgb[1] | first.clear_rgb[2], 0);
  ASSERT_EQ(first.draws.size(), 1u);
  EXPECT_EQ(first.draws[0].texture, sprite_background);
  EXPECT_FALSE(first.draws[0].keyed);
  EXPECT_EQ(first.draws[0].x, 1366 / 2 - 400);
  EXPECT_EQ(first.draws[0].y, 768 / 2 - 300);
}

struct LayerCase {
  const char* name;
  int width, height;
  int background_x, background_y;
  int even_word_x, even_word_y;
  int banner_x, banner_y;
};

class CardLayers : public CardRun, public testing::WithParamInterface<LayerCase> {};

TEST_P(CardLayers, EveryPictureDrawsBackgroundWordAndBannerInPlace) {
  const LayerCase& c = GetParam();
  display(c.width, c.height);
  make_layer_sprites_at_open();
  run();
  ASSERT_EQ(side.present_count, 1920);
  // Pass k presents the picture of pass k - 1; look at a few pictures of the loop.
  for (int picture : {1, 2, 1000, 1919}) {
    SCOPED_TRACE(testing::Message() << "picture " << picture);
    const auto& draws = side.presented[static_cast<std::size_t>(picture)].draws;
    std::vector<Quad> layers;
    std::copy_if(draws.begin(), draws.end(), std::back_inserter(layers), [](const Quad& q) {
      return q.texture == sprite_background || q.texture == sprite_odd_word || q.texture == sprite_even_word ||
             q.texture == sprite_banner;
    });
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].texture, sprite_background);
    EXPECT_EQ(layers[0].x, c.background_x);
    EXPECT_EQ(layers[0].y, c.background_y);
    EXPECT_FALSE(layers[0].keyed);
    // No music plays, so the word is "Holidays !!!" in every picture.
    EXPECT_EQ(layers[1].texture, sprite_even_word);
    EXPECT_EQ(layers[1].x, c.even_word_x);
    EXPECT_EQ(layers[1].y, c.even_word_y);
    EXPECT_TRUE(layers[1].keyed);
    EXPECT_EQ(layers[2].texture, sprite_banner);
    EXPECT_EQ(layers[2].x, c.banner_x);
    EXPECT_EQ(layers[2].y, c.banner_y);
    EXPECT_TRUE(layers[2].keyed);
    EXPECT_EQ(layers[2].intensity, 255);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, CardLayers,
                         testing::Values(LayerCase{"w1366", 1366, 768, 283, 84, 773, 604, 408, 648},
                                         LayerCase{"w1920", 1920, 1080, 560, 240, 1050, 760, 685, 960}),
                         [](const testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

// The screen takes a new size (and scale) under the running card at the 600th dispatch, as a
// page's does when a phone turns or its window is resized. The picture drawn for the old screen is
// not shown; the pass after the change draws every layer at its place on the new screen, with the
// words made again at a new scale (and only then), and the snow spread over the new field.
struct Placed {
  CardPoint background, word, banner;
};
struct ScreenChangeCase {
  const char* name;
  int from_width, from_height;
  double from_scale;
  int to_width, to_height;
  double to_scale;
  Placed before, after;
  int word_width, word_height;  // the even word's pixels after the change (4 x 4: the stand-in kept)
  int word_em;                  // the words' em in pixels after the change
};

void PrintTo(const ScreenChangeCase& c, std::ostream* os) { *os << c.name; }

class CardFollowsScreen : public CardRun, public testing::WithParamInterface<ScreenChangeCase> {};

TEST_P(CardFollowsScreen, ThePassAfterAChangeDrawsTheLayersWordsAndSnowOnTheNewScreen) {
  const ScreenChangeCase& c = GetParam();
  constexpr int change_at = 600;
  display(c.from_width, c.from_height);
  side.scale = c.from_scale;
  random_seed(2026);
  struct Seen {
    platform::Texture word_before, word_after;
    int em_after = 0;
    std::array<Flake, flake_count> field{};  // the flakes as the first pass on the new screen moves them
  } seen;
  side.on_call = [&c, &seen](HeadlessPlatform& s, const std::string& call) {
    if (call == "clear" && s.clears == 2) {
      for (int n : {sprite_background, sprite_odd_word, sprite_even_word, sprite_banner}) {
        sprite_create(n, 4, 4, sprite_mode_alpha);
      }
    }
    if (call == "dispatch" && s.dispatches == change_at) {
      seen.word_before = s.textures.at(sprite_even_word);
      s.screen_change(c.to_width, c.to_height, c.to_scale);
    }
    if (call == "clear" && s.dispatches == change_at) seen.field = flakes;
    if (call == "dispatch" && s.dispatches == change_at + 1) {
      seen.word_after = s.textures.at(sprite_even_word);
      seen.em_after = font_em_pixels(font_words);
    }
  };
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(card_state().frame_counter, 1920);
  // One picture fewer: the one drawn in the pass before the change.
  ASSERT_EQ(side.present_count, 1919);
  const auto layers = [this](int picture) {
    std::vector<Quad> out;
    for (const Quad& q : side.presented[static_cast<std::size_t>(picture)].draws) {
      if (q.texture == sprite_background || q.texture == sprite_even_word || q.texture == sprite_banner) {
        out.push_back(q);
      }
    }
    return out;
  };
  // Present change_at - 2 is the last picture drawn for the old screen, change_at - 1 the first
  // drawn for the new one (pass change_at's).
  for (const auto& [picture, want] :
       {std::pair{change_at - 2, c.before}, std::pair{change_at - 1, c.after}, std::pair{1918, c.after}}) {
    SCOPED_TRACE(testing::Message() << "picture " << picture);
    const std::vector<Quad> got = layers(picture);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].texture, sprite_background);
    EXPECT_EQ((CardPoint{got[0].x, got[0].y}), want.background) << got[0].x << ", " << got[0].y;
    EXPECT_EQ(got[1].texture, sprite_even_word);
    EXPECT_EQ((CardPoint{got[1].x, got[1].y}), want.word) << got[1].x << ", " << got[1].y;
    EXPECT_EQ(got[2].texture, sprite_banner);
    EXPECT_EQ((CardPoint{got[2].x, got[2].y}), want.banner) << got[2].x << ", " << got[2].y;
  }
  EXPECT_EQ(card_state().screen_width, c.to_width);
  EXPECT_EQ(card_state().screen_height, c.to_height);
  // The words: the stand-in until the change, then made again at the new scale, shown at their
  // size in screen pixels.
  EXPECT_EQ(seen.word_before.width, 4);
  EXPECT_EQ(seen.word_after.width, c.word_width);
  EXPECT_EQ(seen.word_after.height, c.word_height);
  EXPECT_EQ(seen.em_after, c.word_em);
  if (c.word_width != 4) {
    const Quad word = layers(change_at - 1)[1];
    EXPECT_EQ(word.w, even_word_width);
    EXPECT_EQ(word.h, word_height);
  }
  // The snow lies in the new field (x over the span a seed at the new width draws from, y above
  // the bottom edge) and reaches across it: into its right and bottom quarters.
  double right = -1e9, bottom = -1e9;
  int outside = 0;
  for (std::size_t i = 0; i < seen.field.size(); ++i) {
    const Flake& f = seen.field[i];
    if (f.x < -256.0 || f.x >= c.to_width || f.y >= c.to_height) {
      if (outside++ == 0) ADD_FAILURE() << "flake " << i << " at " << f.x << ", " << f.y << " is outside";
    }
    right = std::max(right, f.x);
    bottom = std::max(bottom, f.y);
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GE(right, 0.75 * c.to_width);
  EXPECT_GE(bottom, 0.75 * c.to_height);
}

// A phone of 390 x 844 CSS pixels at ratio 3 lays the card out on 800 x 1731 card pixels of 1.4625
// device pixels; turned, on 1818 x 840 of 3 x 390 / 840. A desktop browser's window at ratio 1
// resized. The words' em: 50 points at 96 dpi in whole card pixels (67) times the scale, rounded.
INSTANTIATE_TEST_SUITE_P(Changes, CardFollowsScreen,
                         testing::Values(ScreenChangeCase{"turned_to_landscape", 800, 1731, 1.4625, 1818, 840,
                                                          3.0 * 390 / 840, Placed{{0, 565}, {490, 1085}, {125, 1611}},
                                                          Placed{{509, 120}, {999, 640}, {634, 720}}, 432, 112, 93},
                                         ScreenChangeCase{"turned_to_portrait", 1818, 840, 3.0 * 390 / 840, 800, 1731,
                                                          1.4625, Placed{{509, 120}, {999, 640}, {634, 720}},
                                                          Placed{{0, 565}, {490, 1085}, {125, 1611}}, 454, 117, 98},
                                         ScreenChangeCase{"window_enlarged", 1366, 768, 1.0, 1920, 1080, 1.0,
                                                          Placed{{283, 84}, {773, 604}, {408, 648}},
                                                          Placed{{560, 240}, {1050, 760}, {685, 960}}, 4, 4, 67}),
                         [](const testing::TestParamInfo<ScreenChangeCase>& info) {
                           return std::string(info.param.name);
                         });

// The card at the display's rate: a picture, told apart from others by a digest of its draws, with
// the moment it was drawn (after the present before it, counted from the first present) and its
// frame. The snow's tiles and the layers are stand-ins, so that every flake is drawn.
struct Shown {
  long long drawn_at_us;
  int frame;
  std::uint64_t digest;
};
struct Watched {
  std::vector<Shown> pictures;  // in order; the first picture (the background alone) left out
  long long end_at_us = 0;      // when the last pass, which ends the card, was drawn
  int frame_counter = 0;
};
struct RateCase {
  const char* name;
  double hz;
  int jitter_us;
  int late_every;  // every this many passes (0: none) a picture takes late_ms longer to draw
  int late_ms;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

std::uint64_t digest(const std::vector<Quad>& draws) {
  std::uint64_t h = 1469598103934665603ULL;
  const auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ULL; };
  for (const Quad& q : draws) {
    std::uint32_t angle = 0;
    std::memcpy(&angle, &q.angle, sizeof angle);
    for (const int v : {q.texture, q.x, q.y, q.w, q.h, q.intensity, q.keyed ? 1 : 0}) mix(static_cast<std::uint32_t>(v));
    mix(angle);
  }
  return h;
}

Watched run_at(const RateCase& c) {
  HeadlessPlatform side;
  side.display_modes = {{1366, 768, 24, 4, static_cast<int>(c.hz)}};
  side.refresh_hz = c.hz;
  side.refresh_jitter_us = c.jitter_us;
  side.keep_frames = false;
  platform::install(&side);
  random_seed(2026);
  Watched w;
  long long first = -1, last = -1;
  side.on_call = [&](HeadlessPlatform& s, const std::string& call) {
    if (call == "clear" && s.clears == 2) {
      for (int n : {sprite_background, sprite_odd_word, sprite_even_word, sprite_banner}) {
        sprite_create(n, 4, 4, sprite_mode_alpha);
      }
      for (int tile = 0; tile < flake_tiles; ++tile) sprite_create(tile, 32, 32, sprite_mode_alpha);
    }
    if (call == "clear" && c.late_every > 0 && s.clears % c.late_every == 0) s.sleep_ms(c.late_ms);
    if (call != "present") return;
    if (first >= 0) w.pictures.push_back({last - first, card_state().frame_counter, digest(s.pending.draws)});
    if (first < 0) first = s.presented_at;
    last = s.presented_at;
  };
  card_run(CardData{});
  w.end_at_us = last - first;
  w.frame_counter = card_state().frame_counter;
  platform::install(nullptr);
  return w;
}

class CardAtRate : public testing::TestWithParam<RateCase> {};

// At every rate the card draws, after a present at display time t since its first picture, the
// frame of t (one every 1/60 s; within a frame, as a present scatters about its retrace), with the
// snow where the 60 Hz card has it in that frame, and ends with frame 1920 at 32 s.
TEST_P(CardAtRate, KeepsDisplayTimeAndEndsAt32Seconds) {
  const RateCase& c = GetParam();
  static const Watched reference = run_at({"60 Hz", 60.0, 0, 0, 0});
  std::map<int, std::uint64_t> at_frame;
  for (const Shown& p : reference.pictures) at_frame.emplace(p.frame, p.digest);
  ASSERT_EQ(at_frame.size(), 1919u);  // frames 1 to 1919, each in a picture of its own

  const Watched w = run_at(c);
  EXPECT_EQ(w.frame_counter, 1920);
  EXPECT_NEAR(static_cast<double>(w.end_at_us), 32e6, 50000) << "frame 1920 drawn " << w.end_at_us << " us in";
  int last_frame_seen = 0, off_time = 0, unlike = 0;
  for (std::size_t i = 0; i < w.pictures.size(); ++i) {
    const Shown& p = w.pictures[i];
    const double display_frame = 1.0 + static_cast<double>(p.drawn_at_us) * 60.0 / 1e6;
    if (std::abs(p.frame - display_frame) >= 1.0 && off_time++ == 0) {
      ADD_FAILURE() << "picture " << i << " drawn at " << p.drawn_at_us << " us shows frame " << p.frame;
    }
    EXPECT_GE(p.frame, last_frame_seen) << "picture " << i;
    last_frame_seen = p.frame;
    const auto want = at_frame.find(p.frame);
    if ((want == at_frame.end() || want->second != p.digest) && unlike++ == 0) {
      ADD_FAILURE() << "picture " << i << " of frame " << p.frame << " is not the 60 Hz card's";
    }
  }
  EXPECT_EQ(off_time, 0);
  EXPECT_EQ(unlike, 0);
  // Every sixth of a second a present of every exact rate falls on the same moment: the picture
  // drawn then is the same frame at each, ten frames a sixth.
  if (c.jitter_us == 0 && c.late_every == 0) {
    const auto per_sixth = static_cast<std::size_t>(c.hz / 6);
    for (std::size_t k = 0; k * per_sixth < w.pictures.size(); ++k) {
      SCOPED_TRACE(testing::Message() << k << " sixths of a second in");
      EXPECT_EQ(w.pictures[k * per_sixth].frame, static_cast<int>(10 * k) + 1);
    }
  }
  // A steady 60 Hz display, jittery or not, shows every frame once, in order.
  if (c.hz == 60.0 && c.late_every == 0) {
    for (std::size_t i = 0; i < w.pictures.size(); ++i) {
      if (w.pictures[i].frame != static_cast<int>(i) + 1) {
        ADD_FAILURE() << "picture " << i << " shows frame " << w.pictures[i].frame;
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, CardAtRate,
                         testing::Values(RateCase{"Hz30", 30.0, 0, 0, 0}, RateCase{"Hz60", 60.0, 0, 0, 0},
                                         RateCase{"Hz120", 120.0, 0, 0, 0}, RateCase{"Hz144", 144.0, 0, 0, 0},
                                         RateCase{"Hz240", 240.0, 0, 0, 0},
                                         // Presents up to 3 ms off their retraces, and 1.5 ms at 144 Hz.
                                         RateCase{"Hz60_jittery", 60.0, 3000, 0, 0},
                                         RateCase{"Hz144_jittery", 144.0, 1500, 0, 0},
                                         // And a picture 40 ms late every 97 passes.
                                         RateCase{"Hz60_jittery_late", 60.0, 3000, 97, 40}),
                         [](const testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

TEST(GreetingWord, OddRowsShowHappyOtherRowsHolidays) {
  struct Case {
    int row;
    int sprite, x, y;
  };
  // On a 1920 x 1080 screen.
  const Case cases[] = {{0, 6, 1050, 760}, {1, 5, 560, 760}, {2, 6, 1050, 760}, {63, 5, 560, 760}, {62, 6, 1050, 760}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row);
    const WordPlacement w = greeting_word(c.row, 1920, 1080);
    EXPECT_EQ(w.sprite, c.sprite);
    EXPECT_EQ(w.x, c.x);
    EXPECT_EQ(w.y, c.y);
  }
}

TEST_F(CardRun, SnowLiesBetweenBackgroundAndWordInFlakeOrderWithoutTheCulled) {
  display(1920, 1080);
  // Every flake starts at y 16; every seventh at x -256, whose box stays off the left edge in the
  // first frames, the others at x 288.
  int words = 0;
  random_replace([&words] {
    const int flake = words / 3, draw = words % 3;
    ++words;
    if (draw == 0) return flake % 7 == 0 ? 0u : 0x40000000u;
    return draw == 1 ? 0x20000000u : 0u;
  });
  side.on_call = [](HeadlessPlatform& s, const std::string& call) {
    if (call == "clear" && s.clears == 2) {  // after the assets: a failed load would empty a stand-in
      for (int n : {sprite_background, sprite_odd_word, sprite_even_word, sprite_banner}) {
        sprite_create(n, 4, 4, sprite_mode_alpha);
      }
      for (int tile = 0; tile < flake_tiles; ++tile) sprite_create(tile, 32, 32, sprite_mode_alpha);
    }
    if (call == "dispatch" && s.dispatches == 3) s.keys[1] = 1;
  };
  side.keep_from = 0;
  side.keep_to = 2;
  run();
  random_replace({});
  EXPECT_EQ(words, 3 * 512);  // seeded once, before the first picture
  ASSERT_EQ(side.present_count, 4);  // held from the 3rd flip on, seen by the 4th pass
  EXPECT_EQ(side.presented_picture(0)->draws.size(), 1u);  // the first picture: background alone
  for (int picture : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "picture " << picture);
    const auto& draws = side.presented_picture(picture)->draws;
    std::vector<int> want = {sprite_background};
    for (int i = 0; i < flake_count; ++i) {
      if (i % 7 != 0) want.push_back(i % flake_tiles);
    }
    want.push_back(sprite_even_word);
    want.push_back(sprite_banner);
    std::vector<int> got;
    for (const Quad& q : draws) got.push_back(q.texture);
    EXPECT_EQ(got, want);
  }
}

TEST_F(CardRun, InactiveScreenPresentsNothingWhileThePassesGoOn) {
  // Focus goes at the 100th dispatch and comes back at the 400th.
  side.on_call = [](HeadlessPlatform& s, const std::string& call) {
    if (call != "dispatch") return;
    if (s.dispatches == 100) s.queued_events.push_back({true, false, false, false});
    if (s.dispatches == 400) s.queued_events.push_back({true, true, false, false});
  };
  run();
  EXPECT_EQ(card_state().frame_counter, 1920);
  EXPECT_EQ(side.dispatches, 1920);
  EXPECT_EQ(side.present_count, 1920 - 300);
  // Nothing is cleared while inactive: the opening clear, the first picture's, then one per active
  // pass.
  EXPECT_EQ(side.clears, 2 + 1920 - 300);
  // No refresh is waited for while inactive.
  EXPECT_EQ(side.clock_us, refreshes(1920 - 300));
}

// The system takes the render device away at the 300th dispatch and, unless `given_back_at` is 0,
// gives it back then. The layers' stand-ins carry pixels of their own, so that what a reset gives
// the new device can be told apart.
struct TakenAway {
  int given_back_at = 0;
  int reset_at_present = -1;                // presents made when the device was reset
  std::map<int, platform::Texture> before;  // the device's textures when it was taken away
  std::map<int, platform::Texture> after;   // and at the dispatch after it was given back
};

void take_device_away(HeadlessPlatform& side, TakenAway& t) {
  side.on_call = [&t](HeadlessPlatform& s, const std::string& call) {
    if (call == "clear" && s.clears == 2) {
      std::uint8_t shade = 10;
      for (int n : {sprite_background, sprite_odd_word, sprite_even_word, sprite_banner}) {
        sprite_create_from_pixels(n, 2, 2, std::vector<std::uint8_t>(16, shade));
        shade += 40;
      }
    }
    if (call == "dispatch" && s.dispatches == 300) {
      t.before = s.textures;
      s.device_take_away();
    }
    if (call == "dispatch" && s.dispatches == t.given_back_at) s.device_give_back();
    if (call == "dispatch" && t.given_back_at > 0 && s.dispatches == t.given_back_at + 1) t.after = s.textures;
    if (call == "device_reset") t.reset_at_present = s.present_count;
  };
}

TEST_F(CardRun, DeviceTakenAwayAndGivenBackShowsEveryPictureAgain) {
  TakenAway t;
  t.given_back_at = 600;
  take_device_away(side, t);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(card_state().frame_counter, 1920);
  EXPECT_EQ(side.device_resets, 1);
  // Taken away, the screen waits 32 ms for the device, then goes inactive until it is given back.
  EXPECT_EQ(side.present_count, 1920 - 300);
  EXPECT_EQ(side.clock_us, refreshes(1920 - 300) + 32000);
  // The new device holds every picture again, pixel for pixel.
  ASSERT_FALSE(t.before.empty());
  ASSERT_EQ(t.after.size(), t.before.size());
  for (const auto& [n, texture] : t.before) {
    SCOPED_TRACE(testing::Message() << "texture " << n);
    ASSERT_EQ(t.after.count(n), 1u);
    EXPECT_EQ(t.after.at(n).width, texture.width);
    EXPECT_EQ(t.after.at(n).height, texture.height);
    EXPECT_EQ(t.after.at(n).rgba, texture.rgba);
  }
  // The picture drawn in the pass after the reset shows every layer, each from a texture the new
  // device holds.
  ASSERT_EQ(t.reset_at_present, 299);
  const auto* next = side.presented_picture(t.reset_at_present + 1);
  ASSERT_NE(next, nullptr);
  std::set<int> drawn;
  for (const Quad& q : next->draws) {
    drawn.insert(q.texture);
    EXPECT_EQ(t.after.count(q.texture), 1u) << "texture " << q.texture;
  }
  for (int n : {sprite_background, sprite_even_word, sprite_banner}) EXPECT_EQ(drawn.count(n), 1u) << n;
}

TEST_F(CardRun, DeviceNeverGivenBackLeavesTheCardInactiveToItsEnd) {
  TakenAway t;
  take_device_away(side, t);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(card_state().frame_counter, 1920);
  EXPECT_EQ(side.device_resets, 0);
  EXPECT_EQ(side.present_count, 299);
  EXPECT_EQ(side.clock_us, refreshes(299) + 32000);
}

TEST_F(CardRun, EscapeIsNotSeenWithoutKeyboardFocus) {
  side.keys[1] = 1;
  side.has_focus = false;
  run();
  EXPECT_EQ(card_state().frame_counter, 1920);
}

TEST_F(CardRun, CloseRequestsChangeNothing) {
  side.on_call = [](HeadlessPlatform& s, const std::string& call) {
    if (call == "dispatch" && s.dispatches % 200 == 1) s.queued_events.push_back({false, false, false, true});
  };
  run();
  EXPECT_EQ(card_state().frame_counter, 1920);
  EXPECT_EQ(side.present_count, 1920);
}

TEST_F(CardRun, TerminationSignalEndsTheLoopLikeEscape) {
  side.on_call = [](HeadlessPlatform& s, const std::string& call) {
    if (call == "dispatch" && s.dispatches == 50) s.queued_events.push_back({false, false, true, false});
  };
  run();
  EXPECT_EQ(card_state().frame_counter, 51);  // seen at the start of the next pass
  EXPECT_FALSE(side.screen_up);
  EXPECT_TRUE(side.cursor_visible);
}

TEST_F(CardRun, ServicesAreReleasedInOrder) {
  side.keys[1] = 1;
  run();
  std::vector<std::string> tail;
  for (const auto& c : side.calls) {
    if (c == "audio_close" || c == "screen_end" || c == "cursor_show" || c == "window_destroy") tail.push_back(c);
  }
  const std::vector<std::string> want = {"audio_close", "screen_end", "cursor_show", "window_destroy"};
  EXPECT_EQ(tail, want);
  EXPECT_TRUE(side.textures.empty());
}

// Every service goes once, and only after every service that uses it, whether the run ends
// normally or the screen cannot be opened. A service uses another when its objects live in the
// other's: what it releases must still have the other beneath it.
TEST_F(CardRun, EachServiceIsReleasedOnceAfterEveryServiceThatUsesIt) {
  struct Use {
    const char* user;
    const char* used;
  };
  const std::vector<Use> uses = {
      {"music", "sound"},      // the music's output is the sound output
      {"sound", "window"},     // the sound output is bound to the screen window
      {"keyboard", "screen"},  // the keyboard is polled through the open screen
      {"screen", "sprites"},   // the full-screen mode is the graphics interface's
      {"screen", "window"},    // ... on the screen window
      {"sprites", "window"},   // the graphics interface is opened on the window
      {"packer", "memory"},    // every allocation for an object goes through the memory service
      {"music", "memory"},     // (and the card's decoded data are memory blocks)
      {"screen", "memory"},    // the sprites, freed when the screen closes
      {"fonts", "memory"},     // the glyphs' coverage
      {"images", "memory"},    // the pictures' pixels
      {"pictures", "memory"},  // the decoders' output
  };
  const std::set<std::string> started = {"packer", "music", "sound",   "keyboard", "screen",   "sprites",
                                         "window", "fonts", "desktop", "images",   "pictures", "memory"};
  for (const bool opens : {true, false}) {
    SCOPED_TRACE(opens ? "a run" : "no display");
    if (!opens) side.display_modes.clear();
    side.keys[1] = 1;
    std::vector<std::string> released;
    services_record(&released);
    testing::internal::CaptureStderr();
    run();
    testing::internal::GetCapturedStderr();
    services_record(nullptr);

    EXPECT_EQ(std::set<std::string>(released.begin(), released.end()), started) << testing::PrintToString(released);
    std::map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < released.size(); ++i) {
      EXPECT_TRUE(at.emplace(released[i], i).second) << released[i] << " is released twice";
    }
    for (const Use& u : uses) {
      if (!at.count(u.user) || !at.count(u.used)) continue;  // reported above
      EXPECT_LT(at[u.user], at[u.used]) << u.used << " goes before " << u.user
                                        << ", which uses it: " << testing::PrintToString(released);
    }
  }
}

TEST_F(CardRun, NoDisplayPrintsOneLineAndShutsDownInOrder) {
  side.display_modes.clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("display"), std::string::npos) << err;
  EXPECT_EQ(side.present_count, 0);
  EXPECT_TRUE(side.cursor_visible);
  EXPECT_EQ(side.calls.back(), "window_destroy");
}

TEST_F(CardRun, ScreenTheCardCannotOpenPrintsWhy) {
  side.display_modes = {{1024, 768, 8, 1, 60}};
  testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("8 bits"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(side.present_count, 0);
}

}  // namespace
