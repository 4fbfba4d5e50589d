// Response parsing: the engine's parser beside Debian's http-parser (libhttp-parser-dev) on
// canned responses with a Content-Length body and with chunked bodies of 100-byte and 64 KiB
// chunks. Both keep the header fields and collect the body, so both do the same work.
#include <benchmark/benchmark.h>
#include <http_parser.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/http/http_parser.h"

namespace {

// Each line ends in CRLF but the blank line that closes a head is left out, so the two builders
// below can add their own framing header and then close it.
const char kHead[] =
    "HTTP/1.1 200 OK\r\n"
    "Server: nginx/1.22.1\r\n"
    "Date: Wed, 16 Dec 2026 15:00:00 GMT\r\n"
    "Content-Type: application/octet-stream\r\n"
    "Last-Modified: Wed, 16 Dec 2026 14:00:00 GMT\r\n"
    "Connection: keep-alive\r\n"
    "ETag: \"6761f2a0-1000\"\r\n"
    "Accept-Ranges: bytes\r\n"
    "Cache-Control: max-age=60\r\n";

// The announced length and the body come from the same number, so the parser finishes exactly at
// the last byte: 4096 gives "Content-Length: 4096" and 4096 times 'b'.
std::string LengthResponse(size_t body) {
  return std::string(kHead) + "Content-Length: " + std::to_string(body) + "\r\n\r\n" + std::string(body, 'b');
}

std::string ChunkedResponse(size_t chunk, size_t count) {
  std::string out = std::string(kHead) + "Transfer-Encoding: chunked\r\n\r\n";
  char size[32];
  // Chunk sizes travel in hexadecimal: 100 is written as "64", 65536 as "10000".
  snprintf(size, sizeof(size), "%zx\r\n", chunk);
  for (size_t i = 0; i < count; ++i) out += size + std::string(chunk, 'c') + "\r\n";
  // The zero-size chunk and the empty line after it end the body; without them neither parser
  // would report a finished message.
  return out + "0\r\n\r\n";
}

std::string Canned(int which) {
  switch (which) {
    case 0:
      return LengthResponse(4096);
    case 1:
      return ChunkedResponse(100, 100);
    default:
      return ChunkedResponse(65536, 16);
  }
}

// The parser template calls back into this type; the benchmark learns of completion from
// IsFinished() instead, so the callback stays empty.
struct Handle {
  void OnResponseFinished() {}
};

void Ours(benchmark::State& state) {
  std::string response = Canned(static_cast<int>(state.range(0)));
  CHttpResponseHeaderMgr head;
  Handle handle;
  CHttpParserT<CHttpResponseHeaderMgr, Handle> parser(head, &handle);
  for (auto _ : state) {
    parser.Clear();
    // Wraps the string's own bytes without handing them over, so response must outlive the
    // package.
    CDataPackage pkg(static_cast<unsigned>(response.size()), response.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(response.size()));
    if (parser.Analyse(pkg) != RV_OK || !parser.IsFinished()) state.SkipWithError("not parsed");
    benchmark::DoNotOptimize(parser.Content().size());
  }
  state.SetItemsProcessed(state.iterations());
  // Counts whole responses, with head and chunk framing, not just the body bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * response.size()));
}

struct PeerMessage {
  std::vector<std::pair<std::string, std::string>> fields;
  std::string body;
  bool complete = false;
};

int OnField(http_parser* p, const char* at, size_t len) {
  auto* m = static_cast<PeerMessage*>(p->data);
  // http_parser may deliver a name in pieces. A last pair that already has a value means a new
  // header begins; otherwise the piece continues the current name. This works because each canned
  // header has a non-empty value.
  if (m->fields.empty() || !m->fields.back().second.empty()) m->fields.emplace_back();
  m->fields.back().first.append(at, len);
  return 0;
}
int OnValue(http_parser* p, const char* at, size_t len) {
  // A value follows its name, so back() is the pair OnField opened.
  static_cast<PeerMessage*>(p->data)->fields.back().second.append(at, len);
  return 0;
}
int OnBody(http_parser* p, const char* at, size_t len) {
  static_cast<PeerMessage*>(p->data)->body.append(at, len);
  return 0;
}
int OnComplete(http_parser* p) {
  static_cast<PeerMessage*>(p->data)->complete = true;
  return 0;
}

void Peer(benchmark::State& state) {
  std::string response = Canned(static_cast<int>(state.range(0)));
  http_parser_settings settings;
  http_parser_settings_init(&settings);
  settings.on_header_field = OnField;
  settings.on_header_value = OnValue;
  settings.on_body = OnBody;
  settings.on_message_complete = OnComplete;
  PeerMessage message;
  http_parser parser;
  for (auto _ : state) {
    message.fields.clear();
    message.body.clear();
    message.complete = false;
    // One parser object serves all passes, so its state must go back to the start of a response
    // each time.
    http_parser_init(&parser, HTTP_RESPONSE);
    parser.data = &message;
    size_t n = http_parser_execute(&parser, &settings, response.data(), response.size());
    // A short count means a parse error; a cut-off body would be consumed in full yet leave
    // complete false, so both are checked.
    if (n != response.size() || !message.complete) state.SkipWithError("not parsed");
    benchmark::DoNotOptimize(message.body.size());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * response.size()));
}

}  // namespace

// 0: Content-Length 4 KiB body; 1: 100 chunks of 100 bytes; 2: 16 chunks of 64 KiB.
BENCHMARK(Ours)->Name("BM_ParseResponse_Ours")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(Peer)->Name("BM_ParseResponse_Peer")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_MAIN();
