#include "engine/tp/tests/tp_test_support.h"

#include <algorithm>
#include <cstring>

namespace corvane_test {

Bytes Pattern(size_t n, uint8_t first) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i * 7);
  return b;
}

Bytes U32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

Bytes DataPdu(const Bytes& payload) {
  if (payload.size() < 256) return Bytes{4, static_cast<uint8_t>(payload.size())} + payload;
  return Bytes{5} + U32(static_cast<uint32_t>(payload.size())) + payload;
}

Bytes Flatten(const CDataPackage& package) {
  Bytes out;
  for (const CDataPackage* p = &package; p; p = p->GetNext()) {
    out.insert(out.end(), p->GetTopLevelReadPtr(), p->GetTopLevelReadPtr() + p->GetTopLevelLength());
  }
  return out;
}

unsigned CountBlocks(const CDataPackage& package) {
  unsigned n = 0;
  for (const CDataPackage* p = &package; p; p = p->GetNext()) n += p->GetTopLevelLength() != 0;
  return n;
}

void Deliver(ITransportSink& sink, ITransport* lower, const Bytes& bytes, Delivery how) {
  if (how == Delivery::kBorrowed) {
    // A window onto memory the transport reuses: the receiver must not keep pointing at it.
    std::vector<char> borrowed(bytes.begin(), bytes.end());
    CDataPackage window(static_cast<unsigned>(borrowed.size()), borrowed.data(), CDataPackage::DONT_DELETE,
                        static_cast<unsigned>(borrowed.size()));
    sink.OnReceive(window, lower);
    std::fill(borrowed.begin(), borrowed.end(), static_cast<char>(0xEE));
    return;
  }
  CDataPackage block(static_cast<unsigned>(bytes.size()));
  block.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  sink.OnReceive(block, lower);
}

int FakeLowerTransport::SendData(CDataPackage& data) {
  ++m_sendCalls;
  const Bytes all = Flatten(data);
  size_t n = all.size();
  if (m_room >= 0) n = std::min<size_t>(n, static_cast<size_t>(m_room));
  m_wire.insert(m_wire.end(), all.begin(), all.begin() + static_cast<long>(n));
  if (m_room >= 0) m_room -= static_cast<long>(n);
  // Like the TCP transport: a package sent whole is left untouched, otherwise it keeps the rest.
  if (n == all.size()) return 0;
  data.AdvancePackageReadPtr(static_cast<unsigned>(n));
  return RV_ERROR_WOULD_BLOCK;
}

int FakeLowerTransport::SetOption(unsigned int option, void*) {
  m_setOptions.push_back(option);
  return 0;
}

int FakeLowerTransport::GetOption(unsigned int option, void*) {
  return option == TP_OPT_TRANSPORT_PEER_ADDR ? 0 : RV_ERROR_INVALID_ARG;
}

void FakeLowerTransport::Drain(long room) {
  m_room = room;
  if (m_sink) m_sink->OnSend(this);
}

void RecordingSink::OnReceive(CDataPackage& data, ITransport* transport) {
  m_blocks.push_back(Flatten(data));
  m_blockHeaders.push_back(CountBlocks(data));
  m_lastTransport = transport;
}

}  // namespace corvane_test
