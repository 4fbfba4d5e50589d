/*
 * Hands a shadow's values to the current graphics context, or removes the one set there; without a
 * current context, both do nothing.
 */
#include "app/platform/drawing/shadow.h"

#include "app/platform/drawing/graphics_context.h"

namespace platform {

void Shadow::set() const {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr) {
    return;
  }
  // Without a colour, any earlier shadow is removed.
  if (color_.isNull()) {
    context->setShadow(std::nullopt);
    return;
  }
  context->setShadow(ShadowState{offset_.width, offset_.height, blur_, color_.toQColor()});
}

void Shadow::clear() {
  if (GraphicsContext* context = GraphicsContext::current()) context->setShadow(std::nullopt);
}

}  // namespace platform
