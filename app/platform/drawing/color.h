// Colours shaped like NSColor: device RGB, calibrated RGB and white colours with straight
// (not premultiplied) components, and the named colours of one light theme. Every space is
// treated as sRGB, so a device and a calibrated colour of the same numbers are equal. Value
// type; a null colour stands for nil. Any thread.
#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

namespace platform {

class Color {
 public:
  enum class Space { kNone, kDeviceRGB, kCalibratedRGB, kDeviceWhite, kCalibratedWhite };

  Color() = default;  // nil
  static Color colorWithDeviceRed(double red, double green, double blue, double alpha);
  static Color colorWithCalibratedRed(double red, double green, double blue, double alpha);
  static Color colorWithDeviceWhite(double white, double alpha);
  static Color colorWithCalibratedWhite(double white, double alpha);
  static Color fromQColor(const QColor& color);  // device RGB
  // Device RGB from 0–255 components, as the views' colour tables give them.
  static Color colorWithDeviceBytes(int red, int green, int blue, int alpha = 255) {
    return colorWithDeviceRed(red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0);
  }

  // The named colours (values in color.cpp's table). Unknown names give nil.
  static Color namedColor(const QString& name);
  static Color controlColor();
  static Color disabledControlTextColor();
  static Color keyboardFocusIndicatorColor();
  static Color controlLightHighlightColor();
  static Color selectedControlColor();
  static Color controlBackgroundColor();
  static Color controlHighlightColor();
  static Color lightGrayColor();
  static Color grayColor();
  static Color clearColor();
  static Color blackColor();
  static Color whiteColor();
  static Color blueColor();

  bool isNull() const { return space_ == Space::kNone; }
  Space colorSpace() const { return space_; }
  // The colour in device RGB (white colours spread to three equal components); nil stays nil.
  Color colorUsingDeviceRGB() const;
  // Components of an RGB colour; false (outputs untouched) for nil or a white colour.
  bool getRed(double* red, double* green, double* blue, double* alpha) const;
  double redComponent() const { return red_; }
  double greenComponent() const { return green_; }
  double blueComponent() const { return blue_; }
  double alphaComponent() const { return alpha_; }
  QColor toQColor() const;  // transparent for nil

  // NSColor set, setFill, setStroke: the current graphics context's fill and/or stroke colour
  // (nothing outside drawing; nil sets transparent).
  void set() const;
  void setFill() const;
  void setStroke() const;

  // Equal when both are nil, or both are colours with the same components (spaces aside).
  friend bool operator==(const Color& a, const Color& b);

 private:
  Color(Space space, double red, double green, double blue, double alpha)
      : space_(space), red_(red), green_(green), blue_(blue), alpha_(alpha) {}
  Space space_ = Space::kNone;
  double red_ = 0;
  double green_ = 0;
  double blue_ = 0;
  double alpha_ = 0;
};

}  // namespace platform
