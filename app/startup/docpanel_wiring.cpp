#include "app/startup/docpanel_wiring.h"

#include "app/multimedia/yw_lod_manager.h"

void installDocPanelWiring() { YWLodManager::install(); }
