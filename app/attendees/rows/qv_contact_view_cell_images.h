// The attendee row's images: the fixed names of the device-kind icons and the state buttons, the
// open microphone's and telephone's level names (ten levels by the participant's latest audio
// level; the telephone's by its linked line's), each in a double-resolution ("@2x") form for a
// high-resolution row and a standard one, and one process-wide cache of loaded images keyed by
// "name.type". The row asks with its own resolution (a row in no window counts as high).
//
// Main thread only; the lists and the cache are made on first use and kept for the process.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

#include "app/viewkit/resources/image_source.h"

class QVContactViewCellImages {
 public:
  enum class Fixed {
    TypeNormalUser,
    TypeNormalPC,
    TypeNormalMac,
    TypeNormalIPad,
    TypeNormalIPhone,
    TypeNormalAndroid,
    TypeNormalTelephone,
    TypeNormalWeb,
    TypeNormalUserHost,
    IconNormalHandup,
    IconSelectHandup,
    IconNormalVideo,
    IconSelectVideo,
    IconNormalMicphone,
    IconNormalTelphone,
  };
  static QString fixedName(Fixed image, bool highResolution);
  // The selected microphone image for the user's level; the default level-0 name without a session.
  static QString selectMicphoneName(int64_t userID, bool highResolution);
  // The selected telephone image for the level of the user's linked line; level 0 without one.
  static QString selectTelphoneName(int64_t userID, bool highResolution);

  static int64_t imageIndexByWaveValue(int64_t value);
  static const QStringList& micphoneWaveValuesTitles();
  static const QStringList& micphoneWaveValuesTitles2X();
  static const QStringList& telphoneWaveValuesTitles();
  static const QStringList& telphoneWaveValuesTitles2X();

  // An empty type reads "png"; nullptr for an empty name or a missing image (not remembered).
  static QVImageDataRef cachedImageData(const QString& name, const QString& type = QString());
  static QString cachedName(const QString& name, const QString& type);
  // Tests: how many images the loader has been asked for since the start.
  static int loadCount();
};
