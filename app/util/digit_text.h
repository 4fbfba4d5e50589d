// The digit tests of the dialogs' number fields (ports, passwords, meeting numbers): whether a
// text is made only of the ASCII digits, and a text's digits alone. Pure functions; any thread.
#pragma once

#include <QtCore/QString>

namespace digit_text {

// NO for an empty text; YES when every character is one of 0 to 9 (the matches of "[0-9]"
// counted against the length).
bool isAllDigits(const QString& text);
// The digits 0 to 9 of the text in their order; the empty text when there are none.
QString digitsOnly(const QString& text);

}  // namespace digit_text
