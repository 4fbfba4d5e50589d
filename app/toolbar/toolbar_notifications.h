// The names of the notifications the tool bar and its items post. Each carries its data as a
// dictionary in the notification's object (numbers as decimal texts); userInfo is nil.
#pragma once

namespace QVToolBarNotif {
inline constexpr char leftToolBarItem_leftButtonDidPressed_[] = "leftToolBarItem_leftButtonDidPressed:";
inline constexpr char leftToolBarItem_rightButtonDidPressed_[] = "leftToolBarItem_rightButtonDidPressed:";
inline constexpr char leftToolBarItem_netStateIsMouseEntered_[] = "leftToolBarItem_netStateIsMouseEntered:";
inline constexpr char leftToolBarItem_netStateIsMouseExited_[] = "leftToolBarItem_netStateIsMouseExited:";
inline constexpr char leftToolBarItem_resetNetStateImage_[] = "leftToolBarItem_resetNetStateImage:";
inline constexpr char leftToolBarItem_rightMenuItemDidPressed_[] = "leftToolBarItem_rightMenuItemDidPressed:";
}  // namespace QVToolBarNotif
