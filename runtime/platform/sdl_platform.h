// The real side of the platform seam, on SDL2: one full-screen-desktop window, SDL's renderer
// with nearest-neighbour sampling (linear on a scaled screen, see render_scale), sprites packed
// into shared texture pages, and SDL audio. Where SDL's accelerated renderer would only be a
// software rasteriser, the compositor draws instead and its changed rectangles go to the window's
// surface (SNOWCARD_RENDERER=gpu or cpu chooses either).
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/atlas.h"
#include "runtime/platform/compositor.h"
#include "runtime/platform/pacing.h"
#include "runtime/platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace platform {

class SdlPlatform : public Platform {
 public:
  // `picture_bytes`: about how much heap the card's pictures take once the renderer exists (the
  // system may make it ready ahead, see system::renderer_created); 0 when not known.
  explicit SdlPlatform(std::size_t picture_bytes = 0);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  std::vector<DisplayMode> displays() override;
  bool window_create() override;
  void window_destroy() override;
  void window_set_icon(std::span<const std::uint8_t> rgba, int width, int height) override;
  std::string screen_begin(int width, int height, const std::string& title, bool vsync) override;
  void screen_end() override;
  void cursor_show(bool shown) override;
  void screen_size(int& width, int& height) override;
  double render_scale() override;
  double text_dpi() override;
  bool font_find(const std::string& family, FontFace& face) override;
  Events events_dispatch() override;
  bool keys_read(KeyStates state) override;
  DeviceState device_state() override;
  bool device_reset() override;
  bool texture_set(int texture, int width, int height, std::span<const std::uint8_t> rgba) override;
  void texture_release(int texture) override;
  void clear(std::uint8_t red, std::uint8_t green, std::uint8_t blue) override;
  void draw(const Quad& quad) override;
  void present() override;
  std::int64_t presented_at_us() override;
  bool audio_init() override;
  bool audio_open(AudioCallback callback, void* user) override;
  void audio_close() override;
  void sleep_ms(int ms) override;
  Thread* thread_start(ThreadEntry entry, void* user, std::size_t stack_bytes, const char* name) override;
  void thread_join(Thread* thread) override;
  bool threads_available() override;

  // The drawn, not yet presented pixels of a rectangle of the screen as R, G, B, A bytes, top row
  // first; empty when they cannot be read. For tests of what the renderer makes of a quad.
  std::vector<std::uint8_t> read_pixels(int x, int y, int width, int height);
  // True when the compositor draws this screen, not SDL's renderer.
  bool composing() const { return compose_; }

  // The size of the texture page `texture` is drawn from; 0 x 0 while that page is not made (the
  // picture not yet drawn) or the picture is unknown; the compositor keeps each picture whole, as
  // its own page. For tests of the pages' sizes.
  void page_size(int texture, int& width, int& height);

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* w) const;
  };
  struct RendererDeleter {
    void operator()(SDL_Renderer* r) const;
  };
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
  };
  struct Placed {
    int page = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };

  bool video_up();
  bool renderer_make();
  bool compositor_chosen(std::string& why);
  bool surface_take();
  void surface_push();
  void shot_take();
  bool drawing() const { return renderer_ != nullptr || (compose_ && surface_ != nullptr); }
  void drop_textures();
  SDL_Texture* page_make(int page);
  void forget_place(int texture);

  bool video_ = false;
  bool audio_ = false;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  // A page's texture is made at its first draw, at the size of what the page holds by then; a
  // null slot is a page not made yet.
  std::vector<std::unique_ptr<SDL_Texture, TextureDeleter>> pages_;
  // Pictures up to 1024 x 1024 share pages: all of the card's pictures (background, banner,
  // words, tiles) go on one, 810 x 838 once made.
  Atlas atlas_{1024};
  std::map<int, Placed> placed_;
  // The pixels of placed pictures whose page is not made yet, given to the page when it is.
  std::map<int, std::vector<std::uint8_t>> waiting_;
  DeviceState device_ = DeviceState::usable;
  std::uint32_t renderer_flags_ = 0;  // the renderer's flags beside acceleration, kept for a reset
  bool pace_ = false;
  bool presented_ = false;
  bool retrace_synced_ = false;
  double scale_ = 1.0;  // the begun screen's render scale
  PresentSchedule schedule_;
  // When the last present's picture reached the screen: the moment SDL_RenderPresent returned,
  // its drawing done (and the retrace waited for, where the swap waits for it), not the deadline
  // it was paced to: the card's first present took 0.4 s under Xvfb on llvmpipe.
  std::chrono::steady_clock::time_point presented_at_{};
  std::uint32_t audio_device_ = 0;
  std::size_t picture_bytes_ = 0;
  // The compositor's side: its frame, the window's surface it is pushed to (SDL's, valid until
  // the window's size changes), and the rectangles composed and not yet pushed.
  bool compose_ = false;
  Compositor compositor_;
  SDL_Surface* surface_ = nullptr;
  bool surface_stale_ = false;
  bool placed_in_surface_ = false;  // the compositor composes in the surface's own memory
  std::vector<Rect> unpushed_;
  // SNOWCARD_SHOT: the present whose picture goes to a PNG file (-1: none), and the presents so far.
  long long shot_frame_ = -1;
  std::string shot_file_;
  long long presents_ = 0;
  std::chrono::steady_clock::time_point shot_clock_from_{};  // the first present, while a shot is wanted
};

}  // namespace platform
