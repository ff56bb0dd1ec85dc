#include "pc/backends/window/window_module.h"

#include <SDL.h>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "pc/backends/scaling.h"
#include "pc/backends/text_picture.h"
#include "pc/backends/window/lost_display.h"
#include "pc/backends/window/memory_limit.h"
#include "pc/backends/window/window_icon.h"
#include "pc/backends/window/window_keys.h"
#include "pc/backends/window/x_display_check.h"
#include "pc/backends/window/x_window_size.h"
#include "pc/keycodes.h"
#include "pc/picture_rect.h"
#include "pc/screen.h"

namespace {

// SDL's explanation of why there is no window, and a missing DISPLAY.
std::string NoWindowReason() {
  std::string reason = SDL_GetError();
#ifndef _WIN32
  if (getenv("DISPLAY") == nullptr) reason += " (DISPLAY sin definir)";
#endif
  return reason;
}

// SDL's video drivers that open no window anyone can see, and Wayland where it has no socket
// (it would only add a message of its own to ours).
bool ShowsNothing(const char* driver) {
  if (strcmp(driver, "wayland") == 0) return getenv("XDG_RUNTIME_DIR") == nullptr;
  return strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0 ||
         strcmp(driver, "evdev") == 0;
}

// SDL's video would try X's display first: DISPLAY is set, and no other driver is named.
bool XDisplayWanted() {
  const char* display = getenv("DISPLAY");
  const char* driver = getenv("SDL_VIDEODRIVER");
  return display != nullptr && *display != '\0' &&
         (driver == nullptr || strcmp(driver, "x11") == 0);
}

// Starts SDL's video on the first driver that reaches a display, or on the one the user named
// in SDL_VIDEODRIVER.
bool StartVideo() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C in the terminal is the PC's own
  if (getenv("SDL_VIDEODRIVER") == nullptr) {
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
      const char* driver = SDL_GetVideoDriver(i);
      if (ShowsNothing(driver)) continue;
      if (!drivers.empty()) drivers += ',';
      drivers += driver;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  return SDL_Init(SDL_INIT_VIDEO) == 0;
}

// ----- A lost display -----
//
// When the X server goes away, the SDL call that meets the closed connection does not return:
// the loss (Xlib's I/O error, or a fault in Mesa's GLX on the closed connection) jumps back to
// the start of the call in progress, SDL's start or one of the back end's, which then reports
// it, and SDL (or through it Xlib) is never called again. A request the server refuses (the
// window destroyed by another program, a bad drawable) is noted, and ends the run at the end of
// that call in the same way: the window is not made again, as SDL holds it in a state it cannot
// leave.

sigjmp_buf* resumeOnLoss = nullptr;      // the call in progress; null between calls
volatile sig_atomic_t refusedError = 0;  // the first error code the server answered with
std::string lostDisplay;                 // the display's name, for the report

// With no call of ours under way there is nothing to resume, and Xlib ends the process (SDL is
// only ever called inside one).
void OnDisplayLost() {
  if (resumeOnLoss != nullptr) siglongjmp(*resumeOnLoss, 1);
}

void OnRefusedRequest(int errorCode) {
  if (refusedError == 0) refusedError = errorCode;
}

void WatchForLoss() {
  const char* display = getenv("DISPLAY");
  lostDisplay = display != nullptr ? display : "";
  CatchXDisplayFailures({OnDisplayLost, OnRefusedRequest});
}

std::string ClosedByAnotherProgram() {
  return "ya no existe en el servidor X de la pantalla " + lostDisplay +
         " (la ha cerrado otro programa)";
}

// A connection lost while its server (the same process) still answers was closed by another
// program (xkill).
std::string LossReason() {
  if (XServerAnswers(lostDisplay, WatchedXServerProcess())) return ClosedByAnotherProgram();
  return "el servidor X de la pantalla " + lostDisplay + " se ha cerrado o ha dejado de responder";
}

std::string RefusalReason(int errorCode) {
  constexpr int BadWindow = 3;
  constexpr int BadDrawable = 9;
  if (errorCode == BadWindow || errorCode == BadDrawable) return ClosedByAnotherProgram();
  return "el servidor X de la pantalla " + lostDisplay + " ha rechazado una orden (error " +
         std::to_string(errorCode) + ")";
}

// Runs `step` (SDL's calls) guarded against the display's loss; false, with `reason`, when the
// display was lost or refused a request meanwhile. A jump back here skips only SDL's and Xlib's
// frames and the step's, which hold nothing that needs a destructor.
template <typename Step>
bool GuardedFromLoss(Step step, std::string& reason) {
  sigjmp_buf resume;
  if (sigsetjmp(resume, 1) != 0) {
    resumeOnLoss = nullptr;
    reason = LossReason();
    return false;
  }
  resumeOnLoss = &resume;
  step();
  resumeOnLoss = nullptr;
  if (refusedError == 0) return true;
  reason = RefusalReason(refusedError);
  return false;
}

// Why the window could not be drawn on: under a memory limit, that it does not fit.
std::string NoRendererReason() {
  const std::string limit = MemoryLimitText();
  if (limit.empty()) return NoWindowReason();
  return "no cabe en la memoria que el proceso puede usar (" + limit + ")";
}

// True when the renderer draws with the processor, SDL's own or an OpenGL that rasterises in
// software (as on a virtual X server). Such a renderer scales slowly, so the back end scales.
bool RasterisesOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  if (strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned name);
  constexpr unsigned GlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name =
      getString != nullptr ? reinterpret_cast<const char*>(getString(GlRenderer)) : nullptr;
  return name != nullptr &&
         (strstr(name, "llvmpipe") != nullptr || strstr(name, "softpipe") != nullptr ||
          strstr(name, "Software Rasterizer") != nullptr);
}

SDL_Rect ToSdl(const PictureRect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

class WindowBackend final : public PcBackend {
 public:
  WindowBackend(const PcWindowKeyboard& keyboard, const std::string& title)
      : keyboard_(keyboard), title_(title) {}
  ~WindowBackend() override;

  bool Open() override;
  bool Show(const PcFrame& frame) override;
  bool ShowText(const PcTextFrame& frame) override;
  bool Poll() override;
  const PcBackendFailure& Failure() const override { return failure_; }
  bool Closed() const override { return closed_; }
  bool Retitle(const std::string& title) override;
  void IgnoreKeyRepeats() override { repeatsIgnored_ = true; }
  std::string TakeDroppedFile() override { return std::exchange(dropped_, {}); }

 private:
  enum class Shown { Nothing, Graphics, Text };

  template <typename Step>
  bool WatchingDisplay(Step step);
  bool OpenWindow();
  void SetIcon();
  void MakeRenderer();
  bool MakeTextures();
  void CloseWindow();
  void HandleEvents();
  void HandleClose();
  void HandlePress(const SDL_KeyboardEvent& event);
  void HandleTypedText(const char* text);
  void HandleDrop(SDL_DropEvent& event);
  void ApplyFullscreen();
  void FollowRealSize();
  void ClampToRealSize(int& width, int& height) const;
  void Switch(Shown shown);
  SDL_Surface* SurfaceArea(PictureRect& area);
  void UpdateSurface(const PictureRect& drawn);
  void ShowThroughRenderer(const uint8_t* videoMemory, const uint8_t* dac);
  void ShowOnSurface(const uint8_t* videoMemory, const uint8_t* dac);
  bool NotePictureChanges(const uint8_t* videoMemory, const uint8_t* dac,
                          const SDL_PixelFormat* format);
  void FitCanvasColumns(int width);
  PictureRect Draw(const Canvas& canvas, const uint8_t* videoMemory) const;
  PictureSpan NoteTextScreenChanges(const PcTextFrame& frame, const SDL_PixelFormat* format);
  Canvas TextPicture();
  bool FitScaledTexture(const PictureRect& area);
  bool Upload(SDL_Texture* texture, int width, int height);
  void ShowTextThroughRenderer(const PcTextFrame& frame);
  void ShowTextOnSurface(const PcTextFrame& frame);
  void Present(SDL_Texture* texture);

  PcWindowKeyboard keyboard_;
  std::string title_;
  PcBackendFailure failure_;
  bool lost_ = false;    // the display is gone: nothing of SDL is called again
  bool closed_ = false;  // the close button was pressed
  std::string dropped_;  // the first file dropped and not yet taken
  SDL_Window* window_ = nullptr;
  bool drawsOnSurface_ = false;  // the back end scales into the window's surface: no renderer
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;        // the graphics screen at its own size, for the renderer
  SDL_Texture* textTexture_ = nullptr;    // the text screen at its own size, for the renderer
  SDL_Texture* scaledTexture_ = nullptr;  // the text screen shrunk to the picture's area
  int scaledWidth_ = 0;                   // scaledTexture_'s size
  int scaledHeight_ = 0;
  const SDL_Texture* textUploaded_ = nullptr;  // the texture that holds the text picture drawn
  SDL_PixelFormat* textureFormat_ = nullptr;
  const SDL_Surface* surface_ = nullptr;  // the window's surface last drawn on
  int realWidth_ = 0;                     // the window's size as the X server has it; 0 unknown
  int realHeight_ = 0;
  Shown shown_ = Shown::Nothing;
  bool presentNeeded_ = false;     // resized, uncovered or switched: all of the window afresh
  bool pressTookText_ = false;     // the last press was a key of its own: its text is no key
  bool repeatsIgnored_ = false;    // a held key's repeated presses (and their text) are no keys
  bool fullscreenWanted_ = false;  // as Alt+Enter last left it

  // The graphics screen.
  bool pictureValid_ = false;          // the picture drawn shows shownPixels_ through colours_
  bool dacChanged_ = true;             // the DAC was written since colours_ were taken
  uint32_t colours_[DacEntries] = {};  // the DAC in the canvas' pixel format
  const SDL_PixelFormat* coloursFormat_ = nullptr;
  int columnsWidth_ = 0;                    // the width columnStarts_ spreads the screen over
  ColumnStarts columnStarts_ = {};          // per screen column, the first canvas column showing it
  PictureSpan changed_[ScreenHeight] = {};  // per screen row, what the last picture changed
  uint8_t shownPixels_[SurfaceSize] = {};

  // The text screen.
  TextShown textShown_;                         // the text screen the picture drawn shows
  uint32_t textColours_[TextColourCount] = {};  // TextColours in the canvas' pixel format
  const SDL_PixelFormat* textColoursFormat_ = nullptr;
  uint32_t textPicture_[TextPictureWidth * TextPictureHeight] = {};  // at its own size
};

// Runs a step of the back end, guarded against the loss of the display: false when the step
// fails or the display went away during it.
template <typename Step>
bool WindowBackend::WatchingDisplay(Step step) {
  if (lost_) return false;
  bool done = false;
  std::string reason;
  if (GuardedFromLoss([&done, &step] { done = step(); }, reason)) return done;
  lost_ = true;
  window_ = nullptr;
  failure_ = {PcBackendFailure::Kind::Lost, reason};
  return false;
}

// Unless the display is gone: then the process' end takes the window with it.
WindowBackend::~WindowBackend() {
  (void)WatchingDisplay([this] {
    CloseWindow();
    SDL_Quit();
    return true;
  });
}

bool WindowBackend::Open() {
  return WatchingDisplay([this] { return window_ != nullptr || OpenWindow(); });
}

bool WindowBackend::Show(const PcFrame& frame) {
  dacChanged_ = dacChanged_ || frame.dacChanged;
  return WatchingDisplay([this, &frame] {
    if (window_ == nullptr) return true;
    HandleEvents();
    ApplyFullscreen();
    Switch(Shown::Graphics);
    if (drawsOnSurface_) {
      ShowOnSurface(frame.videoMemory, frame.dac);
    } else {
      ShowThroughRenderer(frame.videoMemory, frame.dac);
    }
    return true;
  });
}

bool WindowBackend::ShowText(const PcTextFrame& frame) {
  return WatchingDisplay([this, &frame] {
    if (window_ == nullptr) return true;
    HandleEvents();
    ApplyFullscreen();
    Switch(Shown::Text);
    if (drawsOnSurface_) {
      ShowTextOnSurface(frame);
    } else {
      ShowTextThroughRenderer(frame);
    }
    return true;
  });
}

bool WindowBackend::Retitle(const std::string& title) {
  title_ = title;
  return WatchingDisplay([this] {
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title_.c_str());
    return true;
  });
}

bool WindowBackend::Poll() {
  return WatchingDisplay([this] {
    if (window_ != nullptr) HandleEvents();
    return true;
  });
}

// The first window is sized for the screen it opens on, made centred on it for a display with no
// window manager, and left for one to place; SDL_WINDOW_HIDDEN until the renderer is made, as
// making it may remake the window.
bool WindowBackend::OpenWindow() {
  SDL_Rect usable{0, 0, 0, 0};
  SDL_GetDisplayUsableBounds(0, &usable);
  const PictureRect place =
      FirstWindowArea({usable.x, usable.y, usable.w, usable.h}, TextPictureWidth);
  window_ = SDL_CreateWindow(title_.c_str(), place.x, place.y, place.width, place.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ != nullptr) {
    WatchXConnectionOf(window_);
    MakeRenderer();
  }
  if (window_ == nullptr || (!drawsOnSurface_ && (renderer_ == nullptr || !MakeTextures()))) {
    failure_ = {PcBackendFailure::Kind::Unavailable, NoRendererReason()};
    return false;
  }
  SDL_SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight * 6 / 5);
  LeavePlacementToWindowManager(window_);
  SetIcon();
  SDL_ShowWindow(window_);
  SDL_StartTextInput();
  FollowRealSize();
  return true;
}

// The largest icon through SDL, then all of them where the window is an X window, so that a
// task bar and a window switcher each take the size they show. A window whose icon cannot be
// made still works: it has none.
void WindowBackend::SetIcon() {
  const WindowIcon& largest = WindowIcons[WindowIconCount - 1];
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(largest.pixels),
                                                         largest.side, largest.side, 32,
                                                         largest.side * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
  SetXWindowIcons(window_, WindowIcons, WindowIconCount);
}

// The renderer SDL prefers, unless it is an OpenGL rasterising in software: then none, and the
// back end scales the picture itself straight into the window's surface, which costs the least
// there. Under a memory limit OpenGL is never tried, the surface at once: Mesa, asked for a
// context under one, may fault inside or print its failures (its software rasteriser alone
// reserves gigabytes on a machine of many cores). A surface of other
// than 32-bit pixels gets SDL's software renderer.
void WindowBackend::MakeRenderer() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");          // the machine's clock paces the frames
  if (MemoryLimitText().empty()) {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr || !RasterisesOnCpu(renderer_)) return;
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const SDL_Surface* surface = SDL_GetWindowSurface(window_);
  drawsOnSurface_ = surface != nullptr && surface->format->BytesPerPixel == 4;
  if (!drawsOnSurface_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
}

// Each screen at its own size, for the renderer to scale.
bool WindowBackend::MakeTextures() {
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               ScreenWidth, ScreenHeight);
  textTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   TextPictureWidth, TextPictureHeight);
  textureFormat_ = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
  FitCanvasColumns(ScreenWidth);
  return texture_ != nullptr && textTexture_ != nullptr && textureFormat_ != nullptr;
}

void WindowBackend::CloseWindow() {
  for (SDL_Texture* texture : {texture_, textTexture_, scaledTexture_}) {
    if (texture != nullptr) SDL_DestroyTexture(texture);
  }
  if (textureFormat_ != nullptr) SDL_FreeFormat(textureFormat_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  textTexture_ = nullptr;
  scaledTexture_ = nullptr;
  textUploaded_ = nullptr;
  textureFormat_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  drawsOnSurface_ = false;
  surface_ = nullptr;
}

void WindowBackend::HandleEvents() {
  SDL_Event event;
  bool sizeChanged = false;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
        HandlePress(event.key);
        break;
      case SDL_TEXTINPUT:
        HandleTypedText(event.text.text);
        break;
      case SDL_QUIT:
        HandleClose();
        break;
      case SDL_DROPFILE:
      case SDL_DROPTEXT:
        HandleDrop(event.drop);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          sizeChanged = true;
        }
        break;
      default:
        break;
    }
  }
  if (sizeChanged) FollowRealSize();
}

// The close button ends the program in one click: in graphics as Esc, the demo's own way out; in
// text mode, where a DOS program waits at its prompt, as Ctrl-Break.
void WindowBackend::HandleClose() {
  closed_ = true;
  if (shown_ == Shown::Graphics) {
    keyboard_.push(CharacterKey(KeyEsc));
  } else {
    keyboard_.push(BreakKey);
  }
}

// A file dropped (of a text/uri-list, SDL's one event per file) is kept till taken, the first of
// them; dropped text is not a file.
void WindowBackend::HandleDrop(SDL_DropEvent& event) {
  if (event.type == SDL_DROPFILE && dropped_.empty() && event.file != nullptr) {
    dropped_ = event.file;
  }
  SDL_free(event.file);
}

void WindowBackend::HandlePress(const SDL_KeyboardEvent& event) {
  if (repeatsIgnored_ && event.repeat != 0) {
    pressTookText_ = true;
    return;
  }
  const PcKeyPress press = WindowKeyForPress(event.keysym.sym, event.keysym.mod);
  pressTookText_ = press.key.kind != PcKeyKind::None || press.toggleFullscreen;
  keyboard_.push(press.key);
  if (press.toggleFullscreen && event.repeat == 0) fullscreenWanted_ = !fullscreenWanted_;
}

void WindowBackend::HandleTypedText(const char* text) {
  if (pressTookText_) {
    pressTookText_ = false;
    return;
  }
  const PcTypedKeys keys = PcKeysForText(text);
  for (int i = 0; i < keys.count; ++i) keyboard_.push(CharacterKey(keys.codes[i]));
}

// Full screen as Alt+Enter last left it, at most once for each picture shown: with no window
// manager to grant it, SDL waits a tenth of a second for every change, so a burst of presses
// made one change each would leave the keys after them unanswered for seconds. Whether the
// window manager grants it or not (or there is none), the size that follows comes with the
// events that FollowRealSize takes.
void WindowBackend::ApplyFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (fullscreen == fullscreenWanted_) return;
  SDL_SetWindowFullscreen(window_, fullscreenWanted_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  FollowRealSize();
}

// The picture is laid out from the window's real size, after every change: SDL's may be wrong,
// when a window manager refused full screen or there is none to grant it. A window out of full
// screen is told its real size back, so that SDL's surface and renderer fit it again.
void WindowBackend::FollowRealSize() {
  presentNeeded_ = true;
  if (!XWindowSize(window_, realWidth_, realHeight_)) {
    realWidth_ = 0;
    realHeight_ = 0;
    return;
  }
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!fullscreen && (width != realWidth_ || height != realHeight_)) {
    SDL_SetWindowSize(window_, realWidth_, realHeight_);
  }
}

// An output of SDL's size, cut to what the window really shows.
void WindowBackend::ClampToRealSize(int& width, int& height) const {
  if (realWidth_ <= 0 || realHeight_ <= 0) return;
  width = std::min(width, realWidth_);
  height = std::min(height, realHeight_);
}

// A switch between graphics and text draws all of the other picture afresh.
void WindowBackend::Switch(Shown shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  presentNeeded_ = true;
  pictureValid_ = false;
  textShown_.Forget();
}

// The window's surface and the picture's area in it, from the window's real size; when all of
// it is to be drawn afresh (a new surface after a resize, an uncovering, a switch), it is first
// made black. Null when there is nothing to draw on.
SDL_Surface* WindowBackend::SurfaceArea(PictureRect& area) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return nullptr;
  int width = surface->w;
  int height = surface->h;
  ClampToRealSize(width, height);
  area = PictureArea(width, height);
  if (area.Empty()) return nullptr;
  if (surface != surface_ || presentNeeded_) {
    surface_ = surface;
    presentNeeded_ = true;
    pictureValid_ = false;
    textShown_.Forget();
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  return surface;
}

// Hands the X server only the part drawn, or all of the window when it was drawn afresh.
void WindowBackend::UpdateSurface(const PictureRect& drawn) {
  if (presentNeeded_) {
    SDL_UpdateWindowSurface(window_);
  } else if (!drawn.Empty()) {
    const SDL_Rect rect = ToSdl(drawn);
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
  presentNeeded_ = false;
}

Canvas AreaCanvas(SDL_Surface* surface, const PictureRect& area) {
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  return {pixels + area.y * surface->pitch + area.x * 4, surface->pitch, area.width, area.height};
}

// The renderer scales the screen-sized texture into the window.
void WindowBackend::ShowThroughRenderer(const uint8_t* videoMemory, const uint8_t* dac) {
  if (NotePictureChanges(videoMemory, dac, textureFormat_)) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
      pictureValid_ = false;
      return;
    }
    std::fill(std::begin(changed_), std::end(changed_), WholeRow);  // locked pixels are undefined
    Draw({static_cast<uint8_t*>(pixels), pitch, ScreenWidth, ScreenHeight}, videoMemory);
    SDL_UnlockTexture(texture_);
    presentNeeded_ = true;
  }
  if (presentNeeded_) Present(texture_);
}

// The back end scales the picture into the window's surface itself, and hands the X server only
// the part that changed.
void WindowBackend::ShowOnSurface(const uint8_t* videoMemory, const uint8_t* dac) {
  PictureRect area{};
  SDL_Surface* surface = SurfaceArea(area);
  if (surface == nullptr || !NotePictureChanges(videoMemory, dac, surface->format)) return;
  FitCanvasColumns(area.width);
  PictureRect drawn = Draw(AreaCanvas(surface, area), videoMemory);
  drawn.x += area.x;
  drawn.y += area.y;
  UpdateSurface(drawn);
}

// Compares the screen with the picture drawn, row by row, and keeps what changed: the rows in
// shownPixels_ and changed_, the DAC's colours in colours_. True when anything changed.
bool WindowBackend::NotePictureChanges(const uint8_t* videoMemory, const uint8_t* dac,
                                       const SDL_PixelFormat* format) {
  const bool newColours = !pictureValid_ || format != coloursFormat_ || dacChanged_;
  if (newColours) {
    dacChanged_ = false;
    coloursFormat_ = format;
    for (int i = 0; i < DacEntries; ++i) {
      const PcRgb colour = PcDacRgb(dac, i);
      colours_[i] = SDL_MapRGB(format, colour.red, colour.green, colour.blue);
    }
  }
  bool anyChanged = false;
  for (int y = 0; y < ScreenHeight; ++y) {
    const uint8_t* source = videoMemory + y * ScreenWidth;
    uint8_t* shown = shownPixels_ + y * ScreenWidth;
    changed_[y] = newColours ? WholeRow : ChangedColumns(shown, source);
    if (changed_[y].Empty()) continue;
    memcpy(shown, source, ScreenWidth);
    anyChanged = true;
  }
  pictureValid_ = true;
  return anyChanged;
}

void WindowBackend::FitCanvasColumns(int width) {
  if (width == columnsWidth_) return;
  columnsWidth_ = width;
  FitColumns(width, columnStarts_);
}

PictureRect WindowBackend::Draw(const Canvas& canvas, const uint8_t* videoMemory) const {
  return DrawRows(canvas, {videoMemory, changed_, columnStarts_, colours_});
}

// The rows of the text screen that differ from the picture drawn (all of them when the colours
// are for another pixel format), the screen kept as the one drawn.
PictureSpan WindowBackend::NoteTextScreenChanges(const PcTextFrame& frame,
                                                 const SDL_PixelFormat* format) {
  if (format != textColoursFormat_) {
    textColoursFormat_ = format;
    textShown_.Forget();
    for (int i = 0; i < TextColourCount; ++i) {
      textColours_[i] =
          SDL_MapRGB(format, TextColours[i].red, TextColours[i].green, TextColours[i].blue);
    }
  }
  return textShown_.Show(frame);
}

Canvas WindowBackend::TextPicture() {
  return {reinterpret_cast<uint8_t*>(textPicture_), TextPictureWidth * 4, TextPictureWidth,
          TextPictureHeight};
}

// A texture of the picture's area, made anew when that changed size; true when it was.
bool WindowBackend::FitScaledTexture(const PictureRect& area) {
  if (scaledTexture_ != nullptr && area.width == scaledWidth_ && area.height == scaledHeight_) {
    return false;
  }
  if (scaledTexture_ != nullptr) SDL_DestroyTexture(scaledTexture_);
  scaledTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     area.width, area.height);
  scaledWidth_ = area.width;
  scaledHeight_ = area.height;
  return scaledTexture_ != nullptr;
}

// The text picture scaled into the whole of a texture `width` x `height` (whose locked pixels
// are undefined); false when it cannot be locked.
bool WindowBackend::Upload(SDL_Texture* texture, int width, int height) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  ScalePicture(TextPicture(), {static_cast<uint8_t*>(pixels), pitch, width, height}, {0, height});
  SDL_UnlockTexture(texture);
  return true;
}

// The rows of the text screen that changed are drawn at its own size, and the picture handed to
// the renderer: at that size for the renderer to enlarge, or shrunk here to the picture's area,
// as the renderer's own shrinking would drop columns.
void WindowBackend::ShowTextThroughRenderer(const PcTextFrame& frame) {
  const PictureSpan rows = NoteTextScreenChanges(frame, textureFormat_);
  if (!rows.Empty()) {
    DrawTextRows(TextPicture(), frame, textColours_, rows.first, rows.end);
    textUploaded_ = nullptr;
  }
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  ClampToRealSize(width, height);
  const PictureRect area = PictureArea(width, height);
  if (area.Empty()) return;
  const bool shrunk = area.width < TextPictureWidth || area.height < TextPictureHeight;
  if (shrunk && FitScaledTexture(area)) textUploaded_ = nullptr;
  SDL_Texture* texture = shrunk ? scaledTexture_ : textTexture_;
  if (texture == nullptr) return;
  if (texture != textUploaded_) {
    if (!Upload(texture, shrunk ? area.width : TextPictureWidth,
                shrunk ? area.height : TextPictureHeight)) {
      return;
    }
    textUploaded_ = texture;
    presentNeeded_ = true;
  }
  if (presentNeeded_) Present(texture);
}

// The back end draws the rows that changed at the text screen's own size, scales them to the
// window's, and hands the X server only those.
void WindowBackend::ShowTextOnSurface(const PcTextFrame& frame) {
  PictureRect area{};
  SDL_Surface* surface = SurfaceArea(area);
  if (surface == nullptr) return;
  const PictureSpan rows = NoteTextScreenChanges(frame, surface->format);
  if (rows.Empty()) return;
  DrawTextRows(TextPicture(), frame, textColours_, rows.first, rows.end);
  const PictureSpan lines = ScaleSide{TextPictureHeight, area.height}.Outputs(
      {rows.first * TextCellHeight, rows.end * TextCellHeight});
  ScalePicture(TextPicture(), AreaCanvas(surface, area), lines);
  UpdateSurface({area.x, area.y + lines.first, area.width, lines.end - lines.first});
}

// Shows a texture scaled into the picture's area, in output pixels (which on a high-density
// screen outnumber the window's units), with black bars around it.
void WindowBackend::Present(SDL_Texture* texture) {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  ClampToRealSize(width, height);
  const SDL_Rect area = ToSdl(PictureArea(width, height));
  if (area.w <= 0 || area.h <= 0) return;
  const SDL_Rect bars[4] = {
      {0, 0, width, area.y},
      {0, area.y + area.h, width, height - area.y - area.h},
      {0, area.y, area.x, area.h},
      {area.x + area.w, area.y, width - area.x - area.w, area.h},
  };
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderFillRects(renderer_, bars, 4);
  SDL_RenderCopy(renderer_, texture, nullptr, &area);
  SDL_RenderPresent(renderer_);
  presentNeeded_ = false;
}

}  // namespace

// The module's one exported name: everything else in it, the libraries linked in included,
// stays inside.
extern "C" PC_WINDOW_MODULE_EXPORT PcBackend* PcWindowModuleCreate(const PcWindowKeyboard& keyboard,
                                                                   const std::string& title,
                                                                   std::string& reason) {
  WatchForLoss();
  if (XDisplayWanted()) {
    reason = XDisplayRefusal(lostDisplay);
    if (!reason.empty()) return nullptr;
  }
  bool started = false;
  if (!GuardedFromLoss([&started] { started = StartVideo(); }, reason)) return nullptr;
  if (!started) {
    // No driver worked; where X's was the one to try, that its server is not there says more
    // than SDL's list of the drivers tried.
    reason = XDisplayWanted() && XServerAbsent(lostDisplay)
                 ? "no hay ning\u00fan servidor X en la pantalla " + lostDisplay
                 : NoWindowReason();
    return nullptr;
  }
  auto* backend = new (std::nothrow) WindowBackend(keyboard, title);  // its pictures are large
  if (backend == nullptr) reason = NoRendererReason();
  return backend;
}
