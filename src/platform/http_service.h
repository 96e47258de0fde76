#pragma once
// The class server's HTTP side (cpp-httplib): a folder of static files at "/", everything
// under "/api/" handed to one function, the same headers on every answer, a cap on the size of
// a request's body, and TLS when a certificate and a key are given. The function sees plain
// requests and answers, nothing of the library.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method;
    std::string path;  // without the query, percent-decoded
    std::vector<std::pair<std::string, std::string>> query;
    HttpHeaders headers;
    std::string body;
    std::string remoteAddress;
    bool tls = false;
    // The first header (or query parameter) of that name, case aside for headers; "" for none.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    std::string parameter(const std::string& name) const;
    bool hasParameter(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    HttpHeaders headers;
};

struct HttpSettings {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port
    std::string siteFolder;
    std::string tlsCertificate, tlsKey;  // both or neither
    std::size_t maxBodyBytes = 1 << 20;
    // A connection holds a thread from its first request until it has been idle for the
    // keep-alive time.
    std::size_t threads = 96;
    HttpHeaders everyResponse;  // added to every answer, files and errors too
};

class HttpService {
  public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    HttpService(HttpSettings settings, Handler api);
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    // Binds the address: "" when listening, else why not.
    std::string open();
    int port() const { return boundPort; }
    bool tls() const;
    // Serves until stop(); the requests in flight are answered before it returns.
    void run();
    // From any thread; run() returns once the requests in flight are done.
    void stop();

  private:
    struct Library;
    HttpSettings settings;
    Handler handler;
    std::unique_ptr<Library> library;
    int boundPort = 0;
};

}  // namespace platform
