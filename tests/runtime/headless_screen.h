// A headless platform with an open screen, for tests of the sprite and screen services.
#pragma once

#include "runtime/platform/headless_platform.h"
#include "runtime/screen.h"
#include "runtime/sprite.h"

class HeadlessScreen {
 public:
  explicit HeadlessScreen(int width = 640, int height = 480) {
    side.display_modes = {{width, height, 24, 4, 60}};
    platform::install(&side);
    sprite_init();
    opened = screen_open(width, height, 32, "test", 1) != 0;
  }
  ~HeadlessScreen() {
    screen_close();
    sprite_release();
    screen_window_destroy();
    platform::install(nullptr);
  }
  HeadlessScreen(const HeadlessScreen&) = delete;
  HeadlessScreen& operator=(const HeadlessScreen&) = delete;

  platform::HeadlessPlatform side;
  bool opened = false;
};
