// send-keys: plays a person at the keyboard and mouse for the viewer's tests.
// Waits for the top-level window whose name starts with "plugin-viewer" on
// $DISPLAY, gives it the input focus, then performs each action in turn:
//   NAME        a key press and release (an X keysym name: Right, space, r)
//   click:X,Y   the pointer moved to (X, Y) in the window and button 1 clicked
//   click:X,Y,B the same with button B (4 and 5 are the wheel's notches)
//   sleep:MS    a pause
// Each press is held long enough for the viewer to see it in a frame of its own.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr useconds_t kHoldMicroseconds = 150000;  // the viewer polls every 0.1 s at most
constexpr int kWaitTries = 200;                   // of 0.1 s each

Window findViewer(Display* display) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (std::strncmp(name, "plugin-viewer", 13) == 0 &&
                XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
    }
    XFree(children);
    return found;
}

void sendKey(Display* display, Window window, const std::string& name) {
    const KeySym symbol = XStringToKeysym(name.c_str());
    if (symbol == NoSymbol) {
        std::fprintf(stderr, "send-keys: no key named '%s'\n", name.c_str());
        std::exit(2);
    }
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, symbol);
    for (int type : {KeyPress, KeyRelease}) {
        key.type = type;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&key));
        XFlush(display);
        usleep(kHoldMicroseconds);
    }
}

void click(Display* display, Window window, int x, int y, unsigned buttonNumber) {
    XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
    XFlush(display);
    usleep(kHoldMicroseconds);
    XButtonEvent button{};
    button.display = display;
    button.window = window;
    button.root = DefaultRootWindow(display);
    button.same_screen = True;
    button.button = buttonNumber;
    button.x = x;
    button.y = y;
    for (int type : {ButtonPress, ButtonRelease}) {
        button.type = type;
        button.state = type == ButtonRelease ? Button1Mask << (buttonNumber - 1) : 0;
        XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                   reinterpret_cast<XEvent*>(&button));
        XFlush(display);
        usleep(kHoldMicroseconds);
    }
}

// The viewer may be gone before the last key's release: that is no error.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "send-keys: no display\n");
        return 2;
    }
    XSetErrorHandler(ignoreError);
    Window window = 0;
    for (int i = 0; i < kWaitTries && window == 0; ++i) {
        window = findViewer(display);
        if (window == 0) {
            usleep(100000);
        }
    }
    if (window == 0) {
        std::fprintf(stderr, "send-keys: no viewer window appeared\n");
        return 2;
    }
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
    usleep(2 * kHoldMicroseconds);
    for (int i = 1; i < argc; ++i) {
        const std::string action = argv[i];
        int x = 0, y = 0, ms = 0;
        unsigned buttonNumber = Button1;
        if (std::sscanf(action.c_str(), "click:%d,%d,%u", &x, &y, &buttonNumber) >= 2) {
            click(display, window, x, y, buttonNumber);
        } else if (std::sscanf(action.c_str(), "sleep:%d", &ms) == 1) {
            usleep(static_cast<useconds_t>(ms) * 1000);
        } else {
            sendKey(display, window, action);
        }
    }
    XCloseDisplay(display);
    return 0;
}
