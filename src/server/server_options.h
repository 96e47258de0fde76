#pragma once
// The command line of karel-server.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string dataFolder;   // empty: the default for where the program lives
    std::string databaseUrl;  // postgresql://...; empty: SQLite in the data folder
    std::string siteFolder;
    std::string lessonsFolder;
    std::string tlsCertificate, tlsKey;
    std::size_t workers = 0;  // 0: from the processors
    bool demo = false;
    std::optional<std::string> addTeacher;
    std::optional<std::string> backupFile;
    bool gradingWorker = false;  // started by the server itself
    bool help = false;
    bool version = false;
};

struct ParsedServerOptions {
    ServerOptions options;
    std::string error;  // empty when the command line was understood
};

ParsedServerOptions parseServerOptions(const std::vector<std::string>& arguments);

// "127.0.0.1:8080", "[::1]:8080", ":8080" (every address); false when it is none of them.
bool parseListen(const std::string& text, std::string& host, int& port);

extern const char* const ServerUsage;

}  // namespace server
