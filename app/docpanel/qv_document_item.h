// QVDocumentItem: one row of the document panel: a media item, a document or whiteboard, or a
// running upload of a local file. A plain record shared through std::shared_ptr; main thread.
// Also the rule by which a document's name ends the upload of a file.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <memory>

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

// Whether a document name and an upload's file name name the same file: equal, or equal once
// one of them loses its last extension ("report" and "report.pptx"), as the server may publish
// a converted file under its name without the extension. A bare prefix never matches.
bool QVDocumentNamesMatch(const QString& a, const QString& b);
