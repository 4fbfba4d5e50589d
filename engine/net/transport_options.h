// Transport option ids for ITransport::SetOption and GetOption, each with the type its value
// pointer points to. An id a transport does not know gives RV_ERROR_INVALID_ARG; one it cannot serve 10004.
// A wrapping transport answers its own ids and passes the others down.
#pragma once

enum : unsigned int {
  TP_OPT_TRANSPORT_FIO_NREAD = 1001,    // get int: bytes ready to read
  TP_OPT_TRANSPORT_SOCK_HANDLE = 1003,  // get int; set -1 only: forget the socket without closing it
  TP_OPT_TRANSPORT_HANDLE = TP_OPT_TRANSPORT_SOCK_HANDLE,
  TP_OPT_TRANSPORT_LOCAL_ADDR = 1004,   // get CNetAddress
  TP_OPT_TRANSPORT_PEER_ADDR = 1005,    // get and set CNetAddress
  TP_OPT_TRANSPORT_SOCK_ALIVE = 1006,   // get one byte, a boolean
  TP_OPT_TRANSPORT_TRAN_TYPE = 1007,    // get int: TRANSPORT_TYPE_*
  TP_OPT_TRANSPORT_KEEPALIVE = 1008,    // set int used as boolean
  TP_OPT_TRANSPORT_RCV_BUF_LEN = 1009,  // get and set int
  TP_OPT_TRANSPORT_SND_BUF_LEN = 1010,  // get and set int
  TP_OPT_TRANSPORT_LOWER = 1011,        // get ITransport*: what a thread proxy wraps (no reference)
  TP_OPT_TRANSPORT_INNER = TP_OPT_TRANSPORT_LOWER,
  TP_OPT_TRANSPORT_TOS = 1012,          // set int
  TP_OPT_BIND_THREAD = 1014,            // set CBindThreadOptParam; get OS_THREAD_ID
  TP_OPT_LB_STRATEGY = 1016,            // get int (LBStrategy)
  TP_OPT_LB_GROUP_ID = 1017,            // get std::string
  TP_OPT_TRANSPORT_RECV_RATE = 1019,    // get int, bytes per second
  TP_OPT_TRANSPORT_SEND_RATE = 1020,    // get int, bytes per second
  TP_OPT_TRANSPORT_QOS = 1021,          // set int
  TP_OPT_TRANSPORT_TCP_NODELAY = 1022,  // set int used as boolean
  TP_OPT_TRANSPORT_NODELAY = TP_OPT_TRANSPORT_TCP_NODELAY,
  TP_OPT_TRANSPORT_FORCE_SEND = 1024,  // set, value not read: try the next send at once
  TP_OPT_TRANSPORT_RCV_LOWAT = 1033,   // set int
  TP_OPT_TRANSPORT_NOOP = 1034,        // accepted by TCP without effect
};

// Values of TP_OPT_TRANSPORT_TRAN_TYPE.
enum : int { TRANSPORT_TYPE_TCP = 1, TRANSPORT_TYPE_UDP = 2, TRANSPORT_TYPE_HTTP = 4 };
