#pragma once
// The command line of karel-check (the karel program itself reads none).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/report_format.h"

namespace check {

constexpr std::int64_t DefaultMaxSteps = 10'000'000;

// Longer runs than this are not worth a timeout: a day.
constexpr double MaxTimeoutSeconds = 86'400;

struct Options {
    std::string worldFile;
    std::vector<std::string> programFiles;  // files, and directories of them
    std::int64_t maxSteps = DefaultMaxSteps;
    std::optional<std::string> goalFile;  // --expect
    bool expectGoal = false;              // --expect-goal: the world's own goal beside it
    bool ignoreKarel = false;
    bool show = false;
    std::optional<std::string> saveFinal;
    Format format = Format::Text;
    std::size_t jobs = 0;                  // 0: one per processor
    std::optional<double> timeoutSeconds;  // per program
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line was understood
};

ParsedOptions parseOptions(const std::vector<std::string>& arguments);

extern const char* const UsageText;

}  // namespace check
