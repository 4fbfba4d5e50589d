// What the document manager asks of the document view (MyDocumentView): draw a page, step its
// animation, draw one annotation, clear what is shown, the memory-warning flag it clears before
// each draw, and the word that a page's data has come. Main thread.
#pragma once

#include "app/docmodel/yw_doc_records.h"

class YWDocumentViewBase {
 public:
  virtual ~YWDocumentViewBase() = default;
  virtual bool memoryWarning() const = 0;
  virtual void setMemoryWarning(bool warning) = 0;
  // A page of null draws the blank page.
  virtual void drawPage(const YWDocPagePtr& page, bool reset) = 0;
  virtual void goToAnimationStep(int step) = 0;
  virtual void drawAnno(const YWAnnoBasePtr& anno, const YWDocPagePtr& page) = 0;
  virtual void clearLastPageAndAnno() = 0;
  // A page's data has come: the view may make its set-up for drawing pages now.
  virtual void pageDataArrived() {}
};
