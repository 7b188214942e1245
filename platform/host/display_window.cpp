// display_window.cpp -- the SDL2 window: the screen scaled with its aspect, keys and mouse from the
// host.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/dos/cp437.h"
#include "platform/host/host_input.h"
#include "platform/host/host_io.h"
#include "platform/host/key_words.h"
#include "platform/host/system.h"
#include "platform/host/window_fit.h"
#include "platform/machine/video.h"

namespace {

struct WindowState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // the screen at its own size, scaled nearest
    int textureWidth = 0, textureHeight = 0;
    SDL_Texture* scaled = nullptr;  // the screen times whole factors, scaled linear
    int scaledWidth = 0, scaledHeight = 0;
    ScreenImage image;   // reused picture of the screen
    bool shown = false;  // the hidden window has been shown
    bool fullscreen = false;
    bool focused = true;
    bool grabbed = false;                   // pointer captured for the mouse driver (after a click)
    bool userSized = false;                 // the user has resized the window: modes keep its size
    int fittedWidth = 0, fittedHeight = 0;  // the size the window was last given
    uint8_t buttons = 0;                    // host buttons held: bit 0 left, bit 1 right
    int shotNumber = 0;                     // last number tried for Ctrl+F5 pictures
} Win;

// Keys without a character, by SDL's key codes.
struct SpecialKey {
    SDL_Keycode sym;
    KeyWords words;
};

constexpr SpecialKey SpecialKeys[] = {
    {SDLK_UP, Keys::Up},
    {SDLK_DOWN, Keys::Down},
    {SDLK_LEFT, Keys::Left},
    {SDLK_RIGHT, Keys::Right},
    {SDLK_HOME, Keys::Home},
    {SDLK_END, Keys::End},
    {SDLK_PAGEUP, Keys::PageUp},
    {SDLK_PAGEDOWN, Keys::PageDown},
    {SDLK_INSERT, Keys::Insert},
    {SDLK_DELETE, Keys::Delete},
    {SDLK_RETURN, Keys::Enter},
    {SDLK_KP_ENTER, Keys::Enter},
    {SDLK_ESCAPE, Keys::Escape},
    {SDLK_TAB, Keys::Tab},
    {SDLK_BACKSPACE, Keys::Backspace},
    {SDLK_F1, Keys::F1},
    {SDLK_F2, Keys::F2},
    {SDLK_F3, Keys::F3},
    {SDLK_F4, Keys::F4},
    {SDLK_F5, Keys::F5},
    {SDLK_F6, Keys::F6},
    {SDLK_F7, Keys::F7},
    {SDLK_F8, Keys::F8},
    {SDLK_F9, Keys::F9},
    {SDLK_F10, Keys::F10},
    {SDLK_F11, Keys::F11},
    {SDLK_F12, Keys::F12},
};

// The keypad's cursor block, when Num Lock is off: the plain words only.
constexpr SpecialKey KeypadKeys[] = {
    {SDLK_KP_8, {Keys::Up.plain, 0, 0, 0}},     {SDLK_KP_2, {Keys::Down.plain, 0, 0, 0}},
    {SDLK_KP_4, {Keys::Left.plain, 0, 0, 0}},   {SDLK_KP_6, {Keys::Right.plain, 0, 0, 0}},
    {SDLK_KP_7, {Keys::Home.plain, 0, 0, 0}},   {SDLK_KP_1, {Keys::End.plain, 0, 0, 0}},
    {SDLK_KP_9, {Keys::PageUp.plain, 0, 0, 0}}, {SDLK_KP_3, {Keys::PageDown.plain, 0, 0, 0}},
    {SDLK_KP_0, {Keys::Insert.plain, 0, 0, 0}}, {SDLK_KP_PERIOD, {Keys::Delete.plain, 0, 0, 0}},
};

std::string ProgramName() {
    std::string path = Cp437ToUtf8(ParamStr(0));
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? "KUBOLUX4" : name;
}

// SDL hands a title to X11 through the C library's character type: in the "C"
// locale WM_NAME gets mangled bytes and _NET_WM_NAME is not set at all. The
// title goes out under a UTF-8 LC_CTYPE, the program's own locale restored after.
void SetTitleUtf8(const std::string& title) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current ? current : "C";
    const bool switched = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    SDL_SetWindowTitle(Win.window, title.c_str());
    if (switched) std::setlocale(LC_CTYPE, saved.c_str());
}

// The window's title; while the pointer is captured it says how to free it.
void UpdateTitle() {
    std::string title = ProgramName();
    if (Win.grabbed) title += " \u2013 Maus gefangen: Strg+F10 gibt sie frei";
    SetTitleUtf8(title);
}

// The pointer is captured for the mouse driver, or let go.
void SetGrab(bool grab) {
    if (grab == Win.grabbed) return;
    Win.grabbed = grab;
    SDL_SetRelativeMouseMode(grab ? SDL_TRUE : SDL_FALSE);
    if (!grab) {
        Win.buttons = 0;
        HostMouseButtons(0);
    }
    UpdateTitle();
}

// Ctrl+F5: a picture under a name that does not exist yet (created exclusively).
void SaveScreenshot() {
    ScreenImage image;
    CaptureScreen(image);
    for (int attempt = 0; attempt < 10000; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "%s-%04d.png", ProgramName().c_str(), ++Win.shotNumber);
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        close(fd);
        if (WritePng(name, image)) {
            std::fprintf(stderr, "Bildschirmfoto: %s\n", name);
        } else {
            unlink(name);
            break;
        }
        return;
    }
    std::fprintf(stderr, "Bildschirmfoto kann nicht geschrieben werden\n");
}

uint16_t LookUp(const SpecialKey* table, size_t count, SDL_Keycode sym, Uint16 mod) {
    for (size_t i = 0; i < count; ++i) {
        const SpecialKey& k = table[i];
        if (k.sym != sym) continue;
        return k.words.With(mod & KMOD_SHIFT, mod & KMOD_CTRL, mod & KMOD_ALT);
    }
    return 0;
}

void KeyDown(const SDL_KeyboardEvent& key) {
    SDL_Keycode sym = key.keysym.sym;
    Uint16 mod = key.keysym.mod;
    bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_LALT;
    if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
        if (key.repeat) return;
        Win.fullscreen = !Win.fullscreen;
        SDL_SetWindowFullscreen(Win.window, Win.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    if (ctrl && sym == SDLK_F5) {
        if (!key.repeat) SaveScreenshot();
        return;
    }
    if (ctrl && sym == SDLK_F10) {
        SetGrab(false);
        return;
    }
    // Ctrl+C too in grafconf, as in its terminal (the viewer's picker takes it as drive C:)
    if (ctrl && (sym == SDLK_PAUSE || sym == SDLK_CANCEL ||
                 (sym == SDLK_c && !alt && RunningProgramKind() == ProgramKind::Text))) {
        RequestBreak();
        return;
    }
    uint16_t word = LookUp(SpecialKeys, std::size(SpecialKeys), sym, mod);
    if (word == 0 && !(mod & KMOD_NUM)) word = LookUp(KeypadKeys, std::size(KeypadKeys), sym, mod);
    if (word == 0 && sym >= SDLK_a && sym <= SDLK_z && (ctrl || alt)) {
        uint8_t letter = static_cast<uint8_t>(sym - SDLK_a);
        uint16_t scan = CharacterKeyWord(static_cast<uint8_t>('a' + letter)) & 0xFF00;
        word = alt ? scan : static_cast<uint16_t>(scan | (letter + 1));  // Alt: no character
    }
    if (word != 0) HostKey(word);
}

// Characters come as text in the host's layout; each becomes its code page 437 key.
void TextInput(const char* utf8) {
    if (SDL_GetModState() & KMOD_LALT) return;  // Alt+key is a key event
    HostText(utf8);
}

void MouseButton(uint8_t sdlButton, bool down) {
    uint8_t bit = sdlButton == SDL_BUTTON_LEFT ? 1 : sdlButton == SDL_BUTTON_RIGHT ? 2 : 0;
    if (bit == 0) return;
    if (!Win.grabbed) {
        // the first click in the window captures the pointer and is not passed on
        if (down && MouseDriverActive() && Win.focused) SetGrab(true);
        return;
    }
    Win.buttons = down ? (Win.buttons | bit) : (Win.buttons & ~bit);
    HostMouseButtons(Win.buttons);
}

// The pointer is hidden over the window unless a program uses the mouse and
// it is free, so the user sees where to click to capture it.
void UpdatePointer() {
    if ((!MouseDriverActive() || !Win.focused) && Win.grabbed) SetGrab(false);
    bool visible = MouseDriverActive() && !Win.grabbed;
    if ((SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE) != visible)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void WindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Win.focused = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Win.focused = false;
            break;
        case SDL_WINDOWEVENT_RESIZED:
            if (!Win.fullscreen &&
                (event.data1 != Win.fittedWidth || event.data2 != Win.fittedHeight))
                Win.userSized = true;
            ScreenChanged = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            ScreenChanged = true;
            break;
        default:
            break;
    }
}

void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            RequestBreak();
            break;
        case SDL_WINDOWEVENT:
            WindowEvent(e.window);
            break;
        case SDL_KEYDOWN:
            KeyDown(e.key);
            break;
        case SDL_TEXTINPUT:
            TextInput(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (Win.grabbed) HostMouseMotion(e.motion.xrel, e.motion.yrel);
            break;
        case SDL_MOUSEBUTTONDOWN:
            MouseButton(e.button.button, true);
            break;
        case SDL_MOUSEBUTTONUP:
            MouseButton(e.button.button, false);
            break;
        case SDL_MOUSEWHEEL:  // SDL counts scrolling up (away from the user) positive
            HostMouseWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y);
            break;
        default:
            break;
    }
}

void PumpWindow() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    UpdatePointer();
}

// Sleeps until an event arrives or `ms` have passed, then takes the events.
void WaitWindow(uint32_t ms) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(ms))) HandleEvent(e);
    PumpWindow();
}

// Size of the screen on the monitor: the mode's pixels stretched to their aspect
// (the shown width is width × pixelAspect), never narrower or lower than the mode.
void ShownSize(const ScreenImage& image, int& width, int& height) {
    width = image.width;
    height = image.height;
    if (image.pixelAspect >= 1.0)
        width = static_cast<int>(std::lround(image.width * image.pixelAspect));
    else
        height = static_cast<int>(std::lround(image.height / image.pixelAspect));
}

// A new mode: the window takes the mode's size times the largest whole factor
// that fits the desktop (FitWindow), unless the user has sized the window or it
// is full screen.
void FitWindowToMode(const ScreenImage& image) {
    if (Win.fullscreen || Win.userSized) return;
    int width = 0, height = 0;
    ShownSize(image, width, height);
    const int display = std::max(0, SDL_GetWindowDisplayIndex(Win.window));
    SDL_Rect usable{0, 0, 1280, 720}, whole{0, 0, 1280, 720};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = SDL_Rect{0, 0, 1280, 720};
    if (SDL_GetDisplayBounds(display, &whole) != 0) whole = usable;
    int top = 0, left = 0, bottom = 0, right = 0;  // unknown before the window is shown: 0
    if (SDL_GetWindowBordersSize(Win.window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    const WindowFit fit = FitWindow(
        width, height, {usable.w, usable.h, whole.w, whole.h, left + right, top + bottom});
    if (fit.width < 1 || fit.height < 1) return;
    Win.fittedWidth = fit.width;
    Win.fittedHeight = fit.height;
    SDL_SetWindowSize(Win.window, fit.width, fit.height);
    SDL_SetWindowPosition(Win.window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

// The screen texture at the mode's size; false when it cannot be made.
bool PrepareTexture(const ScreenImage& image) {
    if (Win.texture != nullptr && Win.textureWidth == image.width &&
        Win.textureHeight == image.height)
        return true;
    if (Win.texture) SDL_DestroyTexture(Win.texture);
    Win.texture = SDL_CreateTexture(Win.renderer, SDL_PIXELFORMAT_RGB24,
                                    SDL_TEXTUREACCESS_STREAMING, image.width, image.height);
    Win.textureWidth = image.width;
    Win.textureHeight = image.height;
    if (Win.texture == nullptr) return false;
    FitWindowToMode(image);
    return true;
}

// "Sharp" scaling: whole factors by nearest neighbour into `scaled`, the rest
// linear. Returns the texture to copy to the window (the screen itself when
// whole factors fill the window exactly, or when no factor above 1 fits).
SDL_Texture* SharpSource(const SDL_Rect& dest) {
    int fx = std::max(1, dest.w / Win.textureWidth), fy = std::max(1, dest.h / Win.textureHeight);
    int w = Win.textureWidth * fx, h = Win.textureHeight * fy;
    bool exact = w == dest.w && h == dest.h;
    if (exact || (fx == 1 && fy == 1) || !SDL_RenderTargetSupported(Win.renderer)) {
        SDL_SetTextureScaleMode(Win.texture, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        return Win.texture;
    }
    if (Win.scaled == nullptr || Win.scaledWidth != w || Win.scaledHeight != h) {
        if (Win.scaled) SDL_DestroyTexture(Win.scaled);
        Win.scaled =
            SDL_CreateTexture(Win.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
        Win.scaledWidth = w;
        Win.scaledHeight = h;
        if (Win.scaled == nullptr) return Win.texture;
        SDL_SetTextureScaleMode(Win.scaled, SDL_ScaleModeLinear);
    }
    SDL_SetTextureScaleMode(Win.texture, SDL_ScaleModeNearest);
    if (SDL_SetRenderTarget(Win.renderer, Win.scaled) != 0) return Win.texture;
    SDL_RenderCopy(Win.renderer, Win.texture, nullptr, nullptr);
    SDL_SetRenderTarget(Win.renderer, nullptr);
    return Win.scaled;
}

void PresentWindow() {
    CaptureScreen(Win.image);
    const ScreenImage& image = Win.image;
    if (image.width <= 0 || image.height <= 0) return;
    if (!PrepareTexture(image)) return;
    SDL_UpdateTexture(Win.texture, nullptr, image.rgb.data(), image.width * 3);
    if (!Win.shown) {
        Win.shown = true;
        SDL_ShowWindow(Win.window);
    }
    // the largest rectangle of the mode's shape that fits the window, centred
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(Win.renderer, &outW, &outH);
    double aspect = image.width * image.pixelAspect / image.height;
    SDL_Rect dest{0, 0, outW, outH};
    if (outW > outH * aspect)
        dest.w = static_cast<int>(std::lround(outH * aspect));
    else
        dest.h = static_cast<int>(std::lround(outW / aspect));
    dest.x = (outW - dest.w) / 2;
    dest.y = (outH - dest.h) / 2;
    SDL_Texture* source = SharpSource(dest);
    SDL_SetRenderDrawColor(Win.renderer, 0, 0, 0, 255);
    SDL_RenderClear(Win.renderer);
    SDL_RenderCopy(Win.renderer, source, nullptr, &dest);
    SDL_RenderPresent(Win.renderer);
}

bool StartWindow(std::string& error) {
    const char* noDisplay =
        "Keine Anzeige verfügbar (KUBOLUX_VIDEO=headless für den Betrieb ohne Fenster)";
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C and kill end the process as usual
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string(noDisplay) + ": " + SDL_GetError();
        return false;
    }
    // without a display SDL falls back to a driver that shows nothing; only an explicit choice
    // counts
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (asked == nullptr || *asked == '\0') &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        error = std::string(noDisplay) + ": kein Bildschirm erreichbar (DISPLAY, WAYLAND_DISPLAY)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // hidden until the first picture, which gives it the mode's size
    Win.window =
        SDL_CreateWindow(ProgramName().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                         480, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (Win.window == nullptr) {
        error = std::string(noDisplay) + ": " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    Win.renderer =
        SDL_CreateRenderer(Win.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (Win.renderer == nullptr)
        Win.renderer = SDL_CreateRenderer(Win.window, -1, SDL_RENDERER_SOFTWARE);
    if (Win.renderer == nullptr) {
        error = std::string(noDisplay) + ": " + SDL_GetError();
        SDL_DestroyWindow(Win.window);
        Win.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_StartTextInput();
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void StopWindow() {
    if (Win.window == nullptr) return;
    if (Win.grabbed) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (Win.scaled) SDL_DestroyTexture(Win.scaled);
    if (Win.texture) SDL_DestroyTexture(Win.texture);
    SDL_DestroyRenderer(Win.renderer);
    SDL_DestroyWindow(Win.window);
    Win = WindowState{};
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace

const DisplayBackend WindowDisplay = {
    .name = "window",
    .interactive = true,
    .start = StartWindow,
    .stop = StopWindow,
    .present = PresentWindow,
    .pump = PumpWindow,
    .wait = WaitWindow,
    .onDemand = true,
};
