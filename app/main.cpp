// The entry point: the real platform side and the data area compiled into this card.
#include "app/card.h"
#include "runtime/platform/sdl_platform.h"

extern const CardData card_data;

int main() {
  platform::SdlPlatform side(picture_heap_bytes);
  platform::install(&side);
  return card_run(card_data);
}
