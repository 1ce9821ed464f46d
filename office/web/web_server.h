#pragma once

#include <memory>
#include <string>
#include <thread>

#include "office/store/report_store.h"
#include "platform/clock.h"
#include "platform/status.h"

namespace httplib {
class Server;
}

namespace office {

// The office's read-only web page: GET (and HEAD) of the pages of web/pages.h and of each report's original
// file; every other method or address is refused. Served on threads of its own; the store serialises what
// they read.
class WebServer {
  public:
    WebServer(ReportStore& store, const platform::Clock& clock);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds "ADDRESS:PORT" (port 0 takes a free one) and starts serving. The error text when it cannot.
    platform::Status Start(const std::string& addressAndPort);
    int Port() const { return port_; }
    void Stop();

  private:
    ReportStore& store_;
    const platform::Clock& clock_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace office
