#pragma once
// The command line of karel-check (the karel program itself reads none).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace check {

constexpr std::int64_t DefaultMaxSteps = 10'000'000;

struct Options {
    std::string worldFile;
    std::vector<std::string> programFiles;
    std::int64_t maxSteps = DefaultMaxSteps;
    std::optional<std::string> goalFile;  // --expect
    bool ignoreKarel = false;
    bool show = false;
    std::optional<std::string> saveFinal;
    bool help = false;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line was understood
};

ParsedOptions parseOptions(const std::vector<std::string>& arguments);

extern const char* const UsageText;

}  // namespace check
