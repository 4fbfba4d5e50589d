/*
 * Makes one document view, registers it with the shared document manager and resizes it to fill
 * the panel whenever the panel's frame is set.
 */
#include "app/documents/qv_multi_media_document.h"

#include "app/documents/yw_doc_manager.h"

QVMultiMediaDocument::~QVMultiMediaDocument() {
  YWDocManager* manager = YWDocManager::shareDocumentManager();
  // Clears the registration only while it is still this panel's view, so a newer panel's view
  // stays registered when an older panel is destroyed.
  if (manager->documentView() == documentView_) manager->setDocumentView(nullptr);
}

void QVMultiMediaDocument::initWithFrame(const platform::Rect& frame) {
  platform::View::initWithFrame(frame);
  installAllSubviews();
  YWDocManager::shareDocumentManager()->setDocumentView(documentView_);
}

void QVMultiMediaDocument::installAllSubviews() {
  if (isInit_) return;
  isInit_ = true;
  documentView_ = platform::make<MyDocumentView>(bounds(), this);
}

void QVMultiMediaDocument::setFrame(const platform::Rect& frame) {
  platform::View::setFrame(frame);
  layoutAllSubviews();
}

void QVMultiMediaDocument::layoutAllSubviews() {
  if (documentView_) documentView_->setFrame(platform::Rect(0, 0, frame().size.width, frame().size.height));
}
