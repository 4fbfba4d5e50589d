// The Sec-WebSocket-Accept answer to a Sec-WebSocket-Key (RFC 6455 section 4.2.2): the HTTP
// acceptor writes it on the server side, the WebSocket client checks it.
#pragma once

#include <string>

inline constexpr const char* kWebSocketAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::string WebSocketAcceptFor(const std::string& key);
