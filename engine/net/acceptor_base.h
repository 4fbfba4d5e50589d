// CAcceptorBase: the common part of the TCP and UDP acceptors: an IAcceptor with a reference
// count under its own mutex (any thread may count; the last release deletes at once).
#pragma once

#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/net/connector.h"

class CAcceptorBase : public IAcceptor, public CReferenceControlT<CMutexWrapper> {
 public:
  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 0; }

 protected:
  IAcceptorConnectorSink* m_sink = nullptr;
};
