// AnnoStrokeTrace: a measurement switch for stroke latency. With PELTRIX_ANNO_TRACE=1 in the
// environment, each layer writes one line to standard error per pen event,
//   "anno-trace <steady ms> <event> <points>"
// with the steady clock (shared by the processes of one machine) in milliseconds:
//   down, drag, up  the local user's mouse on a pen or highlighter stroke; <points> is how many
//                   points the stroke holds with that event (the press is the first);
//   shown<step>     the first paint of the layer after a received stroke step (1 begin, 2 add,
//                   3 end); <points> is how many points of that stroke had arrived.
// Off (the default), nothing is kept or written. Main thread only, one per layer.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdio>

class AnnoStrokeTrace {
 public:
  AnnoStrokeTrace();
  // Tests: on or off, writing to out.
  AnnoStrokeTrace(bool enabled, std::FILE* out) : enabled_(enabled), out_(out) {}
  bool enabled() const { return enabled_; }
  // The local stroke: its press, each move and its release.
  void pressed();
  void moved();
  void released();
  // A step of someone else's stroke arrived with that many points; shown at the next paint.
  void received(const QString& key, int stepType, qsizetype points);
  // A redraw-all drew a stroke still arriving from its merged record, `points` in all: a
  // stroke whose begin was received and that grew or ended since counts as a step received (a
  // highlighter's later steps reach the layer only this way, as redraws of the whole page).
  void rebuilt(const QString& key, int stepType, qsizetype points);
  // The layer painted: every step received since the last paint is now on screen.
  void painted();

 private:
  void write(const char* event, int step, qsizetype points) const;

  struct Step {
    int stepType;
    qsizetype points;
  };
  bool enabled_ = false;
  std::FILE* out_ = stderr;
  qsizetype local_points_ = 0;
  QHash<QString, qsizetype> arrived_;  // points of each stroke still arriving
  QList<Step> unshown_;
};
