// The X side of window.sh, on the display in $DISPLAY (an Xvfb with a black
// root window):
//   window_probe first-frame PROGRAM [ARGS...]
//       starts the program and prints "PID MS" once anything but black shows
//       on the screen, MS after the start; the program runs on.
//   window_probe shot FILE.png
//       saves the screen as a PNG, to see where to click.
//   window_probe changes SECONDS
//       watches the screen for SECONDS and prints, one a line, the
//       milliseconds from its start at which the picture changed (to within
//       the time one look at the screen takes, about a millisecond here).
//   window_probe release-to-clear X1 Y1 X2 Y2 WX WY
//       drags from (X1, Y1) to (X2, Y2) with the mouse, and from the release
//       watches the pixel at (WX, WY), which the swap does not move, until it
//       changes: prints the milliseconds from the release to the clear.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

int Usage() {
  std::fprintf(stderr,
               "Usage: window_probe first-frame PROGRAM [ARGS...]\n"
               "       window_probe shot FILE.png\n"
               "       window_probe changes SECONDS\n"
               "       window_probe release-to-clear X1 Y1 X2 Y2 WX WY\n");
  return 2;
}

bool AnythingShows(Display* display, Window root, int w, int h) {
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return false;
  bool shows = false;
  for (int y = 0; y < h && !shows; y += 2)
    for (int x = 0; x < w && !shows; x += 2) shows = (XGetPixel(image, x, y) & 0xffffff) != 0;
  XDestroyImage(image);
  return shows;
}

int FirstFrame(Display* display, Window root, int w, int h, char** argv) {
  if (AnythingShows(display, root, w, h)) {
    std::fprintf(stderr, "window_probe: the screen is not black before the start\n");
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    dup2(2, 1);  // Our output is the figure alone.
    execvp(argv[0], argv);
    std::fprintf(stderr, "window_probe: cannot start %s\n", argv[0]);
    _exit(127);
  }
  for (;;) {
    if (AnythingShows(display, root, w, h)) break;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "window_probe: %s ended before it showed anything\n", argv[0]);
      return 1;
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
      std::fprintf(stderr, "window_probe: %s showed nothing in 30 s\n", argv[0]);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d %.1f\n", static_cast<int>(pid), ms);
  return 0;
}

// A cheap fingerprint of the screen: every pixel, mixed.
uint64_t Fingerprint(Display* display, Window root, int w, int h) {
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return 0;
  uint64_t hash = 1469598103934665603ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(image->data);
  const size_t size = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h);
  for (size_t i = 0; i < size; i += 4) hash = (hash ^ *reinterpret_cast<const uint32_t*>(bytes + i)) * 1099511628211ull;
  XDestroyImage(image);
  return hash;
}

int Changes(Display* display, Window root, int w, int h, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  uint64_t last = Fingerprint(display, root, w, h);
  for (;;) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > seconds * 1000) return 0;
    const uint64_t now = Fingerprint(display, root, w, h);
    if (now != last) {
      std::printf("%.1f\n", ms);
      std::fflush(stdout);
      last = now;
    }
  }
}

int Shot(Display* display, Window root, int w, int h, const char* file) {
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return 1;
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      unsigned char* out = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
      out[0] = static_cast<unsigned char>((p >> 16) & 0xff);
      out[1] = static_cast<unsigned char>((p >> 8) & 0xff);
      out[2] = static_cast<unsigned char>(p & 0xff);
    }
  XDestroyImage(image);
  FILE* f = std::fopen(file, "wb");
  if (!f) {
    std::fprintf(stderr, "window_probe: cannot write %s\n", file);
    return 1;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    std::fclose(f);
    return 1;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, &rgb[static_cast<size_t>(y) * static_cast<size_t>(w) * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return 0;
}

unsigned long PixelAt(Display* display, Window root, int x, int y) {
  XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return p;
}

// A change of more than a trace of one channel: the clear's pop or sparks,
// or the piece gone, not the smoothing of a still picture.
bool Differs(unsigned long a, unsigned long b) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xff), cb = static_cast<int>((b >> shift) & 0xff);
    if (ca - cb > 24 || cb - ca > 24) return true;
  }
  return false;
}

int ReleaseToClear(Display* display, Window root, char** argv) {
  const int x1 = std::atoi(argv[0]), y1 = std::atoi(argv[1]), x2 = std::atoi(argv[2]), y2 = std::atoi(argv[3]);
  const int wx = std::atoi(argv[4]), wy = std::atoi(argv[5]);
  auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  XTestFakeMotionEvent(display, -1, x1, y1, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XFlush(display);
  pause(60);
  for (int step = 1; step <= 6; ++step) {
    XTestFakeMotionEvent(display, -1, x1 + (x2 - x1) * step / 6, y1 + (y2 - y1) * step / 6, CurrentTime);
    XFlush(display);
    pause(15);
  }
  pause(60);
  const unsigned long before = PixelAt(display, root, wx, wy);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  const auto released = std::chrono::steady_clock::now();
  for (;;) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - released).count();
    if (Differs(PixelAt(display, root, wx, wy), before)) {
      std::printf("%.1f\n", ms);
      return 0;
    }
    if (ms > 10000) {
      std::fprintf(stderr, "window_probe: nothing cleared at (%d, %d) within 10 s of the release\n", wx, wy);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_probe: cannot open the display %s\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  int status = 2;
  if (std::strcmp(argv[1], "first-frame") == 0)
    status = FirstFrame(display, root, attributes.width, attributes.height, argv + 2);
  else if (std::strcmp(argv[1], "shot") == 0 && argc == 3)
    status = Shot(display, root, attributes.width, attributes.height, argv[2]);
  else if (std::strcmp(argv[1], "changes") == 0 && argc == 3)
    status = Changes(display, root, attributes.width, attributes.height, std::atof(argv[2]));
  else if (std::strcmp(argv[1], "release-to-clear") == 0 && argc == 8)
    status = ReleaseToClear(display, root, argv + 2);
  else
    status = Usage();
  XCloseDisplay(display);
  return status;
}
