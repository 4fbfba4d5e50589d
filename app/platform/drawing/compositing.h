// Compositing operations and image interpolation as AppKit numbers them, and the Qt composition
// mode of each operation.
#pragma once

#include <QtGui/QPainter>

namespace platform {

// NSCompositingOperation values the application uses.
enum class CompositingOperation { kClear = 0, kCopy = 1, kSourceOver = 2, kSourceOut = 19 };
// NSImageInterpolation values.
enum class ImageInterpolation { kDefault = 0, kNone = 1, kLow = 2, kHigh = 3 };

inline QPainter::CompositionMode compositionMode(CompositingOperation operation) {
  switch (operation) {
    case CompositingOperation::kClear:
      return QPainter::CompositionMode_Clear;
    case CompositingOperation::kCopy:
      return QPainter::CompositionMode_Source;
    case CompositingOperation::kSourceOut:
      return QPainter::CompositionMode_SourceOut;
    case CompositingOperation::kSourceOver:
      break;
  }
  return QPainter::CompositionMode_SourceOver;
}

}  // namespace platform
