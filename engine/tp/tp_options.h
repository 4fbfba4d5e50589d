// Option ids that the TP layer answers itself (GetOption / SetOption of a TP connection), beside
// the transport ids it also answers (1007, 1014, 1016, 1017). Every other id goes to the lower
// transport.
#pragma once

#include "engine/net/transport_options.h"

enum : unsigned int {
  TP_OPT_TRANSPORT_TYPE = TP_OPT_TRANSPORT_TRAN_TYPE,  // get u32: the connection type bits
  TP_OPT_KEEPALIVE_INTERVAL = 1015,                    // u16 seconds, 1 to 65
  TP_OPT_MULTICAST_ID = TP_OPT_LB_GROUP_ID,            // get std::string: the group text
  TP_OPT_BANDWIDTH = 1018,                             // set u32 bytes per second, 0xFFFFFFFF unlimited
  TP_OPT_RTT = 1023,                                   // get u32 milliseconds
  TP_OPT_RESERVED_1025 = 1025,                         // refused with RV_ERROR_NOT_IMPLEMENTED
  TP_OPT_LOSS_RATE = 1026,                             // get u32 percent, round-trip mode only
  TP_OPT_RTT2_ENABLE = 1027,                           // set u8
  TP_OPT_RECENT_LOSS_RATE = 1028,                      // get u32 percent, round-trip mode only
  TP_OPT_SEND_TOTAL = 1050,  // get u32: bytes handed to the lower transport, headers included; wraps
};
