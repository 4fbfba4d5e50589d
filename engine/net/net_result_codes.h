// Result codes of the network layer, beside the engine's 10001 to 10017.
#pragma once

#define RV_ERROR_NETWORK_SOCKET_ERROR 20001     // a socket call failed or the connection was lost
#define RV_ERROR_NETWORK_DNS_FAILURE 20002      // a host name did not resolve
#define RV_ERROR_NETWORK_CONNECT_ERROR 20004    // a connect attempt could not start
#define RV_ERROR_NETWORK_CONNECT_TIMEOUT 20005  // a connect attempt ran out of time
#define RV_ERROR_NETWORK_PORT_CLOSED 20012      // a UDP transport has left its port
#define RV_ERROR_NETWORK_DATA_UNSENT 20013      // a close dropped data the transport had accepted

// 10010 in the network layer: the answer follows, through the caller's observer or sink.
#define RV_ERROR_ANSWER_LATER 10010
