#include "app/multimedia/qv_multi_title_view_manage.h"

QVMultiTitleViewManage* QVMultiTitleViewManage::sharedInstance() {
  static QVMultiTitleViewManage* manager = new QVMultiTitleViewManage();
  return manager;
}

void QVMultiTitleViewManage::install() { meetingCollaborators().titleViewManager = sharedInstance(); }
