/*
 * Finds the leftmost, then topmost, position in half-open X and Y ranges where at most budget
 * template pixels fall outside their accepted values. FirstPassingCandidate picks either the
 * scalar loop, which states the rule directly, or scanVectors, which chooses a kernel by request,
 * build and processor. The vector kernels share scanStrips and differ in the lane class, whose
 * passing() judges a vector of neighbouring positions at once. Every path has to give the same
 * winner. An empty result means either that nothing passed or that the stop test cut the search
 * short.
 */
#include "candidatescan.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define RVX_SCAN_SSE2 1
#endif
#if defined(RVX_SCAN_SSE2) && defined(__GNUC__)
#include <immintrin.h>
// GCC and Clang can compile single functions for a newer instruction set through the attributes
// below, while the rest of the file keeps the baseline of the build. Functions marked this way may
// run only after the processor test in scanVectors, as older processors lack their instructions.
#define RVX_SCAN_AVX2 1
#define RVX_TARGET_AVX2 __attribute__((target("avx2")))
#define RVX_TARGET_AVX512 __attribute__((target("avx512f,avx512bw")))
#endif
#if defined(__GNUC__)
#define RVX_ALWAYS_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define RVX_ALWAYS_INLINE __forceinline
#else
#define RVX_ALWAYS_INLINE inline
#endif

// Positions are tested a vector of X at a time: each lane holds one candidate's count of mismatching pixels,
// and a vector of candidates is given up as soon as every lane is past the budget. A strip of neighbouring X
// is scanned down all its rows; the first strip with a passing candidate holds the winner, the least X in it
// and the least Y for that X.

namespace {

using Coord = long long;

// Rows of candidates between two questions whether the search is to stop: a few milliseconds of work even for
// a template of a million pixels.
constexpr Coord kRowsBetweenStopTests = 16;

// Rows count from fromY, so each column or strip asks at its first row and then at every
// sixteenth: 40 rows ask at 0, 16 and 32. The cheap remainder test comes first, and an empty stop
// test is never called.
bool stopNow(const ScanStopTest& stopped, Coord row) {
    return row % kRowsBetweenStopTests == 0 && stopped && stopped();
}

// Without vector instructions, or with a budget too large for byte counters: the rule itself, in the given
// pixel order.
std::optional<Candidate> scanOneByOne(const GreenPlane& plane, const std::vector<TemplatePixel>& pixels, Coord fromX,
                                      Coord toX, Coord fromY, Coord toY, Coord budget, const ScanStopTest& stopped) {
    for (Coord x = fromX; x < toX; ++x)
        for (Coord y = fromY; y < toY; ++y) {
            if (stopNow(stopped, y - fromY)) return std::nullopt;
            const std::uint8_t* corner = plane.at(x, y);
            Coord count = 0;
            for (const TemplatePixel& pixel : pixels) {
                const std::uint8_t value = corner[pixel.offset];
                // Both bounds are themselves accepted values. The count rises only on a mismatch,
                // and the break leaves it at budget + 1, so the test after the loop rejects the
                // position. With no pixels it stays 0, which passes for a budget of 0 or more.
                if ((value < pixel.low || value > pixel.high) && ++count > budget) break;
            }
            if (count <= budget) return Candidate{x, y};
        }
    return std::nullopt;
}

#ifdef RVX_SCAN_SSE2

// The strip walk, shared by the vector widths. Lanes::passing(base, active) gives the lanes among active
// whose candidate (base + lane) passes.
template <class Lanes>
RVX_ALWAYS_INLINE std::optional<Candidate> scanStrips(const Lanes& lanes, const GreenPlane& plane, Coord fromX,
                                                      Coord toX, Coord fromY, Coord toY, const ScanStopTest& stopped) {
    for (Coord stripX = fromX; stripX < toX; stripX += Lanes::kCount) {
        // The last strip may be narrower: 40 positions in sixteen lanes make strips of 16, 16 and
        // 8, the last with active 0xFF. The kernels still load full vectors there, so the plane
        // must have readable bytes beyond the last position.
        const Coord count = std::min<Coord>(Lanes::kCount, toX - stripX);
        // Shifting a 64-bit value by 64 is undefined, so a full strip of sixty-four lanes gets its
        // mask directly.
        std::uint64_t active = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
        std::optional<Candidate> best;
        for (Coord y = fromY; y < toY && active; ++y) {
            // A stop discards even a best already found, since a lane further left might still
            // have passed lower down.
            if (stopNow(stopped, y - fromY)) return std::nullopt;
            const std::uint64_t passing = lanes.passing(plane.at(stripX, y), active);
            if (!passing) continue;
            int lane = 0;
            while (!((passing >> lane) & 1u))
                ++lane;
            best = Candidate{stripX + lane, y};
            // If lane 5 passes, lanes 0 to 4 stay active; should lane 2 pass some rows later, it
            // replaces best although its Y is greater. If lane 0 passes, active becomes 0 and the
            // row loop ends.
            active &= (std::uint64_t{1} << lane) - 1; // from here only positions further left can win
        }
        if (best) return best;
    }
    return std::nullopt;
}

// Sixteen lanes; the accepted ranges are broadcast once.
class Lanes16 {
public:
    static constexpr int kCount = 16;

    Lanes16(const std::vector<TemplatePixel>& pixels, int budget)
        : budget_(budget), limit_(_mm_set1_epi8(static_cast<char>(budget))) {
        for (const TemplatePixel& pixel : pixels) {
            offsets_.push_back(pixel.offset);
            ranges_.push_back(
                {_mm_set1_epi8(static_cast<char>(pixel.low)), _mm_set1_epi8(static_cast<char>(pixel.high))});
        }
    }

    std::uint64_t passing(const std::uint8_t* base, std::uint64_t active) const {
        const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
        __m128i counts = zero;
        std::uint64_t alive = active;
        for (size_t k = 0; k < offsets_.size(); ++k) {
            // An offset holds for any corner, so one unaligned load at base plus offset brings the
            // same template pixel for sixteen neighbouring positions.
            const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + offsets_[k]));
            // SSE2 has no unsigned byte comparison, so saturating subtraction does the work: the
            // result is nonzero only outside the range. With low 100 and high 120, a value of 90
            // gives 10 and 0, 110 gives 0 and 0, and 125 gives 0 and 5.
            const __m128i outside =
                _mm_or_si128(_mm_subs_epu8(ranges_[k].low, value), _mm_subs_epu8(value, ranges_[k].high));
            const __m128i accepted = _mm_cmpeq_epi8(outside, zero);
            if (budget_ == 0) {
                alive &= static_cast<std::uint64_t>(_mm_movemask_epi8(accepted));
                if (!alive) return 0;
                continue;
            }
            // Adds 1 in the lanes that missed. Saturation holds a counter at 255 instead of
            // wrapping to 0, and since the budget is at most 254 here, such a lane stays rejected.
            counts = _mm_adds_epu8(counts, _mm_andnot_si128(accepted, one));
            if (static_cast<int>(k) < budget_) continue; // no lane can be past the budget yet
            // The subtraction leaves 0 just where the count is within the limit. Starting again
            // from active brings no lane back, as counts never fall.
            alive = active &
                    static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(counts, limit_), zero)));
            if (!alive) return 0;
        }
        return alive;
    }

private:
    int budget_;
    __m128i limit_;
    struct Range {
        __m128i low, high;
    };
    std::vector<std::ptrdiff_t> offsets_;
    std::vector<Range> ranges_;
};

std::optional<Candidate> scan16(const std::vector<TemplatePixel>& pixels, int budget, const GreenPlane& plane,
                                Coord fromX, Coord toX, Coord fromY, Coord toY, const ScanStopTest& stopped) {
    return scanStrips(Lanes16(pixels, budget), plane, fromX, toX, fromY, toY, stopped);
}

#endif

#ifdef RVX_SCAN_AVX2

// The template's pixels as plain arrays, for the kernels that broadcast each range as they use it.
struct ByteRanges {
    // Keeps bytes rather than vectors, so filling it needs no AVX instructions. The three arrays
    // run in parallel, one entry per pixel.
    ByteRanges(const std::vector<TemplatePixel>& pixels, int budget) : budget_(budget) {
        for (const TemplatePixel& pixel : pixels) {
            offsets_.push_back(pixel.offset);
            lows_.push_back(pixel.low);
            highs_.push_back(pixel.high);
        }
    }

    int budget_;
    std::vector<std::ptrdiff_t> offsets_;
    std::vector<std::uint8_t> lows_, highs_;
};

// Thirty-two lanes, on processors with AVX2.
class Lanes32 : ByteRanges {
public:
    static constexpr int kCount = 32;

    using ByteRanges::ByteRanges;

    RVX_TARGET_AVX2 std::uint64_t passing(const std::uint8_t* base, std::uint64_t active) const {
        const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi8(1);
        const __m256i limit = _mm256_set1_epi8(static_cast<char>(budget_));
        __m256i counts = zero;
        std::uint64_t alive = active;
        for (size_t k = 0; k < offsets_.size(); ++k) {
            const __m256i value = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + offsets_[k]));
            const __m256i outside =
                _mm256_or_si256(_mm256_subs_epu8(_mm256_set1_epi8(static_cast<char>(lows_[k])), value),
                                _mm256_subs_epu8(value, _mm256_set1_epi8(static_cast<char>(highs_[k]))));
            const __m256i accepted = _mm256_cmpeq_epi8(outside, zero);
            if (budget_ == 0) {
                // The mask comes back as a signed int; passing through 32 unsigned bits stops lane
                // 31 from spreading into the upper half.
                alive &= static_cast<std::uint32_t>(_mm256_movemask_epi8(accepted));
                if (!alive) return 0;
                continue;
            }
            counts = _mm256_adds_epu8(counts, _mm256_andnot_si256(accepted, one));
            if (static_cast<int>(k) < budget_) continue;
            alive = active & static_cast<std::uint32_t>(
                                 _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_subs_epu8(counts, limit), zero)));
            if (!alive) return 0;
        }
        return alive;
    }
};

// The flatten attribute pulls scanStrips and passing into this AVX2 function. Code compiled for
// AVX2 cannot be inlined into a function compiled for the baseline, so the strip walk itself has
// to be inlined here before passing can be inlined into its loop.
RVX_TARGET_AVX2 __attribute__((flatten)) std::optional<Candidate> scan32(const std::vector<TemplatePixel>& pixels,
                                                                         int budget, const GreenPlane& plane,
                                                                         Coord fromX, Coord toX, Coord fromY, Coord toY,
                                                                         const ScanStopTest& stopped) {
    const Lanes32 lanes(pixels, budget);
    return scanStrips(lanes, plane, fromX, toX, fromY, toY, stopped);
}

// Sixty-four lanes, on processors with AVX-512BW; mismatches arrive as bit masks.
class Lanes64 : ByteRanges {
public:
    static constexpr int kCount = 64;

    using ByteRanges::ByteRanges;

    RVX_TARGET_AVX512 std::uint64_t passing(const std::uint8_t* base, std::uint64_t active) const {
        const __m512i one = _mm512_set1_epi8(1), limit = _mm512_set1_epi8(static_cast<char>(budget_));
        __m512i counts = _mm512_setzero_si512();
        std::uint64_t alive = active;
        for (size_t k = 0; k < offsets_.size(); ++k) {
            const __m512i value = _mm512_loadu_si512(base + offsets_[k]);
            const __m512i outside =
                _mm512_or_si512(_mm512_subs_epu8(_mm512_set1_epi8(static_cast<char>(lows_[k])), value),
                                _mm512_subs_epu8(value, _mm512_set1_epi8(static_cast<char>(highs_[k]))));
            // Bits are set for misses here, the reverse of accepted in the narrower kernels, hence
            // the inversion when the budget is 0.
            const __mmask64 missed = _mm512_test_epi8_mask(outside, outside);
            if (budget_ == 0) {
                alive &= ~static_cast<std::uint64_t>(missed);
                if (!alive) return 0;
                continue;
            }
            counts = _mm512_mask_adds_epu8(counts, missed, counts, one);
            if (static_cast<int>(k) < budget_) continue;
            alive = active & static_cast<std::uint64_t>(_mm512_cmple_epu8_mask(counts, limit));
            if (!alive) return 0;
        }
        return alive;
    }
};

RVX_TARGET_AVX512 __attribute__((flatten)) std::optional<Candidate> scan64(const std::vector<TemplatePixel>& pixels,
                                                                           int budget, const GreenPlane& plane,
                                                                           Coord fromX, Coord toX, Coord fromY,
                                                                           Coord toY, const ScanStopTest& stopped) {
    const Lanes64 lanes(pixels, budget);
    return scanStrips(lanes, plane, fromX, toX, fromY, toY, stopped);
}

// The widest kernel the processor has, at most the one asked for.
std::optional<Candidate> scanVectors(const std::vector<TemplatePixel>& pixels, int budget, ScanKernel widest,
                                     const GreenPlane& plane, Coord fromX, Coord toX, Coord fromY, Coord toY,
                                     const ScanStopTest& stopped) {
    // Asked once and then kept. Both AVX-512 features are required, because scan64 is compiled to
    // use both.
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // A request the processor cannot meet falls to the next narrower kernel: Fastest without
    // AVX-512 tries AVX2, then SSE2.
    if (widest == ScanKernel::Fastest && avx512) return scan64(pixels, budget, plane, fromX, toX, fromY, toY, stopped);
    if ((widest == ScanKernel::Fastest || widest == ScanKernel::Lanes32) && avx2)
        return scan32(pixels, budget, plane, fromX, toX, fromY, toY, stopped);
    return scan16(pixels, budget, plane, fromX, toX, fromY, toY, stopped);
}

#elif defined(RVX_SCAN_SSE2)

// The requested width has no effect in this build, as sixteen lanes is its only vector kernel.
std::optional<Candidate> scanVectors(const std::vector<TemplatePixel>& pixels, int budget, ScanKernel,
                                     const GreenPlane& plane, Coord fromX, Coord toX, Coord fromY, Coord toY,
                                     const ScanStopTest& stopped) {
    return scan16(pixels, budget, plane, fromX, toX, fromY, toY, stopped);
}

#else

std::optional<Candidate> scanVectors(const std::vector<TemplatePixel>& pixels, int budget, ScanKernel,
                                     const GreenPlane& plane, Coord fromX, Coord toX, Coord fromY, Coord toY,
                                     const ScanStopTest& stopped) {
    return scanOneByOne(plane, pixels, fromX, toX, fromY, toY, budget, stopped);
}

#endif

} // namespace

std::optional<Candidate> FirstPassingCandidate(const GreenPlane& plane, const std::vector<TemplatePixel>& pixels,
                                               Coord fromX, Coord toX, Coord fromY, Coord toY, Coord budget,
                                               ScanKernel kernel, const ScanStopTest& stopped) {
    // At a budget of 255, a lane with 300 misses would stop at 255 and seem to be within it; at
    // 254 a saturated counter is still over.
    if (budget >= 255 || kernel == ScanKernel::OneByOne) // byte counters would saturate
        return scanOneByOne(plane, pixels, fromX, toX, fromY, toY, budget, stopped);
    return scanVectors(pixels, static_cast<int>(budget), kernel, plane, fromX, toX, fromY, toY, stopped);
}
