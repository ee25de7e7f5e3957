// How long a program takes from exec to a window of its own painted and
// holding the keyboard, on the X server in DISPLAY with no window manager:
// what a user waits for, loading, the X connection and the first paint
// included. Prints the microseconds and ends the program.
//   first_paint PROGRAM [ARGUMENTS...]
// The server's root must be black (Xvfb -br): a window counts as painted once
// the pixel at its middle is not. Qt leaves its windows without a background
// of the server's, so only its own paint shows there.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A window unmapped between two calls is no error of the tool's.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

bool paintedAndFocused(Display *display)
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, focus, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage *image = XGetImage(display, focus, attributes.width / 2, attributes.height / 2, 1, 1,
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel != 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_paint PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    // A server busy with the last program's goodbye may refuse a moment.
    Display *display = XOpenDisplay(nullptr);
    for (int tries = 0; !display && tries < 50; ++tries) {
        usleep(100'000);
        display = XOpenDisplay(nullptr);
    }
    if (!display) {
        std::fprintf(stderr, "first_paint: no X server in DISPLAY\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    const auto elapsed = [start] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    constexpr long long kGiveUpUs = 60'000'000;
    int status = 0;
    while (!paintedAndFocused(display)) {
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "first_paint: %s ended before its window was up\n", argv[1]);
            return 1;
        }
        if (elapsed() > kGiveUpUs) {
            std::fprintf(stderr, "first_paint: no window painted and focused after 60 s\n");
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 1;
        }
        usleep(500);
    }
    std::printf("%lld\n", static_cast<long long>(elapsed()));
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    return 0;
}
