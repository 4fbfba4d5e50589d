// The gallery's "Chat" page: the chat widgets: the input with its placeholder and with styled
// text, the clickable names, the target pop-up, the style bar with bold and red
// chosen, the annotation pen picker, the rich text view with a framed picture, and the bubble
// view with other people's and the user's own messages.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeChatPage();

}  // namespace gallery
