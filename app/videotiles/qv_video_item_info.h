// QVVideoItemInfo: the tile record of one user with video in the video region, keyed there by
// the user's ID text. It holds the tile view bound to the user (strongly in the design; here a
// QPointer, the view belonging to the region's pool) and routes the user's decoded frames to it.
// Made only by QVVideoRegionView::insertVideoItemInfoByItemID; owned by the region. Main thread.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "app/camera/yw_video_frame.h"
#include "app/platform/drawing/image.h"

class QVVideoItemView;

class QVVideoItemInfo : public QObject {
  Q_OBJECT
 public:
  ~QVVideoItemInfo() override { resetVariable(); }

  qint64 userID = 0;
  QString userNick;
  QDateTime joinDate;
  qint64 status = 0;
  bool memoryWarning = false;
  QPointer<QVVideoItemView> itemView;

  void resetVariable();
  // A frame shows in the bound tile (its size, the video look); nil puts the tile into its
  // placeholder look and clears its meter. Nothing without a bound tile. The same frame object
  // goes on to the video view.
  void renderVideoFrame(const YWVideoFramePtr& frame);
  // The video view does not draw RGB frames: only the empty view's state follows.
  void renderVideoFrameRGB(const YWVideoFrameRGBPtr& frame);
  void renderEmptyImage(const platform::ImageRef& image);
};
