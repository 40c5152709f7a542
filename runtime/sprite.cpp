// The sprite table. A sprite made by steps the runtime can do again (an opaque black fill, a
// picture file decoded, the drawing operations on it, its colour key) keeps those steps instead of
// its pixels once the platform holds them, and does them again on a new buffer when the pixels
// are needed: for the next drawing operation, for sprite_find and after a device reset. A sprite
// made from pixels given to it, or whose pixels were handed out by sprite_find, keeps its pixels;
// the platform holds the matching texture.
#include "runtime/sprite.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "runtime/memory.h"
#include "runtime/platform/platform.h"
#include "runtime/screen.h"

namespace {

// Leaves new bytes unset: every sprite's pixels are written in full as soon as they are made, so
// zeroing them first would only cost one more pass over the memory.
template <class T>
struct Unset : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = Unset<U>;
  };
  Unset() = default;
  template <class U>
  Unset(const Unset<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using Pixels = std::vector<std::uint8_t, Unset<std::uint8_t>>;

struct Entry {
  Sprite sprite;
  Pixels data;  // empty while let go
  // How the pixels are made again from nothing; none when they cannot be.
  std::vector<SpriteStep> steps;
  bool given = false;  // the platform holds the pixels as they are now
};

std::map<int, Entry> sprites;

std::size_t pixel_bytes(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

bool fill_black(Sprite& s) {
  const std::size_t bytes = pixel_bytes(s.width, s.height);
  for (std::size_t i = 0; i < bytes; i += 4) {
    s.pixels[i] = s.pixels[i + 1] = s.pixels[i + 2] = 0;
    s.pixels[i + 3] = 255;
  }
  return true;
}

// A sprite's pixels go once the platform holds them, where its steps make them again.
void let_go(Entry& e) {
  if (e.steps.empty() || !e.given || e.data.empty()) return;
  Pixels().swap(e.data);
  e.sprite.pixels = nullptr;
}

// Makes a let-go sprite's pixels again from its steps; false when there is no memory for them or a
// step fails.
bool pixels_ready(int number, Entry& e) {
  if (!e.data.empty()) return true;
  if (e.steps.empty()) return false;
  try {
    const std::size_t bytes = pixel_bytes(e.sprite.width, e.sprite.height);
    memory_may_fail("sprite", number, bytes);
    e.data.resize(bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  e.sprite.pixels = e.data.data();
  for (const SpriteStep& step : e.steps) {
    if (!step(e.sprite)) {
      Pixels().swap(e.data);
      e.sprite.pixels = nullptr;
      return false;
    }
  }
  return true;
}

// The sprite under `number` with its pixels in memory (made again where they were let go); null
// for an empty number, and for a sprite whose pixels cannot be made again, which is freed.
Entry* with_pixels(int number) {
  auto it = sprites.find(number);
  if (it == sprites.end()) return nullptr;
  if (!pixels_ready(number, it->second)) {
    sprite_free(number);
    return nullptr;
  }
  return &it->second;
}

bool upload(int number, Entry& e) {
  if (!pixels_ready(number, e)) return false;
  if (!platform::current().texture_set(number, e.sprite.width, e.sprite.height, e.data)) return false;
  e.given = true;
  let_go(e);
  return true;
}

// A new entry whose pixel bytes the caller fills; null (and the number left empty) when there is
// no screen or no memory for it.
Entry* make(int number, int width, int height, int mode) {
  if (!screen_is_open()) return nullptr;
  // The screen frees the pictures when it closes and has them given again after a device reset:
  // it is told so once, with the first sprite made.
  static const bool told = (screen_set_pictures({sprite_free_all, sprite_upload_all}), true);
  (void)told;
  // The old sprite goes first, whether or not the new one can be made.
  sprite_free(number);
  if (width <= 0 || height <= 0) return nullptr;
  Pixels data;
  // A size whose pixels no vector can hold fails as a lack of memory does, before it is asked for.
  if (static_cast<std::size_t>(width) > data.max_size() / 4 / static_cast<std::size_t>(height)) return nullptr;
  Entry* made = nullptr;
  try {
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    memory_may_fail("sprite", number, bytes);
    data.resize(bytes);
    made = &sprites[number];
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  Entry& e = *made;
  e.data = std::move(data);
  e.sprite.width = width;
  e.sprite.height = height;
  e.sprite.mode = mode;
  e.sprite.pixels = e.data.data();
  e.sprite.display_width = width;
  e.sprite.display_height = height;
  return &e;
}

// A sprite whose texture cannot be made is not kept: 1 when it was, else 0 and the number empty.
int give_texture(int number, Entry& e) {
  if (upload(number, e)) return 1;
  sprite_free(number);
  return 0;
}

// Nothing is drawn when the unrotated box misses the screen; the renderer cuts the rest.
bool box_visible(int x, int y, int w, int h) {
  const long long right = static_cast<long long>(x) + w;
  const long long bottom = static_cast<long long>(y) + h;
  return right > 0 && bottom > 0 && x < screen_width_now() && y < screen_height_now();
}

void draw(int number, int x, int y, int intensity, bool keyed) {
  auto it = sprites.find(number);
  if (it == sprites.end() || !screen_is_active()) return;
  const Sprite* s = &it->second.sprite;
  if (!box_visible(x, y, s->display_width, s->display_height)) return;
  platform::Quad q;
  q.texture = number;
  q.x = x;
  q.y = y;
  q.w = s->display_width;
  q.h = s->display_height;
  q.angle = s->rotation;
  q.intensity = keyed ? std::clamp(intensity, 0, 255) : 255;
  q.keyed = keyed;
  platform::current().draw(q);
}

}  // namespace

int sprite_create(int sprite, int width, int height, int mode) {
  Entry* e = make(sprite, width, height, mode);
  if (e == nullptr) return 0;
  fill_black(e->sprite);
  try {
    e->steps.emplace_back(fill_black);
  } catch (const std::bad_alloc&) {
  }
  return give_texture(sprite, *e);
}

int sprite_create_from_pixels(int sprite, int width, int height, std::span<const std::uint8_t> rgba) {
  if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return 0;
  Entry* e = make(sprite, width, height, 0);
  if (e == nullptr) return 0;
  std::copy(rgba.begin(), rgba.end(), e->data.begin());
  return give_texture(sprite, *e);
}

int sprite_create_from_rgb(int sprite, int width, int height, std::span<const std::uint8_t> rgb) {
  if (rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) return 0;
  Entry* e = make(sprite, width, height, 0);
  if (e == nullptr) return 0;
  std::uint8_t* to = e->data.data();
  for (std::size_t from = 0; from < rgb.size(); from += 3, to += 4) {
    to[0] = rgb[from];
    to[1] = rgb[from + 1];
    to[2] = rgb[from + 2];
    to[3] = 255;
  }
  return give_texture(sprite, *e);
}

Sprite* sprite_find(int sprite) {
  Entry* found = with_pixels(sprite);
  if (found == nullptr) return nullptr;
  Entry& e = *found;
  // Whoever has the pixels may change them: the steps no longer tell what they hold.
  e.steps.clear();
  return &e.sprite;
}

bool sprite_exists(int sprite) { return sprites.count(sprite) != 0; }

void sprite_set_source(int sprite, SpriteStep make) {
  auto it = sprites.find(sprite);
  if (it == sprites.end()) return;
  Entry& e = it->second;
  try {
    e.steps.clear();
    e.steps.push_back(std::move(make));
  } catch (const std::bad_alloc&) {
    e.steps.clear();
    return;
  }
  let_go(e);
}

bool sprite_step(int sprite, const SpriteStep& step) {
  Entry* found = with_pixels(sprite);
  if (found == nullptr) return false;
  Entry& e = *found;
  const bool done = step(e.sprite);
  e.given = false;
  if (!e.steps.empty()) {
    try {
      e.steps.push_back(step);
    } catch (const std::bad_alloc&) {
      // Without room for the step the pixels can no longer be made again: they stay.
      e.steps.clear();
    }
  }
  return done;
}

std::size_t sprite_pixel_bytes_held() {
  std::size_t bytes = 0;
  for (const auto& [number, e] : sprites) bytes += e.data.size();
  return bytes;
}

void sprite_pixels_changed(int sprite) {
  auto it = sprites.find(sprite);
  if (it != sprites.end()) give_texture(sprite, it->second);
}

void sprite_free(int sprite) {
  auto it = sprites.find(sprite);
  if (it == sprites.end()) return;
  platform::current().texture_release(sprite);
  sprites.erase(it);
}

void sprite_free_all() {
  for (const auto& [number, e] : sprites) platform::current().texture_release(number);
  sprites.clear();
}

void sprite_upload_all() {
  std::vector<int> lost;
  for (auto& [number, e] : sprites)
    if (!upload(number, e)) lost.push_back(number);
  for (int number : lost) sprite_free(number);
}

void sprite_draw(int sprite, int x, int y) { draw(sprite, x, y, 255, false); }

void sprite_draw_keyed(int sprite, int x, int y, int intensity) { draw(sprite, x, y, intensity, true); }

void sprite_set_rotation(int sprite, float angle, int mode) {
  auto it = sprites.find(sprite);
  if (it == sprites.end()) return;
  Sprite& s = it->second.sprite;
  s.rotation = mode == 0 ? angle : s.rotation + angle;
}

void sprite_set_zoom(int sprite, int width, int height) {
  auto it = sprites.find(sprite);
  if (it == sprites.end()) return;
  it->second.sprite.display_width = width;
  it->second.sprite.display_height = height;
}

void sprite_set_color_key(int sprite, std::uint32_t key) {
  const std::uint8_t r = key & 0xFF, g = (key >> 8) & 0xFF, b = (key >> 16) & 0xFF;
  const SpriteStep keyed = [r, g, b](Sprite& s) {
    const std::size_t bytes = pixel_bytes(s.width, s.height);
    for (std::size_t i = 0; i < bytes; i += 4) {
      const bool match = s.pixels[i] == r && s.pixels[i + 1] == g && s.pixels[i + 2] == b;
      s.pixels[i + 3] = match ? 0 : 255;
    }
    return true;
  };
  if (!sprite_step(sprite, keyed)) return;
  Entry& e = sprites.at(sprite);
  e.sprite.has_key = true;
  e.sprite.key = key & 0xFFFFFF;
  give_texture(sprite, e);
}
