// QVRichTextView: a text view for chat text of words and pictures. Pictures show at their own
// size, shrunk proportionally to the container's width; a click on one selects it (a black frame
// around it, its file remembered); a double click opens an existing local file with its default
// application; with a link detector set, links are marked as the text changes; a copy carries
// the selection as plain text and as a list of typed elements ("QVAttributeStringType", an XML
// property list), and a paste reads only the standard types.
// Main thread only; a frame change announced from another thread redraws on the main thread.
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "app/platform/appkit/text_view.h"
#include "app/platform/drawing/bezier_path.h"
#include "app/platform/foundation/data_detector.h"

// The owner's side of the view; the view sends it nothing.
class QVRichTextViewDelegate {
 public:
  virtual ~QVRichTextViewDelegate() = default;
};

class QVRichTextView : public platform::TextView {
  Q_OBJECT
 public:
  static constexpr char kAttributeStringType[] = "QVAttributeStringType";
  static constexpr char kElementTypeKey[] = "QVElementType";
  static constexpr char kElementValueKey[] = "QVElementValue";
  enum ElementType : int { kElementPictureFile = 1, kElementPictureIcon = 5, kElementText = 11 };
  static constexpr double kTextInset = 12;
  static constexpr double kFrameLineWidth = 1.5;
  static constexpr double kImageCap = 512;  // points per side, for scaleImage

  QVRichTextView();
  ~QVRichTextView() override;
  void initWithFrame(const platform::Rect& frame) override;  // the base's, then awakeFromNib
  void awakeFromNib();
  void onFrameChanged();
  void drawRect(const platform::Rect& dirty) override;

  // The delegate's messages, which the text edit's own signals and picture presses raise.
  void textDidChange();
  void textViewDidChangeSelection();
  void clickedOnAttachment(int index, const platform::Rect& frame, const QString& fileName);
  void doubleClickedOnAttachment(const QString& fileName);

  // The selection (or the given ranges, start and length, in order) as the copy writes it.
  void writeToPasteboard(QMimeData* pasteboard) const;
  void writeRangesToPasteboard(const std::vector<std::pair<int, int>>& ranges, QMimeData* pasteboard) const;

  QString getSelectedImagePath() const { return selectedImagePath(); }
  // Each side capped at 512 points on its own; an image within the cap comes back as it is.
  static QImage scaleImage(const QImage& image);
  platform::Size getFitSizeWithMaxWidth(float maxWidth) const;
  QVariantList dataArray() const { return {}; }
  QVariantList dataArrayFromAttributedString(const platform::AttributedString&) const { return {}; }

  const platform::AttributedString& messageString() const { return message_string_; }
  void setMessageString(const platform::AttributedString& s) { message_string_ = s; }
  QVRichTextViewDelegate* richTextViewDelegate() const;
  void setRichTextViewDelegate(QObject* delegate) { delegate_ = delegate; }
  quint64 iIndex() const { return index_; }
  void setIIndex(quint64 index) { index_ = index; }
  QString selectedImagePath() const { return selected_image_path_; }
  void setSelectedImagePath(const QString& path) { selected_image_path_ = path; }
  const platform::BezierPath& selectImagePath() const { return select_image_path_; }
  const platform::DataDetector* dataDetector() const { return data_detector_.get(); }
  void setDataDetector(std::shared_ptr<const platform::DataDetector> detector) { data_detector_ = std::move(detector); }
  platform::Rect imageRect() const { return image_rect_; }
  void setImageRect(const platform::Rect& rect) { image_rect_ = rect; }

 private:
  void drawSelectionFrame(QPainter& painter);
  platform::AttributedString message_string_;
  QPointer<QObject> delegate_;
  std::atomic<quint64> index_{0};
  QString selected_image_path_;
  platform::BezierPath select_image_path_;
  std::shared_ptr<const platform::DataDetector> data_detector_;
  platform::Rect image_rect_;
  QWidget* frame_layer_ = nullptr;  // above the text, draws the selection frame
  bool marking_links_ = false;
  bool set_up_ = false;
};
