// MyAnnoDrawingView: the transparent annotation layer over one page. Drawing side
// (my_anno_drawing_view_draw.cpp): every annotation of the page is painted once into a cache
// image (ARGB premultiplied, bounds × pixel ratio, at most 8192 px a side) that drawRect
// composes with the live tools: the stroke the local user draws (initiativeTool) and the strokes
// others are still sending, one live path per key, baked once at their end step. Pointers and the
// tips of strokes still arriving are image subviews. drawRect reads no record.
// Input side: tool selection from the tool bar, the mouse handlers of each tool, sending and
// removing through the document manager (the AnnotationChannel), the saved pen settings, the
// pointer resend. Files: _input (state, events, tools), _send, _settings, _pen, _shapes,
// _pointer, _text, _erase. Unflipped (y up). Main thread only.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QColor>

#include <memory>

#include "app/annotation/anno_stroke_trace.h"
#include "app/annotation/tools/drawing_pen_tools.h"
#include "app/annotation/tools/drawing_tool.h"
#include "app/annotation/yw_anno_point_view.h"
#include "app/annotation/yw_free_pen_view.h"
#include "app/docmodel/yw_anno_converter.h"
#include "app/documents/yw_anno_layer.h"
#include "app/platform/drawing/font.h"
#include "app/platform/drawing/image.h"
#include "app/platform/foundation/notification_center.h"

class DrawingWordTool;
class MyTextView;
namespace platform {
class Timer;
}

// What the layer asks of the meeting: the document manager's annotation requests. Replaced in
// tests by one that numbers and refuses as told.
class AnnotationChannel {
 public:
  virtual ~AnnotationChannel() = default;
  virtual int64_t addAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID) = 0;
  virtual bool removeAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID) = 0;
  virtual bool removeAllAnnotation(uint64_t docID, uint64_t pageID) = 0;
  virtual bool canRemoveAnnotation(const YWAnnoBasePtr& anno) = 0;
  // The shared document manager's.
  static AnnotationChannel* documentManager();
};

class MyAnnoDrawingView : public YWAnnoLayerBase, public YWHitAnnoDelegate {
  Q_OBJECT
 public:
  static constexpr char kToolChangeNotification[] = "MyAnnoDrawingView:changeAnnotionStatus:";
  static constexpr int kMaxCachePixels = 8192;
  static constexpr double kPenOffset = 12;
  static constexpr double kResizeRedrawDelay = 0.01;
  static constexpr double kPointerResendDelay = 0.06;

  ~MyAnnoDrawingView() override;
  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }
  // Tests: the channel the requests go to (the document manager's when none is set).
  void setChannel(AnnotationChannel* channel) { channel_ = channel; }
  AnnotationChannel* channel() const;

  // ---- Drawing side (my_anno_drawing_view_draw.cpp)
  YWDocPagePtr docPage() const { return doc_page_; }
  void setDocPage(const YWDocPagePtr& page);
  void changeDocPage(const YWDocPagePtr& page) { (void)page; }
  YWDocDocumentPtr document;
  // A fresh cache image and tools map, then every annotation of the page.
  void drawPage(const YWDocPagePtr& page, int step) override;
  void drawAnno(const YWAnnoBasePtr& anno, const YWDocPagePtr& page) override;
  void resetDrawDocPageAnnotions() override;
  void drawWithAnno(const YWAnnoBasePtr& anno);
  void updateDrawCacheImage();
  void resetDrawCacheImage();
  void removePointerView();
  void removeFreePenView();
  platform::View* viewWithIdentifier(const QString& key) const;
  void drawRect(const platform::Rect& dirty) override;
  void viewDidEndLiveResize();
  platform::ImageRef cacheImage() const { return cache_image_; }
  // Page point (truncated toward zero) to view point at this layer's scale.
  platform::Point toView(const QPointF& pagePoint) const;

  // ---- Input side (my_anno_drawing_view_input.cpp)
  int selectTag() const override { return static_cast<int>(select_tag_); }
  void testDrawingEditView(int64_t tag);
  void resetDrawingEditView() { testDrawingEditView(-1); }
  void changeAnnotionStatus(int64_t tag);
  std::unique_ptr<DrawingTool> drawingToolWithCurrentSettings() const;
  void toolBarAnnoViewItemSelectState(const platform::Notification& n);
  void resetCursorRects() override;
  bool acceptsFirstMouse(const platform::Event*) const override { return true; }
  bool acceptsFirstResponder() const override { return true; }
  void mouseDown(const platform::Event* e) override;
  void mouseDragged(const platform::Event* e) override;
  void mouseUp(const platform::Event* e) override;
  void mouseMoved(const platform::Event* e) override;
  void mouseEntered(const platform::Event* e) override;
  bool hitMouseInView() const;
  void fixMousePointEnter();
  // The event's point in this view (its window location converted).
  platform::Point eventPoint(const platform::Event* e) const;
  YWIntPoint pagePoint(const platform::Point& viewPoint) const;

  // ---- Sending (my_anno_drawing_view_send.cpp)
  int64_t addAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID);
  bool removeAnnotation(const YWAnnoBasePtr& anno, uint64_t docID, uint64_t pageID);

  // ---- Saved settings (my_anno_drawing_view_settings.cpp)
  static QVariant userDefaults(const QString& key);
  static int64_t integerUserDefaults(const QString& key);
  static QColor getRGBColor(uint32_t packed);
  static QColor colorUserDefaults(const QString& key);
  void penSelectViewColorItemPressed(const platform::Notification& n);
  void penSelectViewMenuItemSelector(const platform::Notification& n);

  // ---- Tools
  void annoPenStepTypeStatus(const QString& step, const QList<QPointF>& points);  // _pen
  static platform::Rect getRectangleRect(const platform::Point& a, const platform::Point& b);  // _shapes
  void annoPointOnMouseMoved(const platform::Event* e);  // _pointer
  void removeCurrentPointerAnnotation();
  void removeReceivePointerAnnotation();
  void annoTextOnMouseDown(const platform::Event* e);  // _text
  double currentTextWidth(const QString& text) const;
  double currentTextHeight() const;
  // The open editor's whole text and typing in that colour, or that font.
  static void setEditorColor(MyTextView* editor, const QColor& color);
  static void setEditorFont(MyTextView* editor, const platform::Font& font);
  YWAnnoBasePtr hitAnnoByViewPoint(const platform::Point& viewPoint, const QPointF& annoPoint);  // _erase
  bool hitTestAnno(const YWAnnoBasePtr& anno, QPointF srcPoint, QPointF annoPoint, uint8_t* hit) override;
  void annoEraserOnMouseDown(const platform::Event* e);
  void removeCurrentLastAnnotation();
  void removeCurrentAllAnnotation();

  // ---- State, readable by the hosts and tests
  bool enableDraw = false;
  bool isDrag = false;
  bool isClean = false;
  platform::Point currentPoint, previousPoint;
  YWDocPagePtr editPage;
  int64_t annoNumber = 0;
  std::shared_ptr<YWAnnoLine> annoLine;
  std::shared_ptr<YWAnnoRect> annoRect;
  std::shared_ptr<YWAnnoText> annoText;
  std::shared_ptr<YWAnnoFreePenEx> annoFreePenEx;
  double fontSize = 13.0;
  QColor fontColor = QColor(0, 0, 255);
  double lineWidth = 3.0;
  QColor lineColor = QColor(0, 0, 0);
  QPointer<MyTextView> inputView;
  QPointer<YWAnnoPointView> pointerView;
  bool hasPointerImage = false;
  std::unique_ptr<DrawingTool> currentTool;
  std::unique_ptr<DrawingTool> initiativeTool;
  QHash<QString, std::shared_ptr<DrawingTool>> toolsMap;
  std::shared_ptr<platform::TrackingArea> trackingArea;
  // Others' strokes still arriving: their live path and how many of their points it holds.
  struct LiveStroke {
    std::shared_ptr<DrawingPenTools> tool;
    qsizetype fed = 0;
    platform::Point last;
  };
  QHash<QString, LiveStroke> liveStrokes;
  // The stroke latency stamps (tests replace it with one that writes where they read).
  AnnoStrokeTrace& strokeTrace() { return trace_; }

 private:
  void installNotification();
  void uninstallNotification();
  void setSelectTag(int64_t tag) { select_tag_ = tag; }
  // Drawing of each kind (_draw).
  void prepareTool(DrawingTool& tool) const;
  void drawWithAnnoFreePen(const YWAnnoBasePtr& anno);
  void drawWithAnnoFreePenEx(const YWAnnoBasePtr& anno, bool rebuilding);
  void drawWithAnnoLine(const YWAnnoBasePtr& anno);
  void drawWithAnnoRect(const YWAnnoBasePtr& anno);
  void drawWithAnnoText(const YWAnnoBasePtr& anno);
  // The system font of a text annotation's size (× 1.1), kept through a redraw-all: at a
  // fractional size the platform looks the face up afresh each time.
  const platform::Font& textFontOfSize(int size);
  QSizeF textSizeOf(int size, const DrawingWordTool& tool);
  void drawWithAnnoPoint(const YWAnnoBasePtr& anno);
  void placePenEnd(const QString& key, const YWAnnoFreePenEx& pen, const platform::Point& p, bool create);
  void paintIntoCache(DrawingTool* tool);
  void redrawAll(bool rebuilding);
  // Tool gestures (_pen, _shapes).
  void annoToolOnMouseDown(const platform::Event* e);
  platform::Point penPoint(const platform::Event* e) const;
  void annoPenOnMouseDown(const platform::Event* e);
  void annoPenOnMouseDragged(const platform::Event* e);
  void annoPenOnMouseUp(const platform::Event* e);
  void annoShapeOnMouseDown(const platform::Event* e);
  void annoShapeOnMouseDragged(const platform::Event* e);
  void annoShapeOnMouseUp(const platform::Event* e);
  // Forgets one annotation locally: its tool and its entries on the edit page.
  void forgetAnnotation(const YWAnnoBasePtr& anno);
  // Pointer sending with its refusal handling (_pointer).
  void sendPointer(const platform::Point& position);
  void noteRefusedPointer(const YWAnnoBasePtr& anno);
  void stopPointerResend();

  int64_t select_tag_ = -1;
  YWDocPagePtr doc_page_;
  platform::ImageRef cache_image_;
  AnnotationChannel* channel_ = nullptr;
  bool stroke_refusal_logged_ = false;
  bool cache_focused_ = false;  // a redraw-all holds the cache image's focus
  std::shared_ptr<platform::Timer> resize_timer_;
  std::shared_ptr<platform::Timer> pointer_timer_;
  platform::Point refused_pointer_;
  int refused_pointers_ = 0;
  double refusal_logged_at_ = -1;
  AnnoStrokeTrace trace_;  // stroke latency stamps, off unless asked for
  // Each text size's system font, looked up again by each redraw-all (on the screen of the
  // time), and the measures of texts in it while it stays the same face: a text's layout for
  // its measure cost as much as the one that draws it.
  struct TextFace {
    platform::Font font;
    QString key;  // the face's QFont key
    QHash<QString, QSizeF> sizes;
    bool current = false;  // looked up in this pass
  };
  QHash<int, TextFace> text_faces_;
};
