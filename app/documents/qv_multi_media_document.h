// QVMultiMediaDocument: the multimedia area's document panel: one MyDocumentView filling it,
// handed to the document manager when the panel is made (and taken back when it goes). Main
// thread.
#pragma once

#include "app/documents/my_document_view.h"
#include "app/platform/appkit/view.h"

class QVMultiMediaDocument : public platform::View {
  Q_OBJECT
 public:
  ~QVMultiMediaDocument() override;
  void initWithFrame(const platform::Rect& frame) override;
  void setFrame(const platform::Rect& frame) override;
  MyDocumentView* documentView() const { return documentView_; }
  void installAllSubviews();
  void layoutAllSubviews();

 private:
  bool isInit_ = false;
  MyDocumentView* documentView_ = nullptr;
};
