#include "app/docpanel/qv_doc_panel_hooks.h"

namespace {

QVDocPanelHooks*& current() {
  static QVDocPanelHooks* hooks = nullptr;  // main thread only
  return hooks;
}

}  // namespace

QVDocPanelHooks* QVDocPanelHooks::installed() {
  static QVDocPanelHooks none;
  return current() != nullptr ? current() : &none;
}

void QVDocPanelHooks::install(QVDocPanelHooks* hooks) { current() = hooks; }
