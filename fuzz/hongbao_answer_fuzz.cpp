// The gifts, tips and praise service's JSON answers: the first byte picks the request the
// answer belongs to (1 to 14), the rest is the body. Each answer must reach the sink exactly
// once, whatever the body holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/gifts/hongbao_imp.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Every callback adds to the same counter, so the final check proves how many answers arrived, not
// that the callback matched the request type.
class CountingSink : public IHongBaoSink {
 public:
  void OnQueryBalance(int, unsigned int) override { ++calls; }
  void OnCreateHongbaoResult(int, const std::string&) override { ++calls; }
  void OnGrabHongbao(int, const std::string&, unsigned int) override { ++calls; }
  void OnQueryHongbaoList(const std::list<CHongbaoInfo>& list) override { Count(list); }
  void OnQueryHongbaoGrabList(const std::string&, const std::list<CGrabInfo>& list) override { Count(list); }
  void OnQuerySelfGrabList(const std::list<CUserGrabInfo>& list) override {
    // An entry without an ID must be dropped before the list reaches the sink.
    for (const CUserGrabInfo& g : list) Check(!g.strHongbaoId.empty());
    Count(list);
  }
  void OnQueryTipTotalAmount(int, unsigned int) override { ++calls; }
  void OnQueryTipTopList(int, const std::list<CTipInfo>& list) override { Count(list); }
  void OnSetPraiseInfo(int, const std::string&, CPraiseUserInfo&) override { ++calls; }
  void OnGetPraiseInfo(int, const std::string&, CPraiseUserInfo&) override { ++calls; }
  void OnSendPraise(int, const std::string&, CPraiseUserInfo&) override { ++calls; }
  void OnGetPraiseTotal(int, const std::string&, unsigned int) override { ++calls; }
  void OnGetPraiseRecvList(int, const std::string&, const std::list<CPraiseInfo>& list) override { Count(list); }
  int calls = 0;

 private:
  template <class L>
  void Count(const L& list) {
    // The body is shorter than 200000 bytes, so a list this long would hold more entries than the
    // input has bytes.
    Check(list.size() < 1000000);
    ++calls;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The selector byte must exist, or size - 1 below would wrap; a single byte gives an empty body.
  if (size < 1 || size > 200000) return 0;
  CountingSink sink;
  // The sink is declared first and so outlives the client that holds its address.
  CSmartPointer<CHongbaoImp> client(new CHongbaoImp("http://127.0.0.1:1/", "c", 1, 2, ServiceType{}, "", "", &sink));
  CHongbaoImp::CRequestInfo info;
  // Byte 0 gives type 1, 13 gives 14, and 14 wraps round to 1.
  info.type = 1 + data[0] % 14;
  info.id = "x";
  info.value = 5;
  client->HandleAnswer(info, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  // Zero would mean a request left without an answer, two a result reported twice.
  Check(sink.calls == 1);
  return 0;
}
