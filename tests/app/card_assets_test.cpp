// A card's own embedded data through start-up and the frame loop, on the headless platform: the
// decoded blocks, the background (decoded ahead or in its place), the icon, the keyed flake and
// banner sprites, and the banner in every picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/card.h"
#include "runtime/image.h"
#include "runtime/log.h"
#include "runtime/modplug_settings.h"
#include "runtime/music.h"
#include "runtime/picture.h"
#include "runtime/platform/headless_platform.h"
#include "runtime/random.h"
#include "runtime/sprite.h"

extern const CardData card_data;

namespace {

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CardAssets : public testing::Test {
 protected:
  void SetUp() override {
    side.display_modes = {{1920, 1080, 24, 4, 60}};
    platform::install(&side);
    // Escape is held from the 10th pass on; the textures are looked at before shutdown.
    side.on_call = [this](platform::HeadlessPlatform& s, const std::string& call) {
      if (call != "dispatch") return;
      if (s.dispatches == 10) {
        s.keys[1] = 1;
        textures = s.textures;
        background_copy.assign(card_state().asset_buffer, card_state().asset_buffer + 20000);
      }
    };
    card_run(card_data);
  }
  void TearDown() override { platform::install(nullptr); }

  platform::HeadlessPlatform side;
  std::map<int, platform::Texture> textures;
  std::vector<std::uint8_t> background_copy;
};

TEST_F(CardAssets, TheAssetBufferHoldsTheModuleOverThePictureFileThenZeros) {
  const auto picture = read_file(COMMON_SET_DIR "/background.j2k");
  const auto module = read_file(COMMON_SET_DIR "/music.mod");
  ASSERT_FALSE(picture.empty());
  ASSERT_FALSE(module.empty());
  ASSERT_EQ(background_copy.size(), 20000u);
  // The module is unpacked over the picture's bytes once the background sprite is made.
  EXPECT_TRUE(std::equal(module.begin(), module.end(), background_copy.begin()));
  if (picture.size() > module.size()) {
    EXPECT_TRUE(std::equal(picture.begin() + static_cast<long>(module.size()), picture.end(),
                           background_copy.begin() + static_cast<long>(module.size())));
  }
  // The block's last string is cut at a multiple of three; what follows the filler stays 0.
  const std::size_t written = std::max((picture.size() + 2) / 3 * 3, module.size());
  EXPECT_TRUE(std::all_of(background_copy.begin() + static_cast<long>(written), background_copy.end(),
                          [](std::uint8_t b) { return b == 0; }));
}

TEST_F(CardAssets, TheBackgroundIsAnOpaque800By600SpriteDrawnCentredInEveryPicture) {
  ASSERT_EQ(textures.count(sprite_background), 1u);
  const auto& t = textures.at(sprite_background);
  ASSERT_EQ(t.width, picture_width);
  ASSERT_EQ(t.height, picture_height);
  for (std::size_t i = 0; i < 800u * 600u; ++i) ASSERT_EQ(t.rgba[i * 4 + 3], 255) << i;
  for (std::size_t p = 0; p < side.presented.size(); ++p) {
    SCOPED_TRACE(testing::Message() << "picture " << p);
    const auto& draws = side.presented[p].draws;
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.front().texture, sprite_background);
    EXPECT_EQ(draws.front().x, background_position(1920, 1080).x);
    EXPECT_EQ(draws.front().y, background_position(1920, 1080).y);
    EXPECT_FALSE(draws.front().keyed);
  }
}

TEST_F(CardAssets, TheIconIsTheEmbeddedPictureOpaque) {
  Image icon;
  ASSERT_TRUE(image_decode(read_file(COMMON_SET_DIR "/icon.png"), icon));
  ASSERT_EQ(side.icon.width, icon.width);
  ASSERT_EQ(side.icon.height, icon.height);
  for (std::size_t i = 0; i < static_cast<std::size_t>(icon.width * icon.height); ++i) {
    for (std::size_t c = 0; c < 3; ++c)
      ASSERT_EQ(side.icon.rgba[i * 4 + c], icon.rgb[i * 3 + c]) << i << ", channel " << c;
    ASSERT_EQ(side.icon.rgba[i * 4 + 3], 255) << i;
  }
}

TEST_F(CardAssets, TheBannerSpriteIsTheBannerWithBlackTransparent) {
  Image banner;
  ASSERT_TRUE(image_decode(read_file(ASSET_SET_DIR "/banner.png"), banner));
  ASSERT_EQ(textures.count(sprite_banner), 1u);
  const auto& t = textures.at(sprite_banner);
  ASSERT_EQ(t.width, banner_width);
  ASSERT_EQ(t.height, banner_height);
  int transparent = 0;
  for (std::size_t i = 0; i < std::size_t{banner_width} * banner_height; ++i) {
    const std::uint8_t* want = &banner.rgb[i * 3];
    const std::uint8_t* got = &t.rgba[i * 4];
    ASSERT_EQ(got[0], want[0]) << i;
    ASSERT_EQ(got[1], want[1]) << i;
    ASSERT_EQ(got[2], want[2]) << i;
    const bool black = want[0] == 0 && want[1] == 0 && want[2] == 0;
    ASSERT_EQ(got[3], black ? 0 : 255) << i;
    transparent += black ? 1 : 0;
  }
  EXPECT_GT(transparent, 0);
}

TEST_F(CardAssets, TheFiveFlakeTilesAreKeyedSquaresOfTheSheet) {
  Image sheet;
  ASSERT_TRUE(image_decode(read_file(ASSET_SET_DIR "/flakes.png"), sheet));
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(testing::Message() << "tile " << k);
    ASSERT_EQ(textures.count(k), 1u);
    const auto& t = textures.at(k);
    ASSERT_EQ(t.width, 32);
    ASSERT_EQ(t.height, 32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const std::uint8_t* want = &sheet.rgb[static_cast<std::size_t>((y * 160 + 32 * k + x) * 3)];
        const std::uint8_t* got = &t.rgba[static_cast<std::size_t>((y * 32 + x) * 4)];
        ASSERT_EQ(got[0], want[0]) << x << ", " << y;
        ASSERT_EQ(got[1], want[1]) << x << ", " << y;
        ASSERT_EQ(got[2], want[2]) << x << ", " << y;
        ASSERT_EQ(got[3], (want[0] | want[1] | want[2]) == 0 ? 0 : 255) << x << ", " << y;
      }
    }
  }
}

TEST_F(CardAssets, EveryPictureOfTheLoopShowsTheBannerAtTheBottom) {
  ASSERT_EQ(side.present_count, 11);  // held from the 10th flip on, seen by the 11th pass's snapshot
  for (std::size_t p = 1; p < side.presented.size(); ++p) {
    SCOPED_TRACE(testing::Message() << "picture " << p);
    const auto& draws = side.presented[p].draws;
    ASSERT_FALSE(draws.empty());
    const auto& last = draws.back();
    EXPECT_EQ(last.texture, sprite_banner);
    EXPECT_EQ(last.x, banner_position(1920, 1080).x);
    EXPECT_EQ(last.y, banner_position(1920, 1080).y);
    EXPECT_EQ(last.w, banner_width);
    EXPECT_EQ(last.h, banner_height);
    EXPECT_TRUE(last.keyed);
  }
  // The first picture is the background alone: the banner is not in it.
  for (const auto& q : side.presented[0].draws) EXPECT_NE(q.texture, sprite_banner);
}

// The words are made whatever the data holds; the system's fonts and the desktop's 96 dpi draw them.
TEST_F(CardAssets, TheGreetingWordsAreRedAndGreenOnTransparentAndEachIsDrawnInItsPlace) {
  struct Word {
    int sprite, width, height;
    std::uint8_t r, g, b;
  };
  for (const Word& w : {Word{sprite_odd_word, odd_word_width, word_height, 255, 0, 0},
                        Word{sprite_even_word, even_word_width, word_height, 0, 255, 0}}) {
    SCOPED_TRACE(testing::Message() << "sprite " << w.sprite);
    ASSERT_EQ(textures.count(w.sprite), 1u);
    const auto& t = textures.at(w.sprite);
    ASSERT_EQ(t.width, w.width);
    ASSERT_EQ(t.height, w.height);
    int visible = 0;
    for (std::size_t i = 0; i < t.rgba.size(); i += 4) {
      const std::uint8_t* px = &t.rgba[i];
      if (px[3] == 0) {
        ASSERT_EQ(px[0] | px[1] | px[2], 0) << i / 4;
        continue;
      }
      ++visible;
      ASSERT_TRUE(px[0] == w.r && px[1] == w.g && px[2] == w.b) << i / 4;
    }
    EXPECT_GT(visible, 500);
  }
  for (std::size_t p = 1; p < side.presented.size(); ++p) {
    const auto& draws = side.presented[p].draws;
    const auto word = std::find_if(draws.begin(), draws.end(), [](const platform::Quad& q) {
      return q.texture == sprite_odd_word || q.texture == sprite_even_word;
    });
    ASSERT_NE(word, draws.end()) << "picture " << p;
    // Which word shows follows the music's row (tested below); each has its own place.
    const CardPoint at = word->texture == sprite_even_word ? even_word_position(1920, 1080) : odd_word_position(1920, 1080);
    EXPECT_EQ(word->x, at.x);
    EXPECT_EQ(word->y, at.y);
    EXPECT_TRUE(word->keyed);
  }
}

// Without a sound device the music never plays: every picture shows "Holidays !!!".
// The card's sprites are all made by steps the runtime can do again (the picture file decoded, the
// tiles and the banner drawn and keyed, the words set in the font): during the loop the sprite
// table holds none of their pixels, and a device taken away and given back gets every one again,
// pixel for pixel.
TEST(CardDeviceReset, EveryPictureIsMadeAgainExactWithNoPixelsKeptInMemory) {
  platform::HeadlessPlatform side;
  side.display_modes = {{1920, 1080, 24, 4, 60}};
  std::map<int, platform::Texture> before;
  std::map<int, platform::Texture> after;
  std::size_t held_before = 1;
  std::size_t held_after = 1;
  side.on_call = [&](platform::HeadlessPlatform& s, const std::string& call) {
    if (call != "dispatch") return;
    if (s.dispatches == 10) {
      before = s.textures;
      held_before = sprite_pixel_bytes_held();
      s.device_take_away();
    }
    if (s.dispatches == 12) s.device_give_back();
    if (s.dispatches == 14) {
      after = s.textures;
      held_after = sprite_pixel_bytes_held();
      s.keys[1] = 1;
    }
  };
  platform::install(&side);
  card_run(card_data);
  platform::install(nullptr);
  EXPECT_EQ(side.device_resets, 1);
  EXPECT_EQ(held_before, 0u);
  EXPECT_EQ(held_after, 0u);
  ASSERT_EQ(before.size(), 9u);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [n, texture] : before) {
    SCOPED_TRACE(testing::Message() << "sprite " << n);
    ASSERT_EQ(after.count(n), 1u);
    EXPECT_EQ(after.at(n).width, texture.width);
    EXPECT_EQ(after.at(n).height, texture.height);
    EXPECT_TRUE(after.at(n).rgba == texture.rgba);
  }
}

TEST(CardWithoutSound, EveryPictureShowsHolidays) {
  platform::HeadlessPlatform side;
  side.display_modes = {{1920, 1080, 24, 4, 60}};
  side.audio_possible = false;
  side.keep_frames = true;
  side.on_call = [](platform::HeadlessPlatform& s, const std::string& call) {
    if (call == "dispatch" && s.dispatches == 200) s.keys[1] = 1;
  };
  platform::install(&side);
  card_run(card_data);
  platform::install(nullptr);
  ASSERT_GT(side.presented.size(), 100u);
  for (std::size_t p = 1; p < side.presented.size(); ++p) {
    int happy = 0, holidays = 0;
    for (const auto& q : side.presented[p].draws) {
      happy += q.texture == sprite_odd_word;
      holidays += q.texture == sprite_even_word;
    }
    ASSERT_EQ(happy, 0) << "picture " << p;
    ASSERT_EQ(holidays, 1) << "picture " << p;
  }
}

// The background's picture is decoded on a thread of its own while the screen opens; where no
// thread starts (none on the platform, as on the web page, or the system refuses one) it is decoded
// in its place. Each way the card shows the same pixels, those of the picture file, and a damaged
// picture fails the same way, with the same failures reported, the other sprites made and the
// start-up going on.
struct StartedBackground {
  bool thread_before_screen = false;  // a thread asked for before the screen began
  std::set<int> sprites;              // the card's sprites in the loop
  platform::Texture background;
  std::vector<std::string> messages;
  int frames = 0;
};

StartedBackground start_card(const CardData& data, bool threads, bool thread_possible) {
  StartedBackground out;
  platform::HeadlessPlatform side;
  side.display_modes = {{1920, 1080, 24, 4, 60}};
  side.threads = threads;
  side.thread_possible = thread_possible;
  side.on_call = [&out](platform::HeadlessPlatform& s, const std::string& call) {
    if (call != "dispatch" || s.dispatches != 2) return;
    s.keys[1] = 1;
    for (int n : {0, 1, 2, 3, 4, sprite_odd_word, sprite_even_word, sprite_banner, sprite_background})
      if (sprite_find(n) != nullptr) out.sprites.insert(n);
    if (s.textures.count(sprite_background)) out.background = s.textures.at(sprite_background);
  };
  platform::install(&side);
  log_capture(&out.messages);
  card_run(data);
  log_capture(nullptr);
  platform::install(nullptr);
  out.frames = card_state().frame_counter;
  const auto& c = side.calls;
  out.thread_before_screen = std::find(c.begin(), c.end(), "thread_start") < std::find(c.begin(), c.end(), "screen_begin");
  return out;
}

struct StartWay {
  const char* name;
  bool threads, thread_possible;
  bool thread_before_screen;
};
const StartWay start_ways[] = {{"on a thread", true, true, true},
                               {"no threads", false, true, false},
                               {"thread refused", true, false, true}};

TEST(CardBackground, IsThePicturesPixelsDecodedAheadOrInPlace) {
  Image picture;
  picture_register_j2k();
  ASSERT_TRUE(picture_decode(read_file(COMMON_SET_DIR "/background.j2k"), picture));
  picture_release();
  for (const StartWay& w : start_ways) {
    SCOPED_TRACE(w.name);
    const StartedBackground run = start_card(card_data, w.threads, w.thread_possible);
    EXPECT_EQ(run.thread_before_screen, w.thread_before_screen);
    EXPECT_EQ(run.frames, 3);  // Escape, held from the second dispatch, is seen in pass 3
    ASSERT_EQ(run.background.width, picture.width);
    ASSERT_EQ(run.background.height, picture.height);
    for (std::size_t i = 0; i < picture.rgb.size() / 3; ++i) {
      const std::uint8_t* got = &run.background.rgba[i * 4];
      ASSERT_EQ(std::vector<int>(got, got + 4),
                (std::vector<int>{picture.rgb[i * 3], picture.rgb[i * 3 + 1], picture.rgb[i * 3 + 2], 255}))
          << "pixel " << i;
    }
  }
}

TEST(CardBackground, DamagedFailsAlikeAheadOrInPlaceAndTheStartUpGoesOn) {
  // The block's second pair of characters carries the picture's bytes 3 to 5: the end of the SIZ
  // marker and the marker segment's length, which becomes 0 here (the characters keep their top
  // four bits, which the decoder ignores).
  std::vector<std::uint8_t> area(card_data.area.begin(), card_data.area.end());
  const std::size_t at = card_data.background_block + 4;
  ASSERT_LT(at + 4, area.size());
  const auto unit = [&](std::size_t k) { return static_cast<unsigned>(area[at + k] | (area[at + k + 1] << 8)); };
  const unsigned a = (unit(0) & 0xF000u) | 0x510u, b = unit(2) & 0xF000u;
  ASSERT_NE(b, 0u);  // not a string's end
  area[at] = static_cast<std::uint8_t>(a), area[at + 1] = static_cast<std::uint8_t>(a >> 8);
  area[at + 2] = static_cast<std::uint8_t>(b), area[at + 3] = static_cast<std::uint8_t>(b >> 8);
  CardData damaged = card_data;
  damaged.area = area;

  const StartedBackground in_place = start_card(damaged, false, true);
  EXPECT_EQ(in_place.sprites, (std::set<int>{0, 1, 2, 3, 4, sprite_odd_word, sprite_even_word, sprite_banner}));
  EXPECT_NE(std::find(in_place.messages.begin(), in_place.messages.end(), "picture: the decoder refused the data"),
            in_place.messages.end())
      << testing::PrintToString(in_place.messages);
  for (const StartWay& w : start_ways) {
    SCOPED_TRACE(w.name);
    const StartedBackground run = start_card(damaged, w.threads, w.thread_possible);
    EXPECT_EQ(run.thread_before_screen, w.thread_before_screen);
    EXPECT_EQ(run.frames, 3);  // Escape, held from the second dispatch, is seen in pass 3
    EXPECT_EQ(run.sprites, in_place.sprites);
    EXPECT_EQ(run.messages, in_place.messages);
  }
}

// A screen of larger pixels (the page on a high-density screen): the card draws in screen pixels
// and the platform scales every quad, so every picture's draws (the snow's included, from the same
// seed) are the draws at scale 1; only the words' pictures have the scale's more pixels.
TEST(CardAtARenderScale, DrawsWhatItDrawsAtScaleOneWithTheWordsInThatManyMorePixels) {
  struct Run {
    std::vector<platform::RecordedFrame> presented;
    std::map<int, platform::Texture> textures;
  };
  const auto run = [](double scale) {
    platform::HeadlessPlatform side;
    side.display_modes = {{1366, 768, 24, 4, 60}};
    side.scale = scale;
    side.audio_possible = false;  // "Holidays !!!" in every picture
    Run out;
    side.on_call = [&out](platform::HeadlessPlatform& s, const std::string& call) {
      if (call != "dispatch" || s.dispatches != 40) return;
      s.keys[1] = 1;
      out.textures = s.textures;
    };
    platform::install(&side);
    random_seed(2026);
    card_run(card_data);
    platform::install(nullptr);
    out.presented = side.presented;
    return out;
  };
  const Run one = run(1.0);
  const Run two = run(2.0);
  const auto fields = [](const platform::Quad& q) {
    return std::make_tuple(q.texture, q.x, q.y, q.w, q.h, q.angle, q.intensity, q.keyed);
  };
  ASSERT_EQ(one.presented.size(), two.presented.size());
  ASSERT_GT(one.presented.size(), 30u);
  int flakes = 0;
  for (std::size_t p = 0; p < one.presented.size(); ++p) {
    SCOPED_TRACE(testing::Message() << "picture " << p);
    const auto& a = one.presented[p].draws;
    const auto& b = two.presented[p].draws;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(fields(a[i]), fields(b[i])) << "draw " << i;
      flakes += a[i].texture < flake_tile_count;
      if (a[i].texture == sprite_even_word) {
        EXPECT_EQ(std::vector<int>({b[i].x, b[i].y, b[i].w, b[i].h}),
                  std::vector<int>({even_word_position(1366, 768).x, even_word_position(1366, 768).y,
                                    even_word_width, word_height}));
      }
    }
  }
  EXPECT_GT(flakes, 1000);
  ASSERT_EQ(one.textures.size(), two.textures.size());
  for (const auto& [number, t] : one.textures) {
    SCOPED_TRACE(testing::Message() << "sprite " << number);
    ASSERT_EQ(two.textures.count(number), 1u);
    const int times = number == sprite_odd_word || number == sprite_even_word ? 2 : 1;
    EXPECT_EQ(two.textures.at(number).width, t.width * times);
    EXPECT_EQ(two.textures.at(number).height, t.height * times);
  }
}

// The word follows the music. The device takes 1/60 s of sound per pass and the streaming thread
// makes one poll per pass, both from the hook in the pass's flip, so the run is deterministic:
// each pass's picture must show the word of the row the music reported in that pass, and the rows
// reported must be, in order, the rows libmodplug reaches at the end of each rendered half.
class CardMusic : public testing::Test {
 protected:
  void SetUp() override {
    side.display_modes = {{1920, 1080, 24, 4, 60}};
    platform::install(&side);
    side.keep_frames = true;
    side.worker_stepping(true);
    side.on_call = [this](platform::HeadlessPlatform& s, const std::string& call) {
      if (call == "clear" && s.clears == 2) {  // the assets are made: stand-ins for the words
        sprite_create(sprite_odd_word, 4, 4, sprite_mode_alpha);
        sprite_create(sprite_even_word, 4, 4, sprite_mode_alpha);
        looping = true;  // the music starts right after this first picture
      }
      // Escape set in pass 300 is seen by the snapshot of pass 301, which only finishes the run.
      if (call != "dispatch" || !looping || rows.size() == static_cast<std::size_t>(kPasses)) return;
      std::vector<std::uint8_t> sound(44100 / 60 * 4);
      s.audio_pull(sound.data(), static_cast<int>(sound.size()));
      stepped = stepped && s.step_worker();
      rows.push_back(music_position(music_carol));
      if (rows.size() == static_cast<std::size_t>(kPasses)) {
        s.keys[1] = 1;
        s.worker_stepping(false);  // the stop at shutdown waits for the thread: let it run on
      }
    };
    card_run(card_data);
  }
  void TearDown() override {
    side.worker_stepping(false);
    platform::install(nullptr);
  }

  static constexpr int kPasses = 300;
  platform::HeadlessPlatform side;
  std::vector<int> rows;  // rows[n - 1]: the row read in pass n
  bool stepped = true;
  bool looping = false;
};

std::vector<int> without_repeats(const std::vector<int>& v) {
  std::vector<int> out;
  for (int x : v)
    if (out.empty() || out.back() != x) out.push_back(x);
  return out;
}

TEST_F(CardMusic, EachPictureShowsTheWordOfTheRowTheMusicReported) {
  ASSERT_TRUE(stepped) << "the streaming thread did not come back to its poll";
  ASSERT_EQ(side.present_count, kPasses + 1);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kPasses));
  int happy = 0, holidays = 0;
  for (int pass = 1; pass < kPasses; ++pass) {
    SCOPED_TRACE(testing::Message() << "pass " << pass << ", row " << rows[static_cast<std::size_t>(pass - 1)]);
    std::vector<int> words;
    for (const auto& q : side.presented[static_cast<std::size_t>(pass)].draws) {
      if (q.texture == sprite_odd_word || q.texture == sprite_even_word) words.push_back(q.texture);
    }
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0], rows[static_cast<std::size_t>(pass - 1)] % 2 != 0 ? sprite_odd_word : sprite_even_word);
    (words[0] == sprite_odd_word ? happy : holidays) += 1;
  }
  EXPECT_GT(happy, 0);
  EXPECT_GT(holidays, 0);

  const auto module = read_file(COMMON_SET_DIR "/music.mod");
  ModPlugModule m = modplug_load_as_card(module.data(), static_cast<int>(module.size()));
  ASSERT_TRUE(m);
  std::vector<int> reference;
  std::vector<std::uint8_t> half(music_half_bytes);
  for (int h = 0; h < 12; ++h) {
    ModPlug_Read(m.get(), half.data(), music_half_bytes);
    reference.push_back(ModPlug_GetCurrentRow(m.get()));
  }
  const std::vector<int> seen = without_repeats(rows);
  // The first poll, in pass 1, fills the second half at once: the row after the first half (set by
  // music_play) is never read by a pass.
  const std::vector<int> expected = without_repeats({reference.begin() + 1, reference.end()});
  ASSERT_LE(seen.size(), expected.size());
  EXPECT_GE(seen.size(), 8u) << "300 passes of sound are 8.6 halves";
  EXPECT_TRUE(std::equal(seen.begin(), seen.end(), expected.begin()))
      << testing::PrintToString(seen) << " vs " << testing::PrintToString(expected);
}

}  // namespace
