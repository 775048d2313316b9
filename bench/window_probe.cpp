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
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
               "       window_probe changes SECONDS\n");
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
  else
    status = Usage();
  XCloseDisplay(display);
  return status;
}
