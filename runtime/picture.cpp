// The picture decoder registry and the sprite loader on top of it, with one picture decoded ahead
// on a thread of its own.
#include "runtime/picture.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "runtime/ahead.h"
#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/platform/platform.h"
#include "runtime/services.h"
#include "runtime/sprite.h"

namespace {

std::vector<PictureDecoder> decoders;

// The system's default stack: OpenJPEG keeps its work on the heap.
constexpr std::size_t picture_thread_stack_bytes = 0;

// A picture file decoded ahead. The thread has the file, its own copy of the decoders and the
// outcome (`picture`, `decoded`, `record`) to itself until it is joined; the main thread reads
// them only after the join.
struct Ahead {
  std::vector<std::uint8_t> file;
  std::vector<PictureDecoder> decoders;
  Image picture;
  bool decoded = false;
  AheadRecord record;
  platform::Thread* thread = nullptr;
};
std::unique_ptr<Ahead> ahead;

// A decoder that runs out of memory has failed like one that meets damaged data.
bool decode_with(const std::vector<PictureDecoder>& with, std::span<const std::uint8_t> data, Image& out) {
  for (const PictureDecoder& d : with) {
    if (!d.accepts(data)) continue;
    try {
      if (d.decode(data, out)) return true;
    } catch (const std::bad_alloc&) {
      log_failure("picture: no memory to decode the picture");
      return false;
    }
    log_failure("picture: the decoder refused the data");
    return false;
  }
  log_failure("picture: no decoder takes the data");
  return false;
}

int decode_ahead(void* user) {
  Ahead& a = *static_cast<Ahead*>(user);
  ahead_record_into(&a.record);
  a.decoded = decode_with(a.decoders, a.file, a.picture);
  ahead_record_into(nullptr);
  return 0;
}

// Waits for the picture decoded ahead and lets it go.
void ahead_drop() {
  if (!ahead) return;
  if (ahead->thread != nullptr) platform::current().thread_join(ahead->thread);
  ahead.reset();
}

// The picture of `data` from the decode ahead, when that was the decode of exactly these bytes:
// the decode's requests and failures come now, in their place, as they would in a decode here (a
// request refused now has the decode done here). False for other bytes (or none). The decode
// ahead is gone either way.
bool ahead_take(std::span<const std::uint8_t> data, Image& out, bool& decoded) {
  if (!ahead) return false;
  platform::current().thread_join(ahead->thread);
  ahead->thread = nullptr;
  std::unique_ptr<Ahead> taken = std::move(ahead);
  if (data.empty() || !std::equal(data.begin(), data.end(), taken->file.begin(), taken->file.end())) return false;
  decoded = taken->decoded;
  if (ahead_replay(taken->record, [&] { decoded = picture_decode(data, out); }) && decoded) {
    out = std::move(taken->picture);
  }
  return true;
}

// A picture file and the decoders that decoded it, to make its sprite's pixels again.
struct Remake {
  std::vector<std::uint8_t> file;
  std::vector<PictureDecoder> decoders;

  bool make(Sprite& s) const {
    Image picture;
    if (!decode_with(decoders, file, picture) || picture.width != s.width || picture.height != s.height) return false;
    std::uint8_t* to = s.pixels;
    for (std::size_t from = 0; from < picture.rgb.size(); from += 3, to += 4) {
      to[0] = picture.rgb[from];
      to[1] = picture.rgb[from + 1];
      to[2] = picture.rgb[from + 2];
      to[3] = 255;
    }
    return true;
  }
};

}  // namespace

void picture_register(PictureDecoder decoder) { decoders.push_back(decoder); }

void picture_release() {
  ahead_drop();
  decoders.clear();
  service_released("pictures");
}

bool picture_decode(std::span<const std::uint8_t> data, Image& out) { return decode_with(decoders, data, out); }

void picture_decode_ahead(std::vector<std::uint8_t> file) {
  ahead_drop();
  platform::Platform& side = platform::current();
  if (file.empty() || !side.threads_available()) return;
  if (!memory_may_allocate("picture thread", -1, picture_thread_stack_bytes)) return;
  try {
    auto made = std::make_unique<Ahead>();
    made->file = std::move(file);
    made->decoders = decoders;
    made->thread = side.thread_start(decode_ahead, made.get(), picture_thread_stack_bytes, "picture");
    if (made->thread != nullptr) ahead = std::move(made);
  } catch (const std::bad_alloc&) {
  }
}

bool picture_decode_ahead_let_go() {
  const bool there = ahead != nullptr;
  ahead_drop();
  return there;
}

int sprite_load_memory(int sprite, const std::uint8_t* address, int length) {
  Image picture;
  bool decoded = false;
  std::span<const std::uint8_t> data;
  if (address != nullptr && length > 0) data = {address, static_cast<std::size_t>(length)};
  if (!ahead_take(data, picture, decoded) && !data.empty()) decoded = picture_decode(data, picture);
  if (!decoded) {
    sprite_free(sprite);
    return 0;
  }
  // The sprite's pixels are made again from the file (with the decoders of now) when they are
  // needed: the file is kept instead of them.
  std::shared_ptr<const Remake> source;
  try {
    memory_may_fail("sprite", sprite, data.size());
    source = std::make_shared<const Remake>(Remake{{data.begin(), data.end()}, decoders});
  } catch (const std::bad_alloc&) {
    sprite_free(sprite);
    return 0;
  }
  // The picture's pixels go straight into the sprite's own, opaque.
  if (!sprite_create_from_rgb(sprite, picture.width, picture.height, picture.rgb)) {
    sprite_free(sprite);
    return 0;
  }
  sprite_set_source(sprite, [source](Sprite& s) { return source->make(s); });
  return 1;
}
