/*
 * Creates each converter on first use, never deletes it, and hands both to the bridge through
 * meetingCollaborators() when install is called.
 */
#include "app/documents/yw_doc_converter.h"

YWDocConverter* YWDocConverter::sharedInstance() {
  static YWDocConverter* converter = new YWDocConverter();
  return converter;
}

YWAnnoConverter* YWAnnoConverter::sharedInstance() {
  static YWAnnoConverter* converter = new YWAnnoConverter();
  return converter;
}

void YWDocConverter::install() {
  meetingCollaborators().docConverter = sharedInstance();
  meetingCollaborators().annoConverter = YWAnnoConverter::sharedInstance();
}
