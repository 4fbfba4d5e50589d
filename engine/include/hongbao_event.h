// IHongbaoEvent: answers and notices of the gifts and tips service, raised by the room on the
// heartbeat thread. The slot order is part of the interface.
#pragma once

#include <list>
#include <string>

#include "hongbao_records.h"

class IHongbaoEvent {
 public:
  virtual void OnHongbaoCreate(int result, const std::string& id) = 0;
  virtual void OnHongbaoGrabHongbao(int result, const std::string& id, unsigned int amount) = 0;
  virtual void OnHongbaoQueryHongbaoList(const std::list<CHongbaoInfo>& list) = 0;
  virtual void OnHongbaoQueryHongbaoGrabList(const std::string& id, const std::list<CGrabInfo>& list) = 0;
  virtual void OnHongbaoQuerySelfGrabList(const std::list<CUserGrabInfo>& list) = 0;
  virtual void OnHongbaoQueryBalance(unsigned char ok, unsigned int balance) = 0;
  virtual void OnHongbaoComingNotify(const CHongbaoInfo& info) = 0;
  virtual void OnHongbaoGrabbedNotify(const std::string& id, const CGrabInfo& grab, int value) = 0;
  virtual void OnTipQueryTotalAmount(int result, unsigned int amount) = 0;
  virtual void OnTipQueryTopList(int result, const std::list<CTipInfo>& list) = 0;
  virtual void OnTipComingNotify(const CTipInfo& tip, int value) = 0;
  virtual void OnTipComingNotifyEx(const CTipInfoEx& tip, int value) = 0;

 protected:
  ~IHongbaoEvent() = default;
};
