/*
 * Builds a 256-entry palette and per-pixel indices from RGB pixels. QuantizePicture puts the fixed
 * colours first, counts how often every other distinct colour occurs, and passes those weighted
 * colours to medianCut, which splits them into boxes and returns each box's weighted average.
 * Pixels are then matched to the closest used entry by squared RGB distance, with results cached
 * per distinct colour.
 */
#include "PaletteQuantizer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <stdexcept>

namespace {

constexpr std::size_t kPaletteSize = 256;

// which 0, 1 and 2 select red, green and blue: for 0x123456, which = 1 shifts by 8 and gives 0x34.
int channel(std::uint32_t c, int which) {
    return static_cast<int>((c >> (16 - 8 * which)) & 0xFF);
}

struct Weighted {
    std::uint32_t colour;
    std::uint64_t count;
};

struct Box {
    std::vector<Weighted> colours;

    // Difference between the largest and smallest value of one channel across the box.
    int range(int which) const {
        auto [lo, hi] = std::minmax_element(colours.begin(), colours.end(), [&](auto& a, auto& b) {
            return channel(a.colour, which) < channel(b.colour, which);
        });
        return channel(hi->colour, which) - channel(lo->colour, which);
    }
    // Ties keep the earlier channel, so red wins over green and green over blue.
    int widestChannel() const {
        int best = 0;
        for (int c = 1; c < 3; ++c) {
            if (range(c) > range(best)) {
                best = c;
            }
        }
        return best;
    }
    // Count-weighted mean per channel, rounded to nearest by adding half the total; the channels
    // are repacked red first into 0x00RRGGBB.
    std::uint32_t average() const {
        std::array<std::uint64_t, 3> sum{};
        std::uint64_t total = 0;
        for (const auto& w : colours) {
            for (int c = 0; c < 3; ++c) {
                sum[c] += static_cast<std::uint64_t>(channel(w.colour, c)) * w.count;
            }
            total += w.count;
        }
        std::uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            out = out << 8 | static_cast<std::uint32_t>((sum[c] + total / 2) / total);
        }
        return out;
    }
};

std::vector<std::uint32_t> medianCut(std::vector<Weighted> colours, std::size_t boxes) {
    std::vector<std::uint32_t> out;
    if (colours.empty() || boxes == 0) {
        return out;
    }
    // With no more colours than boxes, every colour keeps its exact value.
    if (colours.size() <= boxes) {
        for (const auto& w : colours) {
            out.push_back(w.colour);
        }
        return out;
    }
    std::vector<Box> all{Box{std::move(colours)}};
    while (all.size() < boxes) {
        // Split the box with the widest channel range among those that can still be split.
        auto it = std::max_element(all.begin(), all.end(), [](const Box& a, const Box& b) {
            // Boxes with one colour rank as -1, so they are picked only when no box can be split,
            // which the check below turns into an early stop.
            int ra = a.colours.size() > 1 ? a.range(a.widestChannel()) : -1;
            int rb = b.colours.size() > 1 ? b.range(b.widestChannel()) : -1;
            return ra < rb;
        });
        if (it->colours.size() < 2) {
            break;
        }
        // The sort orders the box along its widest channel, so the cut separates lower values from
        // upper ones.
        int which = it->widestChannel();
        std::sort(it->colours.begin(), it->colours.end(),
                  [&](auto& a, auto& b) { return channel(a.colour, which) < channel(b.colour, which); });
        std::uint64_t total = 0;
        for (const auto& w : it->colours) {
            total += w.count;
        }
        std::uint64_t running = 0;
        // cut runs from 1 to size - 1, so both halves keep at least one colour; it stops after the
        // first prefix holding half the total count. Counts 5, 1, 1, 1 give cut = 1: the lower box
        // holds the heavy colour alone, the upper the other three.
        std::size_t cut = 1;
        for (; cut < it->colours.size() - 1; ++cut) {
            running += it->colours[cut - 1].count;
            if (running * 2 >= total) {
                break;
            }
        }
        Box upper{
            std::vector<Weighted>(it->colours.begin() + static_cast<std::ptrdiff_t>(cut), it->colours.end())};
        // The lower part stays in place and the upper part becomes a new box.
        it->colours.resize(cut);
        all.push_back(std::move(upper));
    }
    for (const Box& b : all) {
        out.push_back(b.average());
    }
    return out;
}

int distance(std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int c = 0; c < 3; ++c) {
        int e = channel(a, c) - channel(b, c);
        // At most 3 × 255² = 195075, well inside int.
        d += e * e;
    }
    return d;
}

} // namespace

IndexedPicture QuantizePicture(const std::vector<std::uint32_t>& rgb,
                               const std::vector<std::uint32_t>& fixedColours) {
    if (fixedColours.size() > kPaletteSize) {
        throw std::invalid_argument("too many fixed colours");
    }
    IndexedPicture out;
    for (std::uint32_t c : fixedColours) {
        // Fixed colours are masked to 24 bits and kept in caller order so their indices are
        // predictable.
        out.palette.push_back(c & 0xFFFFFF);
    }
    std::map<std::uint32_t, std::uint64_t> counts;
    for (std::uint32_t c : rgb) {
        c &= 0xFFFFFF;
        // Pixels equal to a fixed colour are left out of the count; they will match that entry
        // exactly.
        if (std::find(out.palette.begin(), out.palette.end(), c) == out.palette.end()) {
            ++counts[c];
        }
    }
    std::vector<Weighted> rest;
    for (auto [colour, count] : counts) {
        rest.push_back({colour, count});
    }
    for (std::uint32_t c : medianCut(std::move(rest), kPaletteSize - out.palette.size())) {
        out.palette.push_back(c);
    }
    // used marks the real entries; the zero padding up to 256 is never searched as a nearest
    // match.
    std::size_t used = out.palette.size();
    out.palette.resize(kPaletteSize, 0);

    std::map<std::uint32_t, std::uint8_t> nearest;
    out.indices.reserve(rgb.size());
    for (std::uint32_t c : rgb) {
        c &= 0xFFFFFF;
        auto found = nearest.find(c);
        if (found == nearest.end()) {
            std::size_t best = 0;
            int bestDistance = std::numeric_limits<int>::max();
            for (std::size_t i = 0; i < used; ++i) {
                int d = distance(c, out.palette[i]);
                // Strict less-than keeps the lowest index on ties, so fixed colours, which come
                // first, win over an equal later entry.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            // Each distinct colour is searched once; later pixels of that colour reuse the cached
            // index.
            found = nearest.emplace(c, static_cast<std::uint8_t>(best)).first;
        }
        out.indices.push_back(found->second);
    }
    return out;
}
