// What a press does, in one word, for the tables of the window's and the page's presses.
#pragma once

#include "pc/key_press.h"

enum class PressKind { None, Character, Extended, Break, ToggleFullscreen };

// A toggle of full screen is never also a key.
inline PressKind KindOf(const PcKeyPress& press) {
  if (press.toggleFullscreen) {
    return press.key.kind == PcKeyKind::None ? PressKind::ToggleFullscreen : PressKind::None;
  }
  switch (press.key.kind) {
    case PcKeyKind::Character:
      return PressKind::Character;
    case PcKeyKind::Extended:
      return PressKind::Extended;
    case PcKeyKind::Break:
      return PressKind::Break;
    case PcKeyKind::None:
      break;
  }
  return PressKind::None;
}
