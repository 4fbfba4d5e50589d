/*
 * Forwards decoded frames under the bound user ID; without a facade a frame is dropped and still
 * answered with 0.
 */
#include "engine/modules/video/video_render.h"

#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

int CVideoRender::OnVideoData(const VideoDisPlayParam& param, void* data, int len) {
  // Loaded once, so the ID checked is the ID forwarded even when SetUserID runs meanwhile.
  const long long userId = m_llUserID.load();
  if (userId == 0) return 10001;
  if (CorvaneImpl* facade = Singleton<CorvaneImpl>::existing())
    facade->OnVideoData4Render(userId, param.Width, param.Height, param.PixFmt, param.DisplayRatio, data, len);
  return 0;
}
