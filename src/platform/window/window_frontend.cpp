/*
 * Shows the Display in a resizable SDL window and turns SDL events into keys. couteau_open_window
 * creates the window, renderer and texture and hands them to SdlWindow, which owns them from then
 * on. nextKey serves a queue of keys; when it is empty, it repaints if needed and blocks for an
 * event, which handle turns into keys, a repaint request or a stop. A repaint copies the Display
 * into a streaming texture, which the renderer stretches over the window.
 */
#include "window_frontend.h"

#include <SDL.h>

#include <deque>
#include <optional>
#include <string_view>

#include "cp437.h"

namespace couteau {

namespace {

// Twice across and four times down: the proportions of the original 640x200 display.
constexpr int kStartWidth = Display::kWidth * 2;
constexpr int kStartHeight = Display::kHeight * 4;
// Whole 32-bit words in the texture's ARGB8888 format, alpha in the top byte: opaque white and
// opaque black.
constexpr std::uint32_t kForeground = 0xFFFFFFFF;
constexpr std::uint32_t kBackground = 0xFF000000;

std::optional<SpecialKey> specialKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return SpecialKey::Enter;
    case SDLK_ESCAPE:
      return SpecialKey::Esc;
    case SDLK_BACKSPACE:
      return SpecialKey::Backspace;
    case SDLK_TAB:
      return SpecialKey::Tab;
    case SDLK_UP:
      return SpecialKey::Up;
    case SDLK_DOWN:
      return SpecialKey::Down;
    case SDLK_LEFT:
      return SpecialKey::Left;
    case SDLK_RIGHT:
      return SpecialKey::Right;
    case SDLK_HOME:
      return SpecialKey::Home;
    case SDLK_END:
      return SpecialKey::End;
    case SDLK_PAGEUP:
      return SpecialKey::PgUp;
    case SDLK_PAGEDOWN:
      return SpecialKey::PgDn;
    case SDLK_INSERT:
      return SpecialKey::Ins;
    case SDLK_DELETE:
      return SpecialKey::Del;
    default:
      break;
  }
  // SDL numbers F1 to F12 consecutively and the offset carries over to SpecialKey, whose F1 to F12
  // must therefore stay consecutive too: SDLK_F3 gives F1 + 2.
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    return static_cast<SpecialKey>(static_cast<int>(SpecialKey::F1) + (key - SDLK_F1));
  }
  return std::nullopt;
}

// The characters of a text input event (UTF-8) as typed in code page 437.
void appendTypedText(std::string_view text, std::deque<Key>& keys) {
  while (!text.empty()) {
    const Utf8Step step = decodeUtf8(text);
    text.remove_prefix(step.length);
    // A character whose byte is below 32 (the faces, the card suits) is dropped, as the
    // control code it shares its byte with.
    for (const char code : step.character ? typedCp437(*step.character) : std::string()) {
      if (static_cast<std::uint8_t>(code) >= 0x20) {
        keys.push_back(Key::character(static_cast<std::uint8_t>(code)));
      }
    }
  }
}

class SdlWindow final : public WindowFrontend {
 public:
  SdlWindow(const Display& display,
            SDL_Window* window,
            SDL_Renderer* renderer,
            SDL_Texture* texture)
      : display_(display), window_(window), renderer_(renderer), texture_(texture) {
    SDL_StartTextInput();
  }

  // The texture goes before its renderer, since destroying an SDL renderer also frees its
  // textures; SDL_Quit comes last.
  ~SdlWindow() override {
    SDL_StopTextInput();
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void present(WaitKind kind) override {
    // The cursor is drawn only while a line is awaited, so a change of kind needs a repaint even
    // when the Display's version is the same.
    if (kind != waitKind_) {
      waitKind_ = kind;
      exposed_ = true;
    }
    presentIfChanged();
  }

  Key nextKey() override {
    for (;;) {
      // Queued keys go out first, as one text event can bring several; the window is brought up to
      // date just before blocking.
      if (!keys_.empty()) {
        const Key key = keys_.front();
        keys_.pop_front();
        return key;
      }
      presentIfChanged();
      SDL_Event event;
      // A failed wait ends the run as closing the window does, instead of looping on the error.
      if (SDL_WaitEvent(&event) == 0) {
        throw OutsideStop{0};
      }
      handle(event);
    }
  }

 private:
  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        throw OutsideStop{0};
      case SDL_TEXTINPUT:
        appendTypedText(event.text.text, keys_);
        break;
      case SDL_KEYDOWN:
        // Only named keys are taken here: printable characters arrive as SDL_TEXTINPUT, with the
        // keyboard layout applied, and would otherwise be queued twice.
        if (const auto special = specialKey(event.key.keysym.sym)) {
          keys_.push_back(Key::named(*special));
        }
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          exposed_ = true;
        }
        break;
      default:
        break;
    }
  }

  void presentIfChanged() {
    if (!exposed_ && display_.version() == shownVersion_) {
      return;
    }
    void* texturePixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &texturePixels, &pitch) == 0) {
      for (int y = 0; y < Display::kHeight; ++y) {
        // The pitch is in bytes and may exceed the width of a row of pixels, so rows are found by
        // byte offset. A locked texture need not hold its former contents, so every pixel is
        // written.
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texturePixels) + y * pitch);
        for (int x = 0; x < Display::kWidth; ++x) {
          row[x] = display_.pixel(x, y) ? kForeground : kBackground;
        }
      }
      if (waitKind_ == WaitKind::Line) {
        drawCursor(texturePixels, pitch);
      }
      SDL_UnlockTexture(texture_);
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    shownVersion_ = display_.version();
    exposed_ = false;
  }

  // An underline in the two bottom pixel rows of the cell where the line reader waits.
  void drawCursor(void* texturePixels, int pitch) const {
    // Cursor positions count from 1 and cells are 8 by 8 pixels: row 2, column 3 gives pixels 16
    // to 23 across in rows 14 and 15.
    const int left = (display_.cursorColumn() - 1) * 8;
    const int top = (display_.cursorRow() - 1) * 8;
    for (int y = top + 6; y < top + 8; ++y) {
      auto* row =
          reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texturePixels) + y * pitch);
      for (int x = left; x < left + 8; ++x) {
        row[x] = kForeground;
      }
    }
  }

  // Held by reference: the Display must outlive the window.
  const Display& display_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  std::deque<Key> keys_;
  WaitKind waitKind_ = WaitKind::Key;
  std::uint64_t shownVersion_ = 0;
  // True at first, so the first call paints even if the Display's version is still 0.
  bool exposed_ = true;
};

}  // namespace

// The caller owns the object returned; on failure it gets nullptr, and `error` holds the reason.
extern "C" WindowFrontend* couteau_open_window(const Display& display, std::string& error) {
  // Nearest-neighbour scaling keeps every pixel crisp.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("--window cannot open the display: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Window* window = SDL_CreateWindow("couteau", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        kStartWidth, kStartHeight, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   Display::kWidth, Display::kHeight)
               : nullptr;
  // A failure at any of the three steps leaves the texture null. The SDL error is copied before
  // the clean-up calls, which could replace it, and only what was created is destroyed.
  if (texture == nullptr) {
    error = std::string("--window cannot open a window: ") + SDL_GetError();
    if (renderer != nullptr) {
      SDL_DestroyRenderer(renderer);
    }
    if (window != nullptr) {
      SDL_DestroyWindow(window);
    }
    SDL_Quit();
    return nullptr;
  }
  return new SdlWindow(display, window, renderer, texture);
}

}  // namespace couteau
