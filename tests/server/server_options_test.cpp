/*
 * Checks how the server's command line is read. A table drives parseListen over addresses good and
 * bad, and parseServerOptions is given one full command line, two single options and a row of
 * wrong ones, for which only the presence of an error text is checked and not its wording.
 */
#include "server/server_options.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerOptions, TheListenAddress) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"[::1]:8080", true, "::1", 8080},
        {":80", true, "0.0.0.0", 80},
        {"0.0.0.0:0", true, "0.0.0.0", 0},
        {"127.0.0.1", false, "", 0},
        {"::1:8080", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:http", false, "", 0},
        {"127.0.0.1:", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string host;
        int port = -1;
        EXPECT_EQ(server::parseListen(c.text, host, port), c.ok) << c.text;
        // For a refused address only the return value is checked; what is left in host and port is
        // not laid down.
        if (!c.ok) continue;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(ServerOptions, TheCommandLine) {
    // Naming the vector type here lets the calls below pass plain brace lists.
    auto parse = [](std::vector<std::string> a) { return server::parseServerOptions(a); };
    const auto all = parse({"--listen", "[::1]:9000", "--data", "/d", "--site", "/s", "--lessons",
                            "/l", "--workers", "3", "--demo", "--tls-cert", "c", "--tls-key", "k"});
    ASSERT_EQ(all.error, "");
    EXPECT_EQ(all.options.host, "::1");
    EXPECT_EQ(all.options.port, 9000);
    EXPECT_EQ(all.options.dataFolder, "/d");
    EXPECT_EQ(all.options.workers, 3u);
    EXPECT_TRUE(all.options.demo);
    EXPECT_EQ(parse({"--add-teacher", "Maija"}).options.addTeacher, "Maija");
    EXPECT_EQ(parse({"--database", "postgresql://k@/db?host=/tmp"}).options.databaseUrl,
              "postgresql://k@/db?host=/tmp");
    // Each line is wrong in one way: a certificate without its key, an unknown database scheme, no
    // workers, a count that is no number, a missing value, an empty name, a backup asked of
    // PostgreSQL, an unknown option.
    for (const auto& wrong :
         std::vector<std::vector<std::string>>{{"--tls-cert", "c"},
                                               {"--database", "mysql://x"},
                                               {"--workers", "0"},
                                               {"--workers", "lots"},
                                               {"--listen"},
                                               {"--add-teacher", ""},
                                               {"--backup", "f", "--database", "postgresql://x"},
                                               {"--what"}})
        EXPECT_NE(parse(wrong).error, "") << wrong[0];
}

}  // namespace
