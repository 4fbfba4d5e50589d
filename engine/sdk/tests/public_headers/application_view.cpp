// Built with engine/include as its only project include folder, as the application's build
// sees the engine: the public headers must stand on their own.
#include "corvane.h"
#include "video_data_sink.h"

namespace {

// Every event interface can be implemented and every record made from these headers alone.
class Routine final {
 public:
  static IRoutine* Get() { return static_cast<IRoutine*>(RoutineInstance(nullptr)); }
};

[[maybe_unused]] void Use() {
  IRoutine* routine = Routine::Get();
  ExtraInitParam extra;
  routine->SetExtraInitParam(&extra);
  std::vector<IDCInfo> list;
  routine->RoomIDCGetList(list);
  CVoteGroup group;
  routine->VoteAdd(&group);
  LiveodItem item("name", "id", 1);
  CQaQuestion question;
  CHongbaoInfo gift;
  // The document model is whole in the headers: documents, pages and every annotation kind.
  RtDocument doc;
  doc.pages.push_back(new RtPage);
  RtAnnoFreepenF pen;
  pen.points.push_back(POINT_F{1.5f, 2.5f});
  doc.pages.front()->appendAnno(pen.copy());
  routine->DocAddAnnotation(doc.id, doc.pages.front()->id, &pen);
  // The camera's frames reach the engine through its frame receiver.
  struct Camera final {
    int Push(IVideoDataSink* sink) {
      VideoParam frame;
      frame.Width = 2;
      frame.Height = 2;
      frame.PixFmt = 2;
      unsigned char pixels[16] = {};
      return sink->OnVideoData(frame, pixels, sizeof(pixels));
    }
  };
  (void)&Camera::Push;
  UserInfo* me = routine->GetMyUserInfo();
  (void)me;
  (void)item;
  (void)question;
  (void)gift;
  RoutineRelease();
}

}  // namespace
