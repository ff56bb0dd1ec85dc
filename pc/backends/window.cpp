#include "pc/backends/window.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/backends/window_keys.h"
#include "pc/errors.h"
#include "pc/files.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr int ScreenBytes = ScreenWidth * ScreenHeight;
constexpr int DacBytes = 256 * 3;
constexpr int DefaultWindowWidth = 960;
constexpr int DefaultWindowHeight = 720;
constexpr int ExitNoWindow = 3;

// Tells the user why there is no window and how to do without one.
void ReportNoWindow() {
  fprintf(stderr,
          "%s: no se puede abrir la ventana: %s\n"
          "Para usar el programa sin ventana, ponga PC_VIDEO=headless en el entorno.\n",
          program_invocation_short_name, SDL_GetError());
}

// "polivista — modelo.asc": the program and the file it shows.
std::string WindowTitle() {
  std::string title = program_invocation_short_name;
  if (PcParamCount() >= 1) title += std::string(" \u2014 ") + PcParamStr(1);
  return title;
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

// A DAC level, 0-63, as an 8-bit intensity.
uint32_t Expand(uint8_t level) {
  return (level << 2) | (level >> 4);
}

class WindowBackend final : public PcBackend {
 public:
  ~WindowBackend() override { Shutdown(); }

  bool RealTime() const override { return true; }
  void EnterGraphics() override;
  void LeaveGraphics() override;
  void Show(const uint8_t* videoMemory, const uint8_t* dac) override;
  void Poll() override;
  void Shutdown() override;

 private:
  void Open();
  void Close();
  void TakeEvents();
  void TakePress(const SDL_KeyboardEvent& event);
  void TakeText(const char* text);
  void ToggleFullscreen();
  bool PictureChanged(const uint8_t* videoMemory, const uint8_t* dac) const;
  void UpdatePicture(const uint8_t* videoMemory, const uint8_t* dac);
  void Present();

  bool started_ = true;  // SDL's video is up from the factory on
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool presentNeeded_ = false;  // the window was resized or uncovered
  bool pressTookText_ = false;  // the last press was a key of its own: its text is not a key
  bool pictureValid_ = false;
  uint8_t shownPixels_[ScreenBytes] = {};
  uint8_t shownDac_[DacBytes] = {};
};

void WindowBackend::EnterGraphics() {
  PcHostCode host;
  if (window_ == nullptr) Open();
}

void WindowBackend::LeaveGraphics() {
  PcHostCode host;
  if (window_ != nullptr) TakeEvents();  // keys typed up to now stay in the keyboard
  Close();
}

void WindowBackend::Show(const uint8_t* videoMemory, const uint8_t* dac) {
  PcHostCode host;
  if (window_ == nullptr) return;
  TakeEvents();
  if (PictureChanged(videoMemory, dac)) {
    UpdatePicture(videoMemory, dac);
    presentNeeded_ = true;
  }
  if (presentNeeded_) Present();
}

void WindowBackend::Poll() {
  PcHostCode host;
  if (window_ != nullptr) TakeEvents();
}

void WindowBackend::Shutdown() {
  PcHostCode host;
  Close();
  if (started_) SDL_Quit();
  started_ = false;
}

void WindowBackend::Open() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest neighbour
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");          // the machine's clock paces the frames
  window_ = SDL_CreateWindow(WindowTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             DefaultWindowWidth, DefaultWindowHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 ScreenWidth, ScreenHeight);
  }
  if (texture_ == nullptr) {
    ReportNoWindow();
    Close();
    PcExit(ExitNoWindow);
  }
  SDL_SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight * 6 / 5);
  SDL_StartTextInput();
  pictureValid_ = false;
  presentNeeded_ = true;
}

void WindowBackend::Close() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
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

bool WindowBackend::PictureChanged(const uint8_t* videoMemory, const uint8_t* dac) const {
  return !pictureValid_ || memcmp(shownPixels_, videoMemory, ScreenBytes) != 0 ||
         memcmp(shownDac_, dac, DacBytes) != 0;
}

// Copies the screen into the texture, each byte through its DAC entry.
void WindowBackend::UpdatePicture(const uint8_t* videoMemory, const uint8_t* dac) {
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* entry = dac + 3 * i;
    colours[i] = 0xFF000000u | Expand(entry[0]) << 16 | Expand(entry[1]) << 8 | Expand(entry[2]);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < ScreenHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint8_t* source = videoMemory + y * ScreenWidth;
    for (int x = 0; x < ScreenWidth; ++x) row[x] = colours[source[x]];
  }
  SDL_UnlockTexture(texture_);
  memcpy(shownPixels_, videoMemory, ScreenBytes);
  memcpy(shownDac_, dac, DacBytes);
  pictureValid_ = true;
}

void WindowBackend::Present() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const SDL_Rect area = PictureArea(width, height);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (pictureValid_) SDL_RenderCopy(renderer_, texture_, nullptr, &area);
  SDL_RenderPresent(renderer_);
  presentNeeded_ = false;
}

}  // namespace

PcBackend* PcCreateWindowBackend() {
  PcHostCode host;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C in the terminal is the PC's own
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    ReportNoWindow();
    return nullptr;
  }
  return new WindowBackend;
}
