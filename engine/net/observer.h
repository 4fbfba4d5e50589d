// IObserver: the engine's notification interface. A notifier calls OnObserve with a fixed topic
// text ("DnsManager", "HttpProxyManager", ...); what data points to depends on the topic.
// Observers are handed in as raw pointers and never owned.
#pragma once

class IObserver {
 public:
  virtual void OnObserve(const char* topic, void* data) = 0;
  virtual ~IObserver() = default;
};
