// The meeting window's chat preview: a received message, while the chat window is hidden, is
// shown in the new-message popover at the tool bar's chat item. Main thread, once at start.
#pragma once

void QVInstallChatPreviewPresenter();
