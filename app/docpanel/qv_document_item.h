// QVDocumentItem: one row of the document panel: a media item, a document or whiteboard, or a
// running upload of a local file. A plain record shared through std::shared_ptr; main thread.
// The rule by which a document's name ends the upload of a file is in app/util/qv_document_names.h.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <memory>

#include "app/util/qv_document_names.h"

class QVDocumentItem {
 public:
  // itemType values.
  static constexpr int64_t kLodItem = 1;
  static constexpr int64_t kDocument = 2;
  static constexpr int64_t kLodUpload = 4;
  static constexpr int64_t kDocUpload = 8;

  QString itemID;
  int64_t itemType = 0;
  int64_t itemState = 0;
  QString itemName;       // uploads only
  QString itemOwnerName;  // uploads only

  // The display name: the document's or media item's name from its manager, or the upload's.
  QString itemNameString() const;
  bool isUpload() const { return itemType == kLodUpload || itemType == kDocUpload; }
};

using QVDocumentItemPtr = std::shared_ptr<QVDocumentItem>;

