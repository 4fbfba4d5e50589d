// The texts more than one dialog shows.
#pragma once

namespace telephony_texts {

inline constexpr char kNoUserID[] = "用户标识不能为空，请先确认用户是否已经入会";

}  // namespace telephony_texts
