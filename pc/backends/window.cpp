#include "pc/backends/window.h"
#include "pc/vga.h"

#include <SDL.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "pc/backends/window_keys.h"
#include "pc/files.h"
#include "pc/keyboard.h"
#include "pc/vga.h"

namespace {

constexpr int DefaultWindowWidth = 960;
constexpr int DefaultWindowHeight = 720;

// Ends the program saying why there is no window: SDL's explanation, and a missing DISPLAY.
[[noreturn]] void NoWindow() {
  std::string reason = SDL_GetError();
  if (getenv("DISPLAY") == nullptr) reason += " (DISPLAY sin definir)";
  PcWindowUnavailable(reason.c_str());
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

// "polivista — modelo.asc": the program and the file it shows. The dash is a hyphen where the
// locale is not UTF-8, as SDL passes the title to X in the locale's encoding.
std::string WindowTitle() {
  std::string title = program_invocation_short_name;
  if (PcParamCount() < 1) return title;
  const bool utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  return title + (utf8 ? " \u2014 " : " - ") + PcParamStr(1);
}

// The largest 4:3 area of the output, centred: the 320x200 picture with pixels 1.2 times taller
// than wide, the rest black.
SDL_Rect PictureArea(int outputWidth, int outputHeight) {
  if (outputWidth * 3 > outputHeight * 4) {
    const int width = (outputHeight * 4 + 1) / 3;
    return {(outputWidth - width) / 2, 0, width, outputHeight};
  }
  const int height = (outputWidth * 3 + 2) / 4;
  return {0, (outputHeight - height) / 2, outputWidth, height};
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

// The screen pixel shown at position `i` of `size` positions across `screenSize`: the one under
// the position's centre.
int NearestSource(int i, int size, int screenSize) {
  return (2 * i + 1) * screenSize / (2 * size);
}

// Pixels of 32 bits to draw the picture in: a locked texture or the window's own surface.
struct Canvas {
  uint8_t* pixels;  // the picture's top left pixel
  int pitch;
  int width;
  int height;
};

// The screen columns of a row from `first` up to `end`; none when they are equal.
struct ColumnSpan {
  int first;
  int end;
};

constexpr ColumnSpan WholeRow{0, PcScreenWidth};

// The columns from the first to the last where a row of the screen differs from the one shown.
ColumnSpan ChangedColumns(const uint8_t* shown, const uint8_t* source) {
  if (memcmp(shown, source, PcScreenWidth) == 0) return {0, 0};
  ColumnSpan span = WholeRow;
  while (shown[span.first] == source[span.first]) ++span.first;
  while (shown[span.end - 1] == source[span.end - 1]) --span.end;
  return span;
}

class WindowBackend final : public PcBackend {
 public:
  ~WindowBackend() override { Shutdown(); }

  void EnterGraphics() override;
  void LeaveGraphics() override;
  void Show(const uint8_t* videoMemory, const uint8_t* dac) override;
  void Poll() override;
  void Shutdown() override;

 private:
  void Open();
  void MakeRenderer();
  void Close();
  void TakeEvents();
  void TakePress(const SDL_KeyboardEvent& event);
  void TakeText(const char* text);
  void ToggleFullscreen();
  void ShowThroughRenderer(const uint8_t* videoMemory, const uint8_t* dac);
  void ShowOnSurface(const uint8_t* videoMemory, const uint8_t* dac);
  bool MakeTexture();
  bool TakePicture(const uint8_t* videoMemory, const uint8_t* dac, const SDL_PixelFormat* format);
  void FitColumns(int width);
  void ConvertRow(const uint8_t* source, ColumnSpan span, uint32_t* target) const;
  SDL_Rect DrawRows(const Canvas& canvas, const uint8_t* videoMemory) const;
  void Present();

  bool started_ = true;  // SDL's video is up from the factory on
  SDL_Window* window_ = nullptr;
  bool drawsOnSurface_ = false;  // the back end scales into the window's surface: no renderer
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // the screen at its own size, for the renderer to scale
  SDL_PixelFormat* textureFormat_ = nullptr;
  const SDL_Surface* surface_ = nullptr;  // the window's surface last drawn on
  bool presentNeeded_ = false;            // the window was resized or uncovered
  bool pressTookText_ = false;            // the last press was a key of its own: its text is no key
  bool pictureValid_ = false;             // the picture drawn shows shownPixels_ through shownDac_
  uint32_t colours_[256] = {};            // shownDac_ in the canvas' pixel format
  const SDL_PixelFormat* coloursFormat_ = nullptr;
  int columnsWidth_ = 0;  // the width columnStarts_ spreads the screen over
  int columnStarts_[PcScreenWidth + 1] =
      {};  // per screen column, the first canvas column showing it
  ColumnSpan changed_[PcScreenHeight] = {};  // per screen row, what the last picture changed
  uint8_t shownPixels_[PcScreenBytes] = {};
  uint8_t shownDac_[PcDacBytes] = {};
};

void WindowBackend::EnterGraphics() {
  if (window_ == nullptr) Open();
}

void WindowBackend::LeaveGraphics() {
  if (window_ != nullptr) TakeEvents();  // keys typed up to now stay in the keyboard
  Close();
}

void WindowBackend::Show(const uint8_t* videoMemory, const uint8_t* dac) {
  if (window_ == nullptr) return;
  TakeEvents();
  if (drawsOnSurface_) {
    ShowOnSurface(videoMemory, dac);
  } else {
    ShowThroughRenderer(videoMemory, dac);
  }
}

void WindowBackend::Poll() {
  if (window_ != nullptr) TakeEvents();
}

void WindowBackend::Shutdown() {
  Close();
  if (started_) SDL_Quit();
  started_ = false;
}

void WindowBackend::Open() {
  window_ = SDL_CreateWindow(WindowTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             DefaultWindowWidth, DefaultWindowHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) NoWindow();
  MakeRenderer();
  if (!drawsOnSurface_ && (renderer_ == nullptr || !MakeTexture())) NoWindow();
  SDL_SetWindowMinimumSize(window_, PcScreenWidth, PcScreenHeight * 6 / 5);
  SDL_ShowWindow(window_);  // only now: making the renderer may have remade the window
  SDL_StartTextInput();
  presentNeeded_ = true;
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

void WindowBackend::Close() {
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
        PcPushKey(27);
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
    DrawRows({static_cast<uint8_t*>(pixels), pitch, PcScreenWidth, PcScreenHeight}, videoMemory);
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
  const SDL_Rect area = PictureArea(surface->w, surface->h);
  if (area.w <= 0 || area.h <= 0) return;
  if (surface != surface_ || presentNeeded_) {
    surface_ = surface;
    presentNeeded_ = true;
    pictureValid_ = false;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  if (!TakePicture(videoMemory, dac, surface->format)) return;
  FitColumns(area.w);
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  const Canvas canvas{pixels + area.y * surface->pitch + area.x * 4, surface->pitch, area.w,
                      area.h};
  SDL_Rect drawn = DrawRows(canvas, videoMemory);
  drawn.x += area.x;
  drawn.y += area.y;
  if (presentNeeded_) {
    SDL_UpdateWindowSurface(window_);
  } else if (drawn.w > 0) {
    SDL_UpdateWindowSurfaceRects(window_, &drawn, 1);
  }
  presentNeeded_ = false;
}

bool WindowBackend::MakeTexture() {
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               PcScreenWidth, PcScreenHeight);
  textureFormat_ = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
  FitColumns(PcScreenWidth);
  return texture_ != nullptr && textureFormat_ != nullptr;
}

// Compares the screen with the picture drawn, row by row, and keeps what changed: the rows in
// shownPixels_ and changed_, the DAC in shownDac_ and colours_. True when anything changed.
bool WindowBackend::TakePicture(const uint8_t* videoMemory, const uint8_t* dac,
                                const SDL_PixelFormat* format) {
  const bool newColours =
      !pictureValid_ || format != coloursFormat_ || memcmp(shownDac_, dac, PcDacBytes) != 0;
  if (newColours) {
    memcpy(shownDac_, dac, PcDacBytes);
    coloursFormat_ = format;
    for (int i = 0; i < 256; ++i) {
      const uint8_t* entry = dac + 3 * i;
      colours_[i] = SDL_MapRGB(format, PcDacLevelTo8Bit(entry[0]), PcDacLevelTo8Bit(entry[1]),
                               PcDacLevelTo8Bit(entry[2]));
    }
  }
  bool anyChanged = false;
  for (int y = 0; y < PcScreenHeight; ++y) {
    const uint8_t* source = videoMemory + y * PcScreenWidth;
    uint8_t* shown = shownPixels_ + y * PcScreenWidth;
    changed_[y] = newColours ? WholeRow : ChangedColumns(shown, source);
    if (changed_[y].first == changed_[y].end) continue;
    memcpy(shown, source, PcScreenWidth);
    anyChanged = true;
  }
  pictureValid_ = true;
  return anyChanged;
}

// Spreads the screen's columns over `width` canvas columns, each canvas column showing the
// nearest screen column.
void WindowBackend::FitColumns(int width) {
  if (width == columnsWidth_) return;
  columnsWidth_ = width;
  int x = 0;
  for (int column = 0; column <= PcScreenWidth; ++column) {
    while (x < width && NearestSource(x, width, PcScreenWidth) < column) ++x;
    columnStarts_[column] = x;
  }
}

// Part of a screen row through the colours, each pixel repeated across the canvas columns it
// covers.
void WindowBackend::ConvertRow(const uint8_t* source, ColumnSpan span, uint32_t* target) const {
  for (int column = span.first; column < span.end; ++column) {
    const uint32_t colour = colours_[source[column]];
    for (int x = columnStarts_[column]; x < columnStarts_[column + 1]; ++x) target[x] = colour;
  }
}

// Draws the changed screen rows into the canvas, each canvas row from the nearest screen row; a
// row that shows the same screen row as the one above is a copy. Returns the canvas' rectangle
// that holds all that was drawn; an empty one when nothing was.
SDL_Rect WindowBackend::DrawRows(const Canvas& canvas, const uint8_t* videoMemory) const {
  int left = canvas.width;
  int right = 0;
  int top = -1;
  int bottom = -1;
  int previousSourceRow = -1;
  for (int y = 0; y < canvas.height; ++y) {
    const int sourceRow = NearestSource(y, canvas.height, PcScreenHeight);
    const ColumnSpan span = changed_[sourceRow];
    if (span.first == span.end) continue;
    auto* row =
        reinterpret_cast<uint32_t*>(canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.pitch);
    const int first = columnStarts_[span.first];
    const int end = columnStarts_[span.end];
    if (sourceRow == previousSourceRow) {
      const auto* above = reinterpret_cast<const uint32_t*>(
          canvas.pixels + static_cast<ptrdiff_t>(y - 1) * canvas.pitch);
      memcpy(row + first, above + first, (end - first) * sizeof(uint32_t));
    } else {
      ConvertRow(videoMemory + sourceRow * PcScreenWidth, span, row);
    }
    left = std::min(left, first);
    right = std::max(right, end);
    if (top < 0) top = y;
    bottom = y;
    previousSourceRow = sourceRow;
  }
  if (top < 0) return {0, 0, 0, 0};
  return {left, top, right - left, bottom - top + 1};
}

// Shows the texture scaled into the picture's area, in output pixels (which on a high-density
// screen outnumber the window's units), with black bars around it.
void WindowBackend::Present() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const SDL_Rect area = PictureArea(width, height);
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

PcBackend* PcCreateWindowBackend() {
  if (!StartVideo()) NoWindow();
  return new WindowBackend;
}
