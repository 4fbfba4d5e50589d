// The gallery's "Telephony" page: the call-my-phone panel, the claim-host and rename dialogs as
// their windows show them, and buttons that show the blue notice and the red warning banner over
// a panel's title strip. Main thread.
#pragma once

#include <QtWidgets/QWidget>

namespace gallery {

QWidget* makeTelephonyPage();

}  // namespace gallery
