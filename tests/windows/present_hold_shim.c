/* Preloaded into Wine's processes under the Wine test: stops the card (SIGSTOP) when it comes to
 * put its second picture on the screen, so that the screen keeps the first until the test sends
 * SIGCONT. Wine draws a Direct3D program through OpenGL; on Xvfb Mesa's software driver puts each
 * presented picture with one XPutImage or XShmPutImage call from libGLX_mesa. Only those calls
 * count: Wine's own drawing (libX11 calls from winex11) does not.
 * Usage: LD_PRELOAD=present_hold_shim.so PRESENT_HOLD=<n> wine <program>: stops before picture n + 1. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

static int from_mesa(void* caller) {
  Dl_info info;
  return dladdr(caller, &info) && info.dli_fname && strstr(info.dli_fname, "libGLX_mesa");
}

static void before_put(Display* display, void* caller) {
  static long hold = -2, presented = 0;
  if (!from_mesa(caller)) return;
  if (hold == -2) {
    const char* text = getenv("PRESENT_HOLD");
    hold = text ? strtol(text, 0, 10) : -1;
  }
  if (presented++ == hold) {
    /* The pictures before this one are on the screen (libX11 is loaded: the caller uses it). */
    int (*sync)(Display*, Bool) = (int (*)(Display*, Bool))dlsym(RTLD_DEFAULT, "XSync");
    if (sync) sync(display, False);
    raise(SIGSTOP);
  }
}

int XPutImage(Display* display, Drawable d, GC gc, XImage* image, int sx, int sy, int dx, int dy, unsigned w,
              unsigned h) {
  static int (*real)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned) = 0;
  if (!real) {
    real = (int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned))dlsym(RTLD_NEXT,
                                                                                                  "XPutImage");
  }
  before_put(display, __builtin_return_address(0));
  return real(display, d, gc, image, sx, sy, dx, dy, w, h);
}

Bool XShmPutImage(Display* display, Drawable d, GC gc, XImage* image, int sx, int sy, int dx, int dy, unsigned w,
                  unsigned h, Bool send_event) {
  static Bool (*real)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool) = 0;
  if (!real) {
    real = (Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool))dlsym(
        RTLD_NEXT, "XShmPutImage");
  }
  before_put(display, __builtin_return_address(0));
  return real(display, d, gc, image, sx, sy, dx, dy, w, h, send_event);
}
