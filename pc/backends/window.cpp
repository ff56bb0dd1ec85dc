#include "pc/backends/window.h"

#include <SDL.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "pc/backends/lost_display.h"
#include "pc/backends/picture.h"
#include "pc/backends/window_keys.h"
#include "pc/keyboard.h"
#include "pc/keycodes.h"
#include "pc/screen.h"

namespace {

constexpr int DefaultWindowWidth = 960;
constexpr int DefaultWindowHeight = 720;

// SDL's explanation of why there is no window, and a missing DISPLAY.
std::string NoWindowReason() {
  std::string reason = SDL_GetError();
  if (getenv("DISPLAY") == nullptr) reason += " (DISPLAY sin definir)";
  return reason;
}

// SDL's video drivers that open no window anyone can see, and Wayland where it has no socket
// (it would only add a message of its own to ours).
bool ShowsNothing(const char* driver) {
  if (strcmp(driver, "wayland") == 0) return getenv("XDG_RUNTIME_DIR") == nullptr;
  return strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0 ||
         strcmp(driver, "evdev") == 0;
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
// the loss jumps back to the start of the back end's call in progress, which then reports it,
// and the back end never calls SDL (or through it Xlib) again.

std::jmp_buf* resumeOnLoss = nullptr;  // the back end's call in progress; null between calls
std::string lostDisplay;               // the display's name, for the report

// With no call of ours under way there is nothing to resume, and Xlib ends the process.
void OnDisplayLost() {
  if (resumeOnLoss != nullptr) std::longjmp(*resumeOnLoss, 1);
}

// An X display's loss is caught; other drivers keep their own ways.
void WatchForLoss() {
  if (strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return;
  const char* display = getenv("DISPLAY");
  lostDisplay = display != nullptr ? display : "";
  CatchLostXDisplay(OnDisplayLost);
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
  explicit WindowBackend(const std::string& title) : title_(title) {}
  ~WindowBackend() override;

  bool Open() override;
  bool Show(const PcFrame& frame) override;
  bool Poll() override;
  bool Close() override;
  const PcBackendFailure& Failure() const override { return failure_; }

 private:
  template <typename Step>
  bool WatchingDisplay(Step step);
  bool OpenWindow();
  void MakeRenderer();
  void CloseWindow();
  void TakeEvents();
  void TakePress(const SDL_KeyboardEvent& event);
  void TakeText(const char* text);
  void ToggleFullscreen();
  void ShowThroughRenderer(const uint8_t* videoMemory, const uint8_t* dac);
  void ShowOnSurface(const uint8_t* videoMemory, const uint8_t* dac);
  bool MakeTexture();
  bool TakePicture(const uint8_t* videoMemory, const uint8_t* dac, const SDL_PixelFormat* format);
  void FitCanvasColumns(int width);
  PictureRect Draw(const Canvas& canvas, const uint8_t* videoMemory) const;
  void Present();

  std::string title_;
  PcBackendFailure failure_;
  bool lost_ = false;  // the display is gone: nothing of SDL is called again
  SDL_Window* window_ = nullptr;
  bool drawsOnSurface_ = false;  // the back end scales into the window's surface: no renderer
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // the screen at its own size, for the renderer to scale
  SDL_PixelFormat* textureFormat_ = nullptr;
  const SDL_Surface* surface_ = nullptr;  // the window's surface last drawn on
  bool presentNeeded_ = false;            // the window was resized or uncovered
  bool pressTookText_ = false;            // the last press was a key of its own: its text is no key
  bool pictureValid_ = false;             // the picture drawn shows shownPixels_ through colours_
  bool dacChanged_ = true;                // the DAC was written since colours_ were taken
  uint32_t colours_[DacEntries] = {};     // the DAC in the canvas' pixel format
  const SDL_PixelFormat* coloursFormat_ = nullptr;
  int columnsWidth_ = 0;                   // the width columnStarts_ spreads the screen over
  ColumnStarts columnStarts_ = {};         // per screen column, the first canvas column showing it
  ColumnSpan changed_[ScreenHeight] = {};  // per screen row, what the last picture changed
  uint8_t shownPixels_[SurfaceSize] = {};
};

// Runs a step of the back end, guarded against the loss of the display: false when the step
// fails or the display went away during it. A jump back here skips only SDL's and Xlib's frames
// and the step's, which hold nothing that needs a destructor.
template <typename Step>
bool WindowBackend::WatchingDisplay(Step step) {
  if (lost_) return false;
  std::jmp_buf resume;
  if (setjmp(resume) != 0) {
    resumeOnLoss = nullptr;
    lost_ = true;
    window_ = nullptr;
    failure_ = {PcBackendFailure::Kind::Lost, "el servidor X de la pantalla " + lostDisplay +
                                                  " se ha cerrado o ha dejado de responder"};
    return false;
  }
  resumeOnLoss = &resume;
  const bool done = step();
  resumeOnLoss = nullptr;
  return done;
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

bool WindowBackend::Close() {
  return WatchingDisplay([this] {
    if (window_ != nullptr) TakeEvents();  // keys typed up to now stay in the keyboard
    CloseWindow();
    return true;
  });
}

bool WindowBackend::Show(const PcFrame& frame) {
  dacChanged_ = dacChanged_ || frame.dacChanged;
  return WatchingDisplay([this, &frame] {
    if (window_ == nullptr) return true;
    TakeEvents();
    if (drawsOnSurface_) {
      ShowOnSurface(frame.videoMemory, frame.dac);
    } else {
      ShowThroughRenderer(frame.videoMemory, frame.dac);
    }
    return true;
  });
}

bool WindowBackend::Poll() {
  return WatchingDisplay([this] {
    if (window_ != nullptr) TakeEvents();
    return true;
  });
}

bool WindowBackend::OpenWindow() {
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             DefaultWindowWidth, DefaultWindowHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ != nullptr) MakeRenderer();
  if (window_ == nullptr || (!drawsOnSurface_ && (renderer_ == nullptr || !MakeTexture()))) {
    failure_ = {PcBackendFailure::Kind::Unavailable, NoWindowReason()};
    return false;
  }
  SDL_SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight * 6 / 5);
  SDL_ShowWindow(window_);  // only now: making the renderer may have remade the window
  SDL_StartTextInput();
  presentNeeded_ = true;
  return true;
}

// The renderer SDL prefers, unless it is an OpenGL rasterising in software: then none, and the
// back end scales the picture itself straight into the window's surface, which costs the least
// there. A surface of other than 32-bit pixels gets SDL's software renderer.
void WindowBackend::MakeRenderer() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");          // the machine's clock paces the frames
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr || !RasterisesOnCpu(renderer_)) return;
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const SDL_Surface* surface = SDL_GetWindowSurface(window_);
  drawsOnSurface_ = surface != nullptr && surface->format->BytesPerPixel == 4;
  if (!drawsOnSurface_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
}

void WindowBackend::CloseWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (textureFormat_ != nullptr) SDL_FreeFormat(textureFormat_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  textureFormat_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  drawsOnSurface_ = false;
  surface_ = nullptr;
  coloursFormat_ = nullptr;
  pictureValid_ = false;
}

void WindowBackend::TakeEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
        TakePress(event.key);
        break;
      case SDL_TEXTINPUT:
        TakeText(event.text.text);
        break;
      case SDL_QUIT:  // the close button: the program ends as after its own quit key
        PcPushKey(KeyEsc);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          presentNeeded_ = true;
        }
        break;
      default:
        break;
    }
  }
}

void WindowBackend::TakePress(const SDL_KeyboardEvent& event) {
  const WindowKey key = WindowKeyForPress(event.keysym.sym, event.keysym.mod);
  pressTookText_ = key.kind != WindowKeyKind::None;
  switch (key.kind) {
    case WindowKeyKind::Character:
      PcPushKey(key.code);
      break;
    case WindowKeyKind::Extended:
      PcPushExtendedKey(key.code);
      break;
    case WindowKeyKind::Break:
      PcPushBreak();
      break;
    case WindowKeyKind::ToggleFullscreen:
      if (event.repeat == 0) ToggleFullscreen();
      break;
    case WindowKeyKind::None:
      break;
  }
}

void WindowBackend::TakeText(const char* text) {
  if (pressTookText_) {
    pressTookText_ = false;
    return;
  }
  const WindowTypedKeys keys = WindowKeysForText(text);
  for (int i = 0; i < keys.count; ++i) PcPushKey(keys.codes[i]);
}

void WindowBackend::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  presentNeeded_ = true;
}

// The renderer scales the screen-sized texture into the window.
void WindowBackend::ShowThroughRenderer(const uint8_t* videoMemory, const uint8_t* dac) {
  if (TakePicture(videoMemory, dac, textureFormat_)) {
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
  if (presentNeeded_) Present();
}

// The back end scales the picture into the window's surface itself, and hands the X server only
// the part that changed; after a resize or an uncovering, all of the window afresh.
void WindowBackend::ShowOnSurface(const uint8_t* videoMemory, const uint8_t* dac) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
  const PictureRect area = PictureArea(surface->w, surface->h);
  if (area.width <= 0 || area.height <= 0) return;
  if (surface != surface_ || presentNeeded_) {
    surface_ = surface;
    presentNeeded_ = true;
    pictureValid_ = false;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  if (!TakePicture(videoMemory, dac, surface->format)) return;
  FitCanvasColumns(area.width);
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  const Canvas canvas{pixels + area.y * surface->pitch + area.x * 4, surface->pitch, area.width,
                      area.height};
  PictureRect drawn = Draw(canvas, videoMemory);
  drawn.x += area.x;
  drawn.y += area.y;
  if (presentNeeded_) {
    SDL_UpdateWindowSurface(window_);
  } else if (drawn.width > 0) {
    const SDL_Rect rect = ToSdl(drawn);
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
  presentNeeded_ = false;
}

bool WindowBackend::MakeTexture() {
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               ScreenWidth, ScreenHeight);
  textureFormat_ = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
  FitCanvasColumns(ScreenWidth);
  return texture_ != nullptr && textureFormat_ != nullptr;
}

// Compares the screen with the picture drawn, row by row, and keeps what changed: the rows in
// shownPixels_ and changed_, the DAC's colours in colours_. True when anything changed.
bool WindowBackend::TakePicture(const uint8_t* videoMemory, const uint8_t* dac,
                                const SDL_PixelFormat* format) {
  const bool newColours = !pictureValid_ || format != coloursFormat_ || dacChanged_;
  if (newColours) {
    dacChanged_ = false;
    coloursFormat_ = format;
    for (int i = 0; i < DacEntries; ++i) {
      const uint8_t* entry = dac + 3 * i;
      colours_[i] = SDL_MapRGB(format, PcDacLevelTo8Bit(entry[0]), PcDacLevelTo8Bit(entry[1]),
                               PcDacLevelTo8Bit(entry[2]));
    }
  }
  bool anyChanged = false;
  for (int y = 0; y < ScreenHeight; ++y) {
    const uint8_t* source = videoMemory + y * ScreenWidth;
    uint8_t* shown = shownPixels_ + y * ScreenWidth;
    changed_[y] = newColours ? WholeRow : ChangedColumns(shown, source);
    if (changed_[y].first == changed_[y].end) continue;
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

// Shows the texture scaled into the picture's area, in output pixels (which on a high-density
// screen outnumber the window's units), with black bars around it.
void WindowBackend::Present() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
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
  SDL_RenderCopy(renderer_, texture_, nullptr, &area);
  SDL_RenderPresent(renderer_);
  presentNeeded_ = false;
}

}  // namespace

std::unique_ptr<PcBackend> PcCreateWindowBackend(const std::string& title, std::string& reason) {
  if (!StartVideo()) {
    reason = NoWindowReason();
    return nullptr;
  }
  WatchForLoss();
  return std::make_unique<WindowBackend>(title);
}
