// The entry point: the real platform side, and the card data a maker wrote into this program's
// slot or else the data area compiled into it.
#include "app/card.h"
#include "app/program_slot.h"
#include "runtime/platform/sdl_platform.h"

extern const CardData card_data;

int main() {
  platform::SdlPlatform side(picture_heap_bytes);
  platform::install(&side);
  return card_run(program_card_data(snowcard_program_slot, card_data));
}
