// MyBaseView: a state-drawn view that lays a shadow strip along any of its four edges after its
// own painting: a gradient from the edge's shadow colour (inner side) to the view's fill (or
// white, at the edge) with the two outer corners rounded, or in image mode a row of tiles of a
// small picture. Strips paint in the order top, left, right, bottom, so a later one covers an
// earlier one at the corners. Default pictures load on first use and are kept; a missing one
// (an empty record counts) is tried again at the next painting. No setter redisplays.
// Main thread only.
#pragma once

#include "app/viewkit/views/base_view.h"

class MyBaseView : public QVBaseView {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  void initVariable() override;
  void drawRect(const platform::Rect& dirty) override;
  void drawRectShadowLine(const platform::Rect& dirty);
  void drawRectShadowImage(const platform::Rect& dirty);
  // The closed outline of one gradient strip (0 top, 1 left, 2 right, 3 bottom).
  platform::BezierPath shadowPath(int edge) const;
  // How many default pictures were loaded (tests).
  int defaultImageLoads() const { return default_image_loads_; }

  bool isShadowTop() const { return is_shadow_top_; }
  void setIsShadowTop(bool on) { is_shadow_top_ = on; }
  bool isShadowLeft() const { return is_shadow_left_; }
  void setIsShadowLeft(bool on) { is_shadow_left_ = on; }
  bool isShadowRight() const { return is_shadow_right_; }
  void setIsShadowRight(bool on) { is_shadow_right_ = on; }
  bool isShadowBottom() const { return is_shadow_bottom_; }
  void setIsShadowBottom(bool on) { is_shadow_bottom_ = on; }
  double shadowSizeTop() const { return size_[0]; }
  void setShadowSizeTop(double v) { size_[0] = v; }
  double shadowSizeLeft() const { return size_[1]; }
  void setShadowSizeLeft(double v) { size_[1] = v; }
  double shadowSizeRight() const { return size_[2]; }
  void setShadowSizeRight(double v) { size_[2] = v; }
  double shadowSizeBottom() const { return size_[3]; }
  void setShadowSizeBottom(double v) { size_[3] = v; }
  Color shadowColorTop() const { return color_[0]; }
  void setShadowColorTop(const Color& c) { color_[0] = c; }
  Color shadowColorLeft() const { return color_[1]; }
  void setShadowColorLeft(const Color& c) { color_[1] = c; }
  Color shadowColorRight() const { return color_[2]; }
  void setShadowColorRight(const Color& c) { color_[2] = c; }
  Color shadowColorBottom() const { return color_[3]; }
  void setShadowColorBottom(const Color& c) { color_[3] = c; }
  double shadowBlurRadiusTop() const { return radius_[0]; }
  void setShadowBlurRadiusTop(double v) { radius_[0] = v; }
  double shadowBlurRadiusLeft() const { return radius_[1]; }
  void setShadowBlurRadiusLeft(double v) { radius_[1] = v; }
  double shadowBlurRadiusRight() const { return radius_[2]; }
  void setShadowBlurRadiusRight(double v) { radius_[2] = v; }
  double shadowBlurRadiusBottom() const { return radius_[3]; }
  void setShadowBlurRadiusBottom(double v) { radius_[3] = v; }
  bool isImageShadowMode() const { return is_image_shadow_mode_; }
  void setIsImageShadowMode(bool on) { is_image_shadow_mode_ = on; }
  QVImageDataRef shadowImageTop() const { return image_[0]; }
  void setShadowImageTop(const QVImageDataRef& i) { image_[0] = i; }
  QVImageDataRef shadowImageLeft() const { return image_[1]; }
  void setShadowImageLeft(const QVImageDataRef& i) { image_[1] = i; }
  QVImageDataRef shadowImageRight() const { return image_[2]; }
  void setShadowImageRight(const QVImageDataRef& i) { image_[2] = i; }
  QVImageDataRef shadowImageBottom() const { return image_[3]; }
  void setShadowImageBottom(const QVImageDataRef& i) { image_[3] = i; }

 private:
  bool flagged(int edge) const;
  bool is_shadow_top_ = false, is_shadow_left_ = false, is_shadow_right_ = false, is_shadow_bottom_ = false;
  double size_[4] = {0, 0, 0, 0};
  Color color_[4];
  double radius_[4] = {0, 0, 0, 0};
  bool is_image_shadow_mode_ = false;
  QVImageDataRef image_[4];
  int default_image_loads_ = 0;
};
