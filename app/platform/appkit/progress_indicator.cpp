#include "app/platform/appkit/progress_indicator.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "app/platform/drawing/graphics_context.h"
#include "app/platform/foundation/run_loop.h"

namespace platform {

ProgressIndicator::ProgressIndicator() = default;

ProgressIndicator::~ProgressIndicator() {
  if (timer_) timer_->invalidate();
}

void ProgressIndicator::startAnimation(QObject*) {
  if (timer_) return;
  QPointer<ProgressIndicator> self(this);
  timer_ = Timer::timer(kStepSeconds, true, [self](Timer& t) {
    if (!self) {
      t.invalidate();
      return;
    }
    self->phase_ = (self->phase_ + 1) % kSpokes;
    self->update();
  });
  RunLoop::current()->addTimer(timer_, QString::fromLatin1(kRunLoopCommonModes));
  update();
}

void ProgressIndicator::stopAnimation(QObject*) {
  if (!timer_) return;
  timer_->invalidate();
  timer_.reset();
  update();
}

void ProgressIndicator::drawRect(const Rect&) {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr) return;
  if (!timer_ && !displayed_when_stopped_) return;
  const Rect b = bounds();
  QPainter& p = context->painter();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  if (draws_background_ && !background_.isNull()) {
    p.fillRect(QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height), background_.toQColor());
  }
  if (style_ == kProgressIndicatorSpinningStyle) {
    const double radius = std::min(b.size.width, b.size.height) / 2;
    const QPointF centre(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2);
    QColor base = color_.isNull() ? QColor(64, 64, 64) : color_.toQColor();
    const double width = std::max(1.0, radius * 0.18);
    for (int i = 0; i < kSpokes; ++i) {
      // Spoke 0 points up; they go clockwise on screen. Cocoa y grows upward when unflipped.
      const double angle = M_PI / 2 - i * 2 * M_PI / kSpokes;
      const double dy = context->isFlipped() ? -std::sin(angle) : std::sin(angle);
      const QPointF dir(std::cos(angle), dy);
      const int age = (phase_ - i + kSpokes) % kSpokes;  // 0: the brightest
      QColor c = base;
      c.setAlphaF(base.alphaF() * (1.0 - 0.75 * age / (kSpokes - 1)));
      if (!timer_) c.setAlphaF(base.alphaF() * 0.35);
      p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(centre + dir * radius * 0.45, centre + dir * (radius - width / 2));
    }
  } else {
    const QRectF track(b.origin.x, b.origin.y + b.size.height / 2 - 3, b.size.width, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 220, 220));
    p.drawRoundedRect(track, 3, 3);
    const double span = max_ > min_ ? std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0) : 0.0;
    p.setBrush(color_.isNull() ? QColor(60, 120, 220) : color_.toQColor());
    if (indeterminate_) {
      const double w = track.width() / 4;
      const double x = track.left() + (track.width() - w) * phase_ / (kSpokes - 1);
      p.drawRoundedRect(QRectF(x, track.top(), w, track.height()), 3, 3);
    } else {
      p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * span, track.height()), 3, 3);
    }
  }
  p.restore();
}

}  // namespace platform
