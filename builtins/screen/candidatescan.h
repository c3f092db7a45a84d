// The scan over candidate positions of picture search: the first position in scan order (X, then Y) whose
// count of template pixels outside their accepted range stays within the budget, tested many X at a time.
#pragma once

#include "builtins/screen/greenplane.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// One template pixel: where it lies from a candidate's corner in the plane, and the green values accepted
// there ([low, high]; low > high accepts none).
struct TemplatePixel {
    std::ptrdiff_t offset = 0;
    std::uint8_t low = 0;
    std::uint8_t high = 0;
};

struct Candidate {
    long long x = 0, y = 0;
    bool operator<(const Candidate& other) const { return x != other.x ? x < other.x : y < other.y; }
};

// Which instructions test the candidates: every kernel gives the same answer. Fastest is the widest vector
// the processor has (64, 32 or 16 lanes), and one by one for budgets of 255 or more; a kernel the processor
// lacks falls back to a narrower one. Tests compare each kernel with the rule.
enum class ScanKernel { Fastest, Lanes32, Lanes16, OneByOne };

// Asked every few rows of candidates; true gives the search up (nothing is found).
using ScanStopTest = std::function<bool()>;

// Among [fromX, toX) x [fromY, toY), whose template footprints all lie in the plane. Pixels are compared in
// the given order; only their count decides, so any order gives the same answer, but rare ones first reject
// sooner. budget >= 0.
std::optional<Candidate> FirstPassingCandidate(const GreenPlane& plane, const std::vector<TemplatePixel>& pixels,
                                               long long fromX, long long toX, long long fromY, long long toY,
                                               long long budget, ScanKernel kernel = ScanKernel::Fastest,
                                               const ScanStopTest& stopped = {});
