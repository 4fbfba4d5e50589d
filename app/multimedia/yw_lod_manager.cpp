#include "app/multimedia/yw_lod_manager.h"

YWLodManager* YWLodManager::sharedInstance() {
  static YWLodManager* manager = new YWLodManager();
  return manager;
}

void YWLodManager::install() { meetingCollaborators().lodManager = sharedInstance(); }
