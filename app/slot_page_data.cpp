// The data area of the page that a card of one's own is written into (by the card maker and by
// tools/web.sh <name> <folder>): empty, since such a page carries its card in its slot alone, and
// so no more than the standard pages do. Opened with its slot empty or unreadable, the page runs
// with nothing to show but the standard words, as a card runs whose every block is missing.
#include "assets/card_data.h"

extern const CardData card_data;
const CardData card_data = {};
