#include "office/web/web_server.h"

#include <httplib.h>

#include <charconv>
#include <optional>

#include "office/web/html.h"
#include "office/web/pages.h"

namespace office {

namespace {

constexpr char kHtml[] = "text/html; charset=utf-8";

void NotFound(httplib::Response& response) {
    response.status = 404;
    response.set_content(PageFrame("Not found", "<p>There is no such page.</p>"), kHtml);
}

}  // namespace

WebServer::WebServer(ReportStore& store, const platform::Clock& clock)
    : store_(store), clock_(clock), server_(std::make_unique<httplib::Server>()) {}

WebServer::~WebServer() { Stop(); }

platform::Status WebServer::Start(const std::string& addressAndPort) {
    const std::size_t colon = addressAndPort.rfind(':');
    if (colon == std::string::npos) return platform::Status::InvalidArgument("the web page needs ADDRESS:PORT");
    std::string host = addressAndPort.substr(0, colon);
    const std::string portText = addressAndPort.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    int port = -1;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (error != std::errc() || end != portText.data() + portText.size() || port < 0 || port > 65535) {
        return platform::Status::InvalidArgument("the port must be a number from 0 to 65535: \"" + portText + "\"");
    }

    httplib::Server& s = *server_;
    s.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                           {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'"},
                           {"Cache-Control", "no-store"}});
    s.Get("/", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(YardsPage(store_), kHtml);
    });
    s.Get("/cars", [this](const httplib::Request& request, httplib::Response& response) {
        response.set_content(CarSearchPage(store_, request.get_param_value("car")), kHtml);
    });
    s.Get("/handhelds", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(HandheldsPage(store_, platform::SecondsSince1970(clock_.NowLocal())), kHtml);
    });
    s.Get("/reports", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(ReportsPage(store_), kHtml);
    });
    s.Get(R"(/reports/(\d{1,15}))", [this](const httplib::Request& request, httplib::Response& response) {
        const std::optional<std::string> page = ReportPage(store_, std::stoll(request.matches[1]));
        if (!page) return NotFound(response);
        response.set_content(*page, kHtml);
    });
    s.Get(R"(/reports/(\d{1,15})/original)", [this](const httplib::Request& request, httplib::Response& response) {
        const std::int64_t id = std::stoll(request.matches[1]);
        const std::optional<StoredReport> report = store_.Report(id);
        if (!report) return NotFound(response);
        // The name the file arrived under is the sender's; the download is named after the report instead.
        response.set_header("Content-Disposition", "attachment; filename=\"report-" + std::to_string(id) + ".txt\"");
        response.set_content(report->original, "application/octet-stream");
    });
    s.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 404) NotFound(response);
    });

    port_ = port == 0 ? s.bind_to_any_port(host) : (s.bind_to_port(host, port) ? port : -1);
    if (port_ < 0) {
        port_ = 0;
        return platform::Status::IoError("cannot serve the web page on " + addressAndPort);
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    return platform::Status::Ok();
}

void WebServer::Stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

}  // namespace office
