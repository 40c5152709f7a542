// The sprite table. Each sprite keeps its pixels in memory, so that drawing on it and a device
// reset never need the original picture again; the platform holds the matching texture.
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

struct Entry {
  Sprite sprite;
  std::vector<std::uint8_t, Unset<std::uint8_t>> data;
};

std::map<int, Entry> sprites;

bool upload(int number, Entry& e) {
  return platform::current().texture_set(number, e.sprite.width, e.sprite.height, e.data);
}

// A new entry whose pixel bytes the caller fills; null (and the number left empty) when there is
// no screen or no memory for it.
Entry* make(int number, int width, int height, int mode) {
  if (!screen_is_open() || width <= 0 || height <= 0) return nullptr;
  // The screen frees the pictures when it closes and has them given again after a device reset.
  screen_set_pictures({sprite_free_all, sprite_upload_all});
  sprite_free(number);
  std::vector<std::uint8_t, Unset<std::uint8_t>> data;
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
  for (std::size_t i = 0; i < e->data.size(); i += 4) {
    e->data[i] = e->data[i + 1] = e->data[i + 2] = 0;
    e->data[i + 3] = 255;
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
  auto it = sprites.find(sprite);
  return it == sprites.end() ? nullptr : &it->second.sprite;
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
  Sprite* s = sprite_find(sprite);
  if (s == nullptr) return;
  s->rotation = mode == 0 ? angle : s->rotation + angle;
}

void sprite_set_zoom(int sprite, int width, int height) {
  Sprite* s = sprite_find(sprite);
  if (s == nullptr) return;
  s->display_width = width;
  s->display_height = height;
}

void sprite_set_color_key(int sprite, std::uint32_t key) {
  auto it = sprites.find(sprite);
  if (it == sprites.end()) return;
  Entry& e = it->second;
  const std::uint8_t r = key & 0xFF, g = (key >> 8) & 0xFF, b = (key >> 16) & 0xFF;
  for (std::size_t i = 0; i < e.data.size(); i += 4) {
    const bool match = e.data[i] == r && e.data[i + 1] == g && e.data[i + 2] == b;
    e.data[i + 3] = match ? 0 : 255;
  }
  e.sprite.has_key = true;
  e.sprite.key = key & 0xFFFFFF;
  give_texture(sprite, e);
}
