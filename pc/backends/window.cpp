#include "pc/backends/window.h"
#include "pc/vga.h"

#include <SDL.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/backends/window_keys.h"
#include "pc/files.h"
#include "pc/keyboard.h"
#include "pc/vga.h"

namespace {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr int ScreenBytes = ScreenWidth * ScreenHeight;
constexpr int DacBytes = 256 * 3;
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

// Where the picture goes in an output of width x height pixels.
struct Layout {
  int width;
  int height;
  SDL_Rect area;
};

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
  Layout CurrentLayout() const;
  bool FitTexture(const SDL_Rect& area);
  bool PictureChanged(const uint8_t* videoMemory, const uint8_t* dac) const;
  void UpdatePicture(const uint8_t* videoMemory, const uint8_t* dac);
  void Present(const Layout& layout);

  bool started_ = true;  // SDL's video is up from the factory on
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool scalesOnCpu_ = false;  // the texture has the area's size instead of the screen's
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  std::vector<int> sourceColumns_;  // per texture column, the screen column it shows
  bool presentNeeded_ = false;      // the window was resized or uncovered
  bool pressTookText_ = false;      // the last press was a key of its own: its text is no key
  bool pictureValid_ = false;       // the texture holds shownPixels_ through shownDac_
  uint8_t shownPixels_[ScreenBytes] = {};
  uint8_t shownDac_[DacBytes] = {};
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
  const Layout layout = CurrentLayout();
  if (layout.area.w <= 0 || layout.area.h <= 0 || !FitTexture(layout.area)) return;
  if (PictureChanged(videoMemory, dac)) {
    UpdatePicture(videoMemory, dac);
    presentNeeded_ = true;
  }
  if (presentNeeded_) Present(layout);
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
  if (window_ != nullptr) MakeRenderer();
  if (renderer_ == nullptr || !FitTexture(CurrentLayout().area)) NoWindow();
  SDL_SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight * 6 / 5);
  SDL_ShowWindow(window_);  // only now: making the renderer may have remade the window
  SDL_StartTextInput();
  presentNeeded_ = true;
}

// The renderer SDL prefers, unless it is an OpenGL rasterising in software: then SDL's own
// software renderer on a plain window surface, which costs the least there.
void WindowBackend::MakeRenderer() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");          // the machine's clock paces the frames
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr && RasterisesOnCpu(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    scalesOnCpu_ = true;
  }
}

void WindowBackend::Close() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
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

// The picture's area in output pixels, which on a high-density screen outnumber the window's
// units.
Layout WindowBackend::CurrentLayout() const {
  Layout layout{};
  SDL_GetRendererOutputSize(renderer_, &layout.width, &layout.height);
  layout.area = PictureArea(layout.width, layout.height);
  return layout;
}

// Makes the texture the size the picture is drawn in: the screen's for a renderer that scales,
// the area's when the back end scales.
bool WindowBackend::FitTexture(const SDL_Rect& area) {
  const int width = scalesOnCpu_ ? area.w : ScreenWidth;
  const int height = scalesOnCpu_ ? area.h : ScreenHeight;
  if (texture_ != nullptr && width == textureWidth_ && height == textureHeight_) return true;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  textureWidth_ = width;
  textureHeight_ = height;
  sourceColumns_.resize(width);
  for (int x = 0; x < width; ++x) sourceColumns_[x] = NearestSource(x, width, ScreenWidth);
  pictureValid_ = false;
  return texture_ != nullptr;
}

bool WindowBackend::PictureChanged(const uint8_t* videoMemory, const uint8_t* dac) const {
  return !pictureValid_ || memcmp(shownPixels_, videoMemory, ScreenBytes) != 0 ||
         memcmp(shownDac_, dac, DacBytes) != 0;
}

// Draws the screen into the texture, each byte through its DAC entry, each texture pixel from
// the nearest screen pixel; a row that shows the same screen row as the one above is a copy.
void WindowBackend::UpdatePicture(const uint8_t* videoMemory, const uint8_t* dac) {
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* entry = dac + 3 * i;
    colours[i] = uint32_t{PcDacLevelTo8Bit(entry[0])} << 16 |
                 uint32_t{PcDacLevelTo8Bit(entry[1])} << 8 | PcDacLevelTo8Bit(entry[2]);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  auto* target = static_cast<uint8_t*>(pixels);
  int previousSourceRow = -1;
  for (int y = 0; y < textureHeight_; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(target + y * pitch);
    const int sourceRow = NearestSource(y, textureHeight_, ScreenHeight);
    if (sourceRow == previousSourceRow) {
      memcpy(row, target + (y - 1) * pitch, textureWidth_ * sizeof(uint32_t));
      continue;
    }
    const uint8_t* source = videoMemory + sourceRow * ScreenWidth;
    for (int x = 0; x < textureWidth_; ++x) row[x] = colours[source[sourceColumns_[x]]];
    previousSourceRow = sourceRow;
  }
  SDL_UnlockTexture(texture_);
  memcpy(shownPixels_, videoMemory, ScreenBytes);
  memcpy(shownDac_, dac, DacBytes);
  pictureValid_ = true;
}

// Shows the picture with black bars around it, leaving the area itself to the picture: clearing
// all of it first would cost a whole extra fill per frame when the back end scales.
void WindowBackend::Present(const Layout& layout) {
  const SDL_Rect& area = layout.area;
  const SDL_Rect bars[4] = {
      {0, 0, layout.width, area.y},
      {0, area.y + area.h, layout.width, layout.height - area.y - area.h},
      {0, area.y, area.x, area.h},
      {area.x + area.w, area.y, layout.width - area.x - area.w, area.h},
  };
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderFillRects(renderer_, bars, 4);
  if (pictureValid_) {
    SDL_RenderCopy(renderer_, texture_, nullptr, &area);
  } else {
    SDL_RenderFillRect(renderer_, &area);
  }
  SDL_RenderPresent(renderer_);
  presentNeeded_ = false;
}

}  // namespace

PcBackend* PcCreateWindowBackend() {
  if (!StartVideo()) NoWindow();
  return new WindowBackend;
}
