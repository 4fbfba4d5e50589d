/*
 * Builds a media row on top of the base document cell and refills it from the media manager by
 * item id. A reset stores the id of the item it found, and the delete check and the delete press
 * later work from that stored id. The loop button is created once and then placed against the
 * owner label, which a reset hides but whose frame still fixes the button's position.
 */
#include "app/docpanel/qv_document_lod_cell.h"

#include "app/docpanel/qv_doc_panel_hooks.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/resources/image_data_factory.h"

using platform::Rect;

QVImageSourceRef QVDocumentLodCell::sourceWithName(const QString& name) {
  return QVImageDataFactory::sharedInstance().imageSourceWithName(name, QStringLiteral("png"));
}

void QVDocumentLodCell::installAllSubviews() {
  if (built_) return;
  QVDocumentItemCell::installAllSubviews();
  built_ = true;
  const Rect b = bounds();
  auto* loop = platform::make<QVBaseButton>(Rect((b.size.width - 16) / 2, (b.size.height - 13) / 2, 16, 13), this);
  if (const QVImageSourceRef source = sourceWithName(QStringLiteral("btnVideoLoop"))) {
    loop->setImageNormal(source->imageDataWithIndex(0));
    loop->setImageDisable(source->imageDataWithIndex(0));
    loop->setImageStateOn(source->imageDataWithIndex(1));
  }
  loop_button_ = loop;
  layoutAllSubviews();
}

void QVDocumentLodCell::layoutAllSubviews() {
  QVDocumentItemCell::layoutAllSubviews();
  // A layout that runs before the button is built, or without an owner label, leaves the button
  // where it is.
  if (loop_button_.isNull() || ownerNameLabel() == nullptr) return;
  const Rect l = ownerNameLabel()->frame();
  // With the label at y 10 and 20 high, the button gets y 10 + 20 - 13 - 2 = 15, so it ends two
  // points short of the label's far edge.
  loop_button_->setFrame(Rect(l.origin.x, l.origin.y + l.size.height - 13 - 2, 16, 13));
}

QString QVDocumentLodCell::resetDocumentByLodID(const QString& id) {
  resetDeleteButtonState();
  if (!loop_button_.isNull()) loop_button_->setHidden(false);
  setOwnerNameString(QStringLiteral(""));
  if (ownerNameLabel() != nullptr) ownerNameLabel()->setHidden(true);
  // An empty id is not looked up and takes the same path as an item the manager does not find.
  const YWLiveodItemPtr item = id.isEmpty() ? nullptr : QVDocPanelHooks::installed()->getLiveodItem(id);
  if (item != nullptr) {
    lod_id_ = id;
    setDocNameString(item->strName);
    icon_cell_ = item->type == 1 ? kIconLocalFile : kIconOther;
  } else {
    // Clearing the id keeps the delete check and the delete press from acting on the item shown
    // before.
    lod_id_ = QStringLiteral("");
    setDocNameString(QStringLiteral("插播不存在"));
    icon_cell_ = kIconMissing;
  }
  if (typeImage() != nullptr) {
    const QVImageSourceRef icons = sourceWithName(QStringLiteral("i.doc.icon"));
    typeImage()->setImageNormal(icons != nullptr ? icons->imageDataWithIndex(icon_cell_) : nullptr);
  }
  if (!loop_button_.isNull()) loop_button_->setState(item != nullptr && item->lodLoopState == 1 ? 1 : 0);
  return docNameString();
}

bool QVDocumentLodCell::canShowDeleteDocumentButton() {
  return QVDocPanelHooks::installed()->canDeleteLiveodItemWithLodID(lod_id_);
}

void QVDocumentLodCell::deleteDocumentItemPressed(const QVariant&) {
  QVariantMap info = deleteInfo("lodCell");
  info.insert(QStringLiteral("lodID"), lod_id_);
  info.insert(QStringLiteral("lodRow"), QString::number(rowIndex()));
  QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(QString::fromLatin1(kDeletePressedNotification),
                                                                      info, {}, false);
}
