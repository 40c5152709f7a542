// Maps USB HID keyboard usage IDs (SDL's scancode numbering) to PC set-1 scan codes, with the
// E0-prefixed keys at code + 0x80 (Escape is 1, the Up arrow 0xC8).
#pragma once

// The set-1 code of HID usage `usage`, or 0 for a key a standard PC keyboard does not have.
int set1_from_hid_usage(int usage);
