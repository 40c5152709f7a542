// The SDL2 side of the platform seam. Kept thin: the runtime above decides what to draw and when.
// Facts it relies on (measured on Debian 12, SDL 2.26):
// - the usual 24-bit desktop reports SDL_PIXELFORMAT_RGB888, 24 bits in 4 bytes (on X11 and Windows);
// - where the GL swap interval cannot be set (Xvfb, llvmpipe) SDL only simulates vsync with a
//   16 ms delay (62.5 Hz), so the layer then paces presents itself on absolute deadlines;
// - SDL's quit-on-last-window-close would turn a close request into an SDL_QUIT; close requests
//   are ignored, and termination requests come from the system's own part (system.h);
// - SDL_GetDisplayDPI is the monitor's physical density (and fails under Xvfb, whose output has
//   0 mm); the text dpi the user chose comes from the system's part;
// - SDL_RenderSetScale multiplies every quad's box (and its turn's centre) by the scale, so a
//   screen in larger pixels than the device's (the page on a high-density screen) draws as the
//   same screen would at scale 1, each picture sampled linearly instead of by its nearest pixel.
// - on a machine without a graphics device SDL's accelerated renderer is Mesa's llvmpipe, which
//   rasterises every pixel of every frame on a thread per core; the compositor draws there instead,
//   and only its changed rectangles go to the window's surface (XShm underneath on X11). SDL 2.26
//   puts that surface on OpenGL (llvmpipe again) unless SDL_HINT_FRAMEBUFFER_ACCELERATION is "0".
//   The compositor has no retrace to wait for: its presents are paced on deadlines.
// What differs from system to system (the displays, the window's flags, full screen, vsync, the
// text dpi, fonts, threads, the page's controls) is asked of the system's part, one file per system.
#include "runtime/platform/sdl_platform.h"
#include "runtime/platform/sdl_thread.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <thread>

#include "runtime/log.h"
#include "runtime/memory.h"
#include "runtime/platform/scancodes.h"
#include "runtime/platform/system.h"

namespace platform {
namespace {

// SDL's callback hands the seam's callback its own user pointer.
struct AudioTarget {
  AudioCallback callback;
  void* user;
};
AudioTarget audio_target{};

void audio_trampoline(void* target, Uint8* stream, int len) {
  auto* t = static_cast<AudioTarget*>(target);
  t->callback(t->user, stream, len);
  system::audio_pulled(stream, len);
}

constexpr int fallback_refresh_hz = 60;
constexpr double default_text_dpi = 96.0;

void log_nothing(void*, int, SDL_LogPriority, const char*) {}

// The names of the software rasterisers that OpenGL or Direct3D may be: Mesa's, Google's, and
// Windows' own stand-in for a missing driver.
constexpr std::string_view software_rasterisers[] = {"llvmpipe", "softpipe", "SwiftShader", "Basic Render"};

// What the renderer's OpenGL context says it is; empty when it is no OpenGL renderer.
std::string gl_renderer_name(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return "";
  const std::string_view name = info.name;
  if (name != "opengl" && name != "opengles2") return "";
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int gl_renderer = 0x1F01;
  const unsigned char* text = get != nullptr ? get(gl_renderer) : nullptr;
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// SNOWCARD_SHOT=<frame>:<file>: the frame (0, the first picture; the card's step, one per present
// while a shot is wanted) and the file.
bool shot_wanted(long long& frame, std::string& file) {
  const char* value = std::getenv("SNOWCARD_SHOT");
  if (value == nullptr) return false;
  char* end = nullptr;
  const long long n = std::strtoll(value, &end, 10);
  if (end == value || *end != ':' || end[1] == '\0' || n < 0) return false;
  frame = n;
  file = end + 1;
  return true;
}

void png_write(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), width * 4, nullptr)) {
    log_failure("the shot could not be written", image.message);
  }
}

}  // namespace

void SdlPlatform::WindowDeleter::operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
void SdlPlatform::RendererDeleter::operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
void SdlPlatform::TextureDeleter::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }

SdlPlatform::SdlPlatform(std::size_t picture_bytes) : picture_bytes_(picture_bytes) {
  system::start();
  SDL_LogSetOutputFunction(log_nothing, nullptr);  // the card writes nothing, SDL's notes included
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!shot_wanted(shot_frame_, shot_file_)) shot_frame_ = -1;
}

SdlPlatform::~SdlPlatform() {
  audio_close();
  drop_textures();
  renderer_.reset();
  window_.reset();
  SDL_Quit();
  system::stop();
}

bool SdlPlatform::video_up() {
  if (!video_) {
    video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (video_) system::video_started();
  }
  return video_;
}

std::vector<DisplayMode> system::desktop_displays() {
  std::vector<DisplayMode> out;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDesktopDisplayMode(i, &m) != 0) continue;
    out.push_back({m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format)),
                   static_cast<int>(SDL_BYTESPERPIXEL(m.format)), m.refresh_rate});
  }
  return out;
}

std::vector<DisplayMode> SdlPlatform::displays() {
  if (!video_up()) return {};
  return system::displays();
}

bool SdlPlatform::window_create() {
  if (window_) return true;
  if (!video_up()) return false;
  // A page's window takes no title at all: SDL would give even "" to the document.
  window_.reset(SDL_CreateWindow(system::window_titled() ? "" : nullptr, 0, 0, 1, 1,
                                 SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | system::window_flags()));
  if (!window_) return false;
  system::window_created(window_.get());
  return true;
}

void SdlPlatform::window_destroy() {
  screen_end();
  window_.reset();
}

void SdlPlatform::window_set_icon(std::span<const std::uint8_t> rgba, int width, int height) {
  if (!window_ || !rgba_fits(rgba, width, height)) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height, 32,
                                                      width * 4, SDL_PIXELFORMAT_RGBA32);
  if (s == nullptr) return;
  SDL_SetWindowIcon(window_.get(), s);
  SDL_FreeSurface(s);
}

std::string SdlPlatform::screen_begin(int width, int height, const std::string& title, bool vsync) {
  if (!window_) return "no window";
  SDL_Window* w = window_.get();
  if (system::window_titled()) SDL_SetWindowTitle(w, title.c_str());
  SDL_Rect bounds{0, 0, width, height};
  SDL_GetDisplayBounds(0, &bounds);
  SDL_SetWindowPosition(w, bounds.x, bounds.y);
  SDL_SetWindowSize(w, width, height);
  SDL_ShowWindow(w);
  if (!system::full_screen_enter(w)) {
    const std::string why = std::string("full-screen mode refused: ") + SDL_GetError();
    SDL_HideWindow(w);
    return why;
  }
  if (!system::renderer_vsync()) vsync = false;
  renderer_flags_ = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  scale_ = system::render_scale();
  if (!(scale_ > 0.0)) scale_ = 1.0;
  std::string why;
  compose_ = compositor_chosen(why);
  if (compose_ && !surface_take()) {
    log_failure("the window has no surface for the compositor; drawing with the renderer", SDL_GetError());
    compose_ = false;
  } else {
    if (compose_) why += compositor_.kernel() == Compositor::Kernel::avx2 ? "; eight pixels at a time (AVX2)" : "";
    log_failure(compose_ ? "drawing with the compositor" : "drawing with the renderer", why);
  }
  if (compose_) {
    // No retrace to wait for: the presents are paced on deadlines.
    retrace_synced_ = false;
  } else {
    if (!renderer_ && !renderer_make()) {
      const std::string refused = std::string("no renderer: ") + SDL_GetError();
      SDL_SetWindowFullscreen(w, 0);
      SDL_HideWindow(w);
      return refused;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    const std::string name = info.name ? info.name : "";
    // Only a GL swap interval that really took is a retrace; anything else SDL merely simulates.
    retrace_synced_ = vsync && (name == "opengl" || name == "opengles2") && SDL_GL_GetSwapInterval() != 0;
  }
  pace_ = vsync && !retrace_synced_;
  if (pace_) {
    if (renderer_) SDL_RenderSetVSync(renderer_.get(), 0);
    SDL_DisplayMode m{};
    const int hz = SDL_GetDesktopDisplayMode(0, &m) == 0 ? m.refresh_rate : 0;
    schedule_.start(hz, fallback_refresh_hz, std::chrono::steady_clock::now());
  }
  device_ = DeviceState::usable;
  SDL_RaiseWindow(w);
  system::renderer_created(picture_bytes_);
  return "";
}

void SdlPlatform::screen_end() {
  drop_textures();
  renderer_.reset();
  compose_ = false;
  surface_ = nullptr;
  placed_in_surface_ = false;
  compositor_.resize(0, 0);
  unpushed_.clear();
  if (window_) {
    SDL_SetWindowFullscreen(window_.get(), 0);
    SDL_HideWindow(window_.get());
  }
  pace_ = false;
  scale_ = 1.0;
}

void SdlPlatform::cursor_show(bool shown) {
  if (video_) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

// In screen pixels: the output's device pixels over the render scale.
void SdlPlatform::screen_size(int& width, int& height) {
  width = height = 0;
  if (compose_) {
    if (surface_stale_) surface_take();
    width = compositor_.width();
    height = compositor_.height();
    return;
  }
  if (renderer_ && SDL_GetRendererOutputSize(renderer_.get(), &width, &height) != 0) width = height = 0;
  if (scale_ != 1.0) {
    width = static_cast<int>(width / scale_ + 0.5);
    height = static_cast<int>(height / scale_ + 0.5);
  }
}

double SdlPlatform::render_scale() { return scale_; }

double SdlPlatform::text_dpi() {
  if (const double dpi = system::text_dpi(window_.get()); dpi > 0.0) return dpi;
  if (!window_) return default_text_dpi;
  // Elsewhere the display's scale factor: the renderer's output against the window's size.
  int window_width = 0;
  int window_height = 0;
  int output_width = 0;
  int output_height = 0;
  SDL_GetWindowSize(window_.get(), &window_width, &window_height);
  if (renderer_ && window_height > 0 &&
      SDL_GetRendererOutputSize(renderer_.get(), &output_width, &output_height) == 0 && output_height > 0) {
    return default_text_dpi * output_height / window_height;
  }
  return default_text_dpi;
}

bool SdlPlatform::font_find(const std::string& family, FontFace& face) { return system::font_find(family, face); }

Events SdlPlatform::events_dispatch() {
  Events ev;
  if (renderer_ && system::screen_resized(window_.get())) {
    // The window has its new size; the renderer's output follows it (SDL's own size event), and
    // the render scale and the pictures' sampling are set again for the new scale.
    scale_ = system::render_scale();
    if (!(scale_ > 0.0)) scale_ = 1.0;
    SDL_RenderSetScale(renderer_.get(), static_cast<float>(scale_), static_cast<float>(scale_));
    for (const auto& page : pages_) {
      if (page) SDL_SetTextureScaleMode(page.get(), scale_ != 1.0 ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    ev.screen_changed = true;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
            ev.activation_changed = true;
            ev.active = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED:
            ev.activation_changed = true;
            ev.active = true;
            compositor_.redraw_all();
            break;
          case SDL_WINDOWEVENT_CLOSE:
            ev.close_requested = true;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // SDL's window surface is gone with the old size; the next present takes the new one.
            surface_stale_ = compose_;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            compositor_.redraw_all();
            break;
          default:  // paints and the rest change nothing
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        device_ = DeviceState::restorable;
        break;
      default:  // mouse buttons, key events, quit requests: swallowed
        break;
    }
  }
  if (system::device_given_back()) {
    ev.activation_changed = true;
    ev.active = true;
  }
  ev.terminate = system::terminate_requested();
  return ev;
}

bool SdlPlatform::keys_read(KeyStates state) {
  std::fill(state.begin(), state.end(), std::uint8_t{0});
  if (!window_ || SDL_GetKeyboardFocus() != window_.get()) return false;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  for (int usage = 0; usage < count; ++usage) {
    if (!keys[usage]) continue;
    const int code = set1_from_hid_usage(usage);
    if (code != 0) state[code] = 1;
  }
  return true;
}

// Makes the renderer on the window with the flags and the scale screen_begin chose, accelerated
// where it can.
bool SdlPlatform::renderer_make() {
  SDL_Window* w = window_.get();
  renderer_.reset(SDL_CreateRenderer(w, -1, renderer_flags_ | SDL_RENDERER_ACCELERATED));
  if (!renderer_) renderer_.reset(SDL_CreateRenderer(w, -1, renderer_flags_));
  if (!renderer_) return false;
  if (scale_ != 1.0) SDL_RenderSetScale(renderer_.get(), static_cast<float>(scale_), static_cast<float>(scale_));
  system::renderer_made();
  return true;
}

DeviceState SdlPlatform::device_state() {
  if (compose_) {
    // A surface lost with the window's size comes back at the new size.
    if (device_ == DeviceState::lost && surface_take()) device_ = DeviceState::restorable;
    return device_;
  }
  if (!renderer_) return DeviceState::failed;
  const DeviceState s = system::device_state();
  return s != DeviceState::usable ? s : device_;
}

bool SdlPlatform::device_reset() {
  // What is lost are the textures, given again by the caller. SDL re-creates a device it reset
  // itself; a device the system took away and gave back holds nothing of the old renderer, which
  // is made again.
  drop_textures();
  device_ = DeviceState::usable;
  if (compose_) return surface_take();
  if (system::device_state() == DeviceState::restorable) {
    renderer_.reset();
    if (!renderer_make()) {
      log_failure("the render device came back, but no renderer could be made on it", SDL_GetError());
      return false;
    }
  }
  return renderer_ != nullptr;
}

void SdlPlatform::drop_textures() {
  compositor_.textures_clear();
  pages_.clear();
  placed_.clear();
  waiting_.clear();
  atlas_.clear();
}

// Makes a page's texture at the size of what the page holds (sealing it there) and gives it the
// waiting pictures; null when it cannot be made now, the pictures waiting on for the next draw.
// Throws std::bad_alloc when there is no memory for the page's bookkeeping or its zeros.
SDL_Texture* SdlPlatform::page_make(int page) {
  if (static_cast<int>(pages_.size()) <= page) pages_.resize(static_cast<std::size_t>(page) + 1);
  auto& slot = pages_[static_cast<std::size_t>(page)];
  if (slot) return slot.get();
  const AtlasSize size = atlas_.extent(page);
  memory_may_fail("texture page", page,
                  static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4);
  // Texture memory starts undefined; the borders between pictures must be transparent. The
  // zeros go up in bands of rows, so a new page costs no page-sized buffer in memory.
  constexpr int band_rows = 64;
  const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(size.width) * band_rows * 4, 0);
  std::unique_ptr<SDL_Texture, TextureDeleter> made(
      SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, size.width, size.height));
  if (!made) {
    log_failure("texture: a page could not be made", SDL_GetError());
    return nullptr;
  }
  SDL_Texture* t = made.get();
  if (scale_ != 1.0) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  for (int y = 0; y < size.height; y += band_rows) {
    const SDL_Rect band{0, y, size.width, std::min(band_rows, size.height - y)};
    if (SDL_UpdateTexture(t, &band, zeros.data(), size.width * 4) != 0) {
      log_failure("texture: a new page could not be cleared", SDL_GetError());
      break;
    }
  }
  // Every waiting picture of the page goes up; one the texture refuses is given its place back.
  std::vector<int> refused;
  for (const auto& [texture, at] : placed_) {
    if (at.page != page) continue;
    auto waiting = waiting_.find(texture);
    if (waiting == waiting_.end()) continue;
    const SDL_Rect r{at.x, at.y, at.width, at.height};
    if (SDL_UpdateTexture(t, &r, waiting->second.data(), at.width * 4) != 0) {
      log_failure("texture: a picture could not be uploaded", SDL_GetError());
      refused.push_back(texture);
    }
    waiting_.erase(waiting);
  }
  atlas_.seal(page);
  slot = std::move(made);
  for (int texture : refused) forget_place(texture);
  return t;
}

// Gives a picture's place on its page back: cleared to transparent on a made page (with its
// border, so that a smaller picture put there later keeps a clean border); a page left holding
// nothing goes, and is made again, at the size of what it then holds, at its next draw.
void SdlPlatform::forget_place(int texture) {
  waiting_.erase(texture);
  auto it = placed_.find(texture);
  if (it == placed_.end()) return;
  const Placed& p = it->second;
  const AtlasPlace at{p.page, p.x, p.y};
  atlas_.release(at, p.width);
  const auto index = static_cast<std::size_t>(p.page);
  if (index >= pages_.size()) {
    // The page was never made: nothing to clear.
  } else if (!atlas_.page_in_use(p.page)) {
    pages_[index].reset();
  } else if (SDL_Texture* page = pages_[index].get()) {
    const int b = atlas_.border();
    const SDL_Rect r{p.x - b, p.y - b, p.width + 2 * b, p.height + 2 * b};
    const std::vector<std::uint8_t> zeros(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 4, 0);
    if (SDL_UpdateTexture(page, &r, zeros.data(), r.w * 4) != 0) {
      log_failure("texture: a freed place could not be cleared", SDL_GetError());
    }
  }
  placed_.erase(it);
}

// A picture on a made page goes up at once; on a page not made yet its pixels wait for the page.
bool SdlPlatform::texture_set(int texture, int width, int height, std::span<const std::uint8_t> rgba) {
  if (!drawing() || !rgba_fits(rgba, width, height)) return false;
  if (compose_) {
    try {
      return compositor_.texture_set(texture, width, height, rgba);
    } catch (const std::bad_alloc&) {
      compositor_.texture_release(texture);
      return false;
    }
  }
  try {
    auto it = placed_.find(texture);
    if (it == placed_.end() || it->second.width != width || it->second.height != height) {
      // A picture of another size takes a new place; the old one is given back first.
      forget_place(texture);
      const AtlasPlace at = atlas_.place(width, height);
      it = placed_.insert_or_assign(texture, Placed{at.page, at.x, at.y, width, height}).first;
    }
    const auto index = static_cast<std::size_t>(it->second.page);
    SDL_Texture* page = index < pages_.size() ? pages_[index].get() : nullptr;
    if (page == nullptr) {
      waiting_[texture].assign(rgba.begin(), rgba.end());
      return true;
    }
    const SDL_Rect r{it->second.x, it->second.y, width, height};
    if (SDL_UpdateTexture(page, &r, rgba.data(), width * 4) == 0) return true;
    log_failure("texture: a picture could not be uploaded", SDL_GetError());
  } catch (const std::bad_alloc&) {
  }
  // No memory or a refused upload: the picture gives its place back.
  try {
    forget_place(texture);
  } catch (const std::bad_alloc&) {
    placed_.erase(texture);
    waiting_.erase(texture);
  }
  return false;
}

void SdlPlatform::texture_release(int texture) {
  compositor_.texture_release(texture);
  if (renderer_) {
    forget_place(texture);
  } else {
    placed_.erase(texture);
    waiting_.erase(texture);
  }
}

void SdlPlatform::page_size(int texture, int& width, int& height) {
  width = height = 0;
  if (compose_) {
    compositor_.picture_size(texture, width, height);
    return;
  }
  auto it = placed_.find(texture);
  if (it == placed_.end()) return;
  const auto index = static_cast<std::size_t>(it->second.page);
  if (index < pages_.size() && pages_[index]) SDL_QueryTexture(pages_[index].get(), nullptr, nullptr, &width, &height);
}

void SdlPlatform::clear(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  if (compose_) {
    compositor_.clear(red, green, blue);
    return;
  }
  if (!renderer_) return;
  SDL_SetRenderDrawColor(renderer_.get(), red, green, blue, 255);
  SDL_RenderClear(renderer_.get());
}

// Draws from the page the picture was placed on, made at its first draw; a page that cannot be
// made now draws nothing, and is tried again at the next draw.
void SdlPlatform::draw(const Quad& q) {
  if (compose_) {
    try {
      compositor_.draw(q);
    } catch (const std::bad_alloc&) {
    }
    return;
  }
  if (!renderer_) return;
  auto it = placed_.find(q.texture);
  if (it == placed_.end()) return;
  const Placed at = it->second;
  SDL_Texture* page = nullptr;
  try {
    page = page_make(at.page);
  } catch (const std::bad_alloc&) {
  }
  if (page == nullptr || placed_.count(q.texture) == 0) return;
  SDL_SetTextureBlendMode(page, q.keyed ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(page, static_cast<Uint8>(q.keyed ? q.intensity : 255));
  const SDL_Rect src{at.x, at.y, at.width, at.height};
  const SDL_FRect dst{static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.w),
                      static_cast<float>(q.h)};
  SDL_RenderCopyExF(renderer_.get(), page, &src, &dst, q.angle, nullptr, SDL_FLIP_NONE);
}

// SDL_RenderPresent reports nothing. The start-up's pictures are made before the first present,
// whose drawing takes the renderer's own memory: what the pictures alone needed goes back first.
void SdlPlatform::present() {
  if (!drawing()) return;
  if (!presented_) {
    presented_ = true;
    system::started_up();
  }
  const long long index = presents_++;
  if (index == shot_frame_) shot_take();
  if (pace_) std::this_thread::sleep_until(schedule_.next(std::chrono::steady_clock::now()));
  if (compose_) {
    surface_push();
  } else {
    SDL_RenderPresent(renderer_.get());
  }
  presented_at_ = std::chrono::steady_clock::now();
  if (shot_frame_ >= 0) {
    // While a shot is wanted the presents are said to come one step apart, whenever they came, so
    // that the card takes one step per picture and the shot of frame n shows step n on either path
    // and under any load.
    if (index == 0) shot_clock_from_ = presented_at_;
    presented_at_ = shot_clock_from_ + std::chrono::microseconds(index * 1000000 / fallback_refresh_hz);
  }
}

std::int64_t SdlPlatform::presented_at_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(presented_at_.time_since_epoch()).count();
}

// Decides who draws the screen: the compositor where the user says so, or where SDL's accelerated
// renderer would be a software rasteriser; the renderer elsewhere (made here when it had to be
// asked what it is, and kept). `why` says what decided.
bool SdlPlatform::compositor_chosen(std::string& why) {
  if (const char* forced = std::getenv("SNOWCARD_RENDERER")) {
    const std::string_view choice = forced;
    if (choice == "cpu" || choice == "gpu") {
      why = std::string("SNOWCARD_RENDERER=") + forced;
      return choice == "cpu" && system::compositor_offered();
    }
  }
  if (!system::compositor_offered() || scale_ != 1.0) {
    why = "this system draws through its renderer";
    return false;
  }
  if (system::graphics_device_absent()) {
    why = "no graphics device: the accelerated renderer would rasterise on the CPU";
    return true;
  }
  if (!renderer_make()) {
    why = "no renderer could be made";
    return true;
  }
  const std::string name = gl_renderer_name(renderer_.get());
  for (const std::string_view software : software_rasterisers) {
    if (name.find(software) != std::string::npos) {
      why = "the accelerated renderer is a software rasteriser: " + name;
      renderer_.reset();
      return true;
    }
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_.get(), &info);
  why = std::string("the accelerated renderer is ") + (name.empty() ? (info.name ? info.name : "?") : name);
  return false;
}

// Takes the window's surface as it is now: the frame follows its size, and is pushed whole next.
bool SdlPlatform::surface_take() {
  // The frame leaves the old surface's memory first: SDL lets it go in taking the new one.
  compositor_.frame_place(nullptr);
  placed_in_surface_ = false;
  surface_ = SDL_GetWindowSurface(window_.get());
  surface_stale_ = false;
  unpushed_.clear();
  if (surface_ == nullptr) return false;
  try {
    if (surface_->w != compositor_.width() || surface_->h != compositor_.height()) {
      compositor_.resize(surface_->w, surface_->h);
    }
  } catch (const std::bad_alloc&) {
    compositor_.resize(0, 0);
    surface_ = nullptr;
    return false;
  }
  // A surface of the frame's own layout is composed into directly; any other gets the changed
  // rectangles converted.
  placed_in_surface_ = surface_->format->format == SDL_PIXELFORMAT_RGB888 && surface_->pitch == surface_->w * 4 &&
                       !SDL_MUSTLOCK(surface_) && surface_->pixels != nullptr;
  compositor_.frame_place(placed_in_surface_ ? static_cast<std::uint32_t*>(surface_->pixels) : nullptr);
  return true;
}

// Composes what changed and hands those rectangles to the display: composed in the surface itself
// where it has the frame's layout (32-bit XRGB, on the usual desktop), converted into it elsewhere.
void SdlPlatform::surface_push() {
  if (surface_stale_ && !surface_take()) {
    device_ = DeviceState::lost;
    return;
  }
  if (surface_ == nullptr) return;
  for (const Rect& r : compositor_.compose()) unpushed_.push_back(r);
  // A picture that changed nothing is still handed over, as an empty list: one push per present.
  static std::vector<SDL_Rect> rects;  // the frame loop's one thread; kept to allocate nothing
  rects.clear();
  const bool locked = SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) == 0;
  const int stride = compositor_.width() * 4;
  auto* pixels = static_cast<std::uint8_t*>(surface_->pixels);
  for (const Rect& r : unpushed_) {
    if (!placed_in_surface_) {
      const std::uint32_t* from = compositor_.pixels() + static_cast<std::size_t>(r.y) * compositor_.width() + r.x;
      std::uint8_t* to = pixels + static_cast<std::ptrdiff_t>(r.y) * surface_->pitch +
                         static_cast<std::ptrdiff_t>(r.x) * surface_->format->BytesPerPixel;
      SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, from, stride, surface_->format->format, to, surface_->pitch);
    }
    rects.push_back({r.x, r.y, r.w, r.h});
  }
  if (locked) SDL_UnlockSurface(surface_);
  unpushed_.clear();
  if (SDL_UpdateWindowSurfaceRects(window_.get(), rects.data(), static_cast<int>(rects.size())) != 0) {
    // The surface went with the window's size: the next present takes the new one, whole.
    surface_stale_ = true;
  }
}

// Writes the picture about to be shown to the shot's file; the card goes on.
void SdlPlatform::shot_take() {
  int width = 0, height = 0;
  screen_size(width, height);
  if (width <= 0 || height <= 0) return;
  try {
    const std::vector<std::uint8_t> rgba = read_pixels(0, 0, width, height);
    if (rgba.empty()) {
      log_failure("the shot could not be read back", SDL_GetError());
      return;
    }
    png_write(shot_file_, width, height, rgba);
  } catch (const std::bad_alloc&) {
  }
}

std::vector<std::uint8_t> SdlPlatform::read_pixels(int x, int y, int width, int height) {
  int screen_width = 0, screen_height = 0;
  screen_size(screen_width, screen_height);
  // Only a rectangle on the screen, checked before its bytes are allocated.
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > screen_width - width || y > screen_height - height) {
    return {};
  }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  if (compose_) {
    for (const Rect& r : compositor_.compose()) unpushed_.push_back(r);
    std::uint8_t* o = out.data();
    for (int row = y; row < y + height; ++row) {
      const std::uint32_t* p = compositor_.pixels() + static_cast<std::size_t>(row) * compositor_.width() + x;
      for (int i = 0; i < width; ++i, o += 4) {
        o[0] = static_cast<std::uint8_t>(p[i] >> 16);
        o[1] = static_cast<std::uint8_t>(p[i] >> 8);
        o[2] = static_cast<std::uint8_t>(p[i]);
        o[3] = 255;
      }
    }
    return out;
  }
  const SDL_Rect r{x, y, width, height};
  if (SDL_RenderReadPixels(renderer_.get(), &r, SDL_PIXELFORMAT_RGBA32, out.data(), width * 4) != 0) return {};
  return out;
}

bool SdlPlatform::audio_init() {
  if (!system::audio_allowed()) return false;
  if (!audio_) {
    system::audio_starting();
    audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  return audio_;
}

bool SdlPlatform::audio_open(AudioCallback callback, void* user) {
  if (!audio_ || audio_device_ != 0) return false;
  audio_target = {callback, user};
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 4096;
  want.callback = audio_trampoline;
  want.userdata = &audio_target;
  audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (audio_device_ == 0) return false;
  system::audio_device_changed(audio_device_);
  SDL_PauseAudioDevice(audio_device_, 0);
  return true;
}

void SdlPlatform::audio_close() {
  if (audio_device_ == 0) return;
  system::audio_device_changed(0);
  SDL_CloseAudioDevice(audio_device_);
  audio_device_ = 0;
}

void SdlPlatform::sleep_ms(int ms) { SDL_Delay(static_cast<Uint32>(ms)); }

// The handle the seam passes around is SDL's own. SDL ignores a stack size the system refuses
// and starts the thread with the default stack instead.
Thread* SdlPlatform::thread_start(ThreadEntry entry, void* user, std::size_t stack_bytes, const char* name) {
  return sdl_thread_start(entry, user, stack_bytes, name);
}

void SdlPlatform::thread_join(Thread* thread) { sdl_thread_join(thread); }

bool SdlPlatform::threads_available() { return system::threads_available(); }

}  // namespace platform
