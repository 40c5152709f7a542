/* Prints "visible" when the X server's current cursor has a pixel that is not fully transparent,
 * "hidden" otherwise; exits 2 without a display or the XFixes extension. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  int event_base = 0, error_base = 0;
  if (display == NULL || !XFixesQueryExtension(display, &event_base, &error_base)) return 2;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == NULL) return 2;
  int visible = 0;
  for (int i = 0; i < image->width * image->height; ++i) {
    if ((image->pixels[i] >> 24) & 0xFF) visible = 1;
  }
  printf("%s %dx%d\n", visible ? "visible" : "hidden", image->width, image->height);
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
