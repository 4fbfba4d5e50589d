// The state rules of the artwork: a sheet's normal form is drawn, and its other states are made
// from it by one rule each (art/README.md), so every sheet changes state the same way.
#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

namespace art {

// In the order of a sheet's cells.
enum class State { Normal, Over, Down, Checked, Disabled };
constexpr int kStateCount = 5;

// "normal", "over", "down", "checked", "disabled"; false for any other word.
bool stateNamed(const QString& word, State* state);

// The picture in the state: over lighter, down darker, checked towards the primary by its
// darkness (white stays white; a form already in the primary goes darker), disabled at reduced
// opacity. Any format in, premultiplied out.
QImage applyState(const QImage& normal, State state);

}  // namespace art
