// QVMessageTextView: a text view that shows a conversation as bubbles. Each paragraph is one
// message; behind each paragraph in view it draws a stretched bubble, grey at the left for
// another person's message and blue at the right for the user's own, by the message kind
// ("attachment_attr_type") at the paragraph's first character: 0 or none another person's, 121
// and 23 no bubble, anything else the user's own. Bubbles are recomputed from the layout's
// lines at every paint. QVBubbleTextBlock, attached to a paragraph, moves the user's own message
// so that its text ends at the right edge. The view answers a picture preview panel
// (QVPreviewPanel) as its data source and delegate; showing the panel is the owner's business.
// Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QTextBlockUserData>
#include <QtGui/QTextCursor>

#include <atomic>
#include <memory>
#include <optional>

#include "app/chatwidgets/qv_preview_panel.h"
#include "app/platform/appkit/text_view.h"
#include "app/viewkit/resources/stretchable_image.h"

// The paragraph style's bubble of one message. It draws nothing itself: its images, head view
// and animation fields are carried for the owner.
class QVBubbleTextBlock : public QTextBlockUserData {
 public:
  QVBubbleTextBlock();
  // The integer is not used.
  void setBubbleType(qint32 type, bool isSelf, const QString& strID);
  // The layout rectangle for a message: the base rectangle, moved for the user's own message so
  // that a text of `textWidth` ends at the right edge of `given` (the base width caps the text).
  platform::Rect rectForLayout(const platform::Rect& given, const platform::Rect& base, double textWidth) const;
  // The used rectangle of the text laid out alone at that width and line padding, free of any
  // block margins.
  static platform::Rect textWidth(const QTextDocumentFragment& text, double containerWidth, double padding);

  bool isLeft = true;
  QString bubbleID;
  QPointer<QObject> headView;
  platform::ImageRef leftBubbleBgImage;
  platform::ImageRef rightBubbleBgImage;
  double bubbleNowPosForX = 0, bubbleTargetPosForX = 0, bubbleNowLength = 0, bubbleTargetLength = 0;
  double bubbleExpendSpeedPerFrame = 0;
  std::shared_ptr<QObject> superView;
  platform::Rect HeadRect;
};

class QVMessageTextView : public platform::TextView, public QVPreviewPanelDataSource {
  Q_OBJECT
 public:
  static constexpr char kMessageKindAttribute[] = "attachment_attr_type";
  static constexpr int kMessageKindProperty = QTextFormat::UserProperty + 16;
  static constexpr char kLeftBubble[] = "balloon_left_grey";
  static constexpr char kRightBubble[] = "balloon_right_blue";
  static constexpr double kTextInset = 16;
  static constexpr double kLinePadding = 5;  // each side of a line's text, inside its used rectangle
  // A message's kind as a text attribute: a number or a text holding one.
  static void setMessageKind(QTextCursor& range, const QVariant& kind);
  static qint32 messageKindAt(const QTextDocument* document, int position);

  struct Bubble {
    platform::Rect rect;
    QVEdgeInsets insets;
    const char* image = nullptr;
  };
  // The bubble drawn around a message rectangle.
  static Bubble bubbleAroundTextInRect(const platform::Rect& rect, bool isSelf);
  // The bubbles of the paragraphs that touch the area, in view coordinates, each around all its
  // lines; with `self` filled in for each.
  std::vector<std::pair<platform::Rect, bool>> bubbleRectsInRect(const platform::Rect& area) const;

  void initWithFrame(const platform::Rect& frame) override;
  void drawRect(const platform::Rect& dirty) override;  // the background, then the bubbles
  void drawBubbleAroundTextInRect(const platform::Rect& rect, bool isSelf);
  void setFrame(const platform::Rect& frame) override;
  bool acceptsFirstResponder() const override { return true; }

  // Attaches a bubble block to a paragraph (the document owns it) and lays it out.
  void attachBubbleBlock(int paragraph, QVBubbleTextBlock* block);
  void layoutBubbleBlocks();

  QString getSelectedImagePath() const { return selected_image_path_; }
  QString selectedImagePath() const { return selected_image_path_; }
  void setSelectedImagePath(const QString& path) { selected_image_path_ = path; }
  platform::Rect imageRect() const { return image_rect_; }
  void setImageRect(const platform::Rect& rect) { image_rect_ = rect; }
  bool isDisplayed() const { return displayed_; }
  void setIsDisplayed(bool on) { displayed_ = on; }
  bool isNeedFlush() const { return need_flush_; }
  void setIsNeedFlush(bool on) { need_flush_ = on; }
  quint64 iIndex() const { return index_; }
  void setIIndex(quint64 index) { index_ = index; }
  const platform::AttributedString& messageString() const { return message_string_; }
  void setMessageString(const platform::AttributedString& s) { message_string_ = s; }
  void setRichTextViewDelegate(QObject* delegate) { delegate_ = delegate; }
  QObject* richTextViewDelegate() const { return delegate_.data(); }

  // The preview panel's questions.
  bool acceptsPreviewPanelControl(QVPreviewPanel*) const { return true; }
  void beginPreviewPanelControl(QVPreviewPanel* panel);
  void endPreviewPanelControl(QVPreviewPanel*) {}
  int numberOfPreviewItemsInPreviewPanel(QVPreviewPanel*) const override { return 1; }
  std::optional<QUrl> previewPanelPreviewItemAtIndex(QVPreviewPanel*, int index) const override;
  bool previewPanelHandleEvent(QVPreviewPanel*, const platform::Event& event) override;
  platform::Rect previewPanelSourceFrameOnScreenForPreviewItem(QVPreviewPanel*, const QUrl& item) const override;
  QImage previewPanelTransitionImageForPreviewItem(QVPreviewPanel*, const QUrl& item) const override;

 private:
  bool displayed_ = false;
  bool need_flush_ = false;
  std::atomic<quint64> index_{0};
  QString selected_image_path_;
  platform::AttributedString message_string_;
  QPointer<QObject> delegate_;
  platform::Rect image_rect_;
};
