/*
 * Creates the one process-wide table on first use, with every slot null.
 */
#include "app/bridge/meeting_collaborators.h"

YWMeetingCollaborators& meetingCollaborators() {
  static YWMeetingCollaborators table;
  return table;
}
