/*
 * Sets the panel factory before registering the window controller, so that a registered controller
 * can already build its panel.
 */
#include "app/chat/chat_installation.h"

#include "app/chat/qv_meeting_chat_view.h"
#include "app/chatwidgets/qv_chat_window_controller.h"

void QVInstallChat() {
  QVChatWindowController::setPanelFactory(
      [](const platform::Rect& frame) -> QVView* { return platform::make<QVMeetingChatView>(frame); });
  QVChatWindowController::registerWithCoordinator();
}
