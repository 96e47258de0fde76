/*
 * Wraps a cpp-httplib server so that callers deal only in plain request and answer structs. open()
 * does all the setup: it picks a TLS or plain server, applies the limits and default headers,
 * mounts the site folder, routes the API paths to the handler and binds the port. run() then
 * blocks serving on that bound socket, and stop() makes it return. Both use the server that open()
 * creates, so open() has to succeed first.
 */
#include "platform/http_service.h"

#include <httplib.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>

namespace platform {

namespace {

constexpr int Backlog = 1024;

}  // namespace

// Defined here so that the header needs no httplib types.
struct HttpService::Library {
    std::unique_ptr<httplib::Server> server;
};

// A linear scan in which the first match wins. An absent header and an empty one both give "", so
// use hasHeader() to tell them apart.
std::string HttpRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return "";
}

bool HttpRequest::hasHeader(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return true;
    return false;
}

// Unlike header names, parameter names must match in case too.
std::string HttpRequest::parameter(const std::string& name) const {
    for (const auto& [key, value] : query)
        if (key == name) return value;
    return "";
}

bool HttpRequest::hasParameter(const std::string& name) const {
    for (const auto& [key, value] : query)
        if (key == name) return true;
    return false;
}

HttpService::HttpService(HttpSettings s, Handler api)
    : settings(std::move(s)), handler(std::move(api)), library(std::make_unique<Library>()) {}

// Must stay in this file: destroying the unique_ptr needs the complete Library type.
HttpService::~HttpService() = default;

// The certificate alone decides; a key without one leaves the server on plain HTTP.
bool HttpService::tls() const { return !settings.tlsCertificate.empty(); }

std::string HttpService::open() {
    if (tls()) {
        auto secure = std::make_unique<httplib::SSLServer>(settings.tlsCertificate.c_str(),
                                                           settings.tlsKey.c_str());
        if (!secure->is_valid())
            return "the TLS certificate " + settings.tlsCertificate + " or key " + settings.tlsKey +
                   " cannot be used";
        library->server = std::move(secure);
    } else {
        library->server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *library->server;
    const std::size_t threads = settings.threads;
    // The library calls this when it starts to listen, after open() has returned, so the count is
    // captured by value.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_payload_max_length(settings.maxBodyBytes);
    server.set_keep_alive_max_count(100);
    server.set_keep_alive_timeout(2);
    server.set_read_timeout(10);
    server.set_write_timeout(10);
    httplib::Headers every;
    for (const auto& [name, value] : settings.everyResponse) every.emplace(name, value);
    server.set_default_headers(every);
    if (!settings.siteFolder.empty() && !server.set_mount_point("/", settings.siteFolder))
        return "the site folder " + settings.siteFolder + " cannot be read";
    const bool secure = tls();
    // Runs on the pool's threads, so the handler can be called for several requests at once.
    auto serve = [this, secure](const httplib::Request& in, httplib::Response& out) {
        HttpRequest request;
        request.method = in.method;
        request.path = in.path;
        for (const auto& [name, value] : in.params) request.query.emplace_back(name, value);
        for (const auto& [name, value] : in.headers) request.headers.emplace_back(name, value);
        request.body = in.body;
        request.remoteAddress = in.remote_addr;
        request.tls = secure;
        HttpResponse answer = handler(request);
        out.status = answer.status;
        for (const auto& [name, value] : answer.headers) out.set_header(name, value);
        // A 304 answer carries no body, so whatever the handler put there is dropped.
        if (answer.status != 304) out.set_content(answer.body, answer.contentType);
    };
    const char* api = R"(/api/.*)";
    server.Get(api, serve);
    server.Post(api, serve);
    server.Put(api, serve);
    server.Delete(api, serve);
    server.Patch(api, serve);
    // The library listens with a backlog of 5: a class whose tablets all connect at once
    // would have its connections dropped and retried a second later. The socket is listened
    // on again with room for a school's worth (Linux takes the new length).
    int listening = -1;
    // Called while binding, inside open(), so the reference to the local is still good.
    server.set_socket_options([&listening](socket_t fd) {
        httplib::default_socket_options(fd);
        // An answer goes out in a few writes (the headers, the body): without this the second
        // waits for the client's delayed acknowledgement, some 40 ms each time. The accepted
        // connections inherit it.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        listening = fd;
    });
    // With port 0 the system picks a port and boundPort holds the one it gave; -1 marks failure in
    // both cases.
    boundPort = settings.port == 0
                    ? server.bind_to_any_port(settings.host)
                    : (server.bind_to_port(settings.host, settings.port) ? settings.port : -1);
    if (boundPort < 0)
        return "cannot listen on " + settings.host + ":" + std::to_string(settings.port);
    if (listening >= 0) ::listen(listening, Backlog);
    return "";
}

void HttpService::run() { library->server->listen_after_bind(); }

void HttpService::stop() { library->server->stop(); }

}  // namespace platform
