// A plain full search to hold FindImage against: the score of every place of the screen,
// nothing ruled out. The cross terms of all places at once come from the correlation theorem
// (a fast Fourier transform of the screen, once, and of the zero-mean picture), the window
// sums from integral images; the places that decide (the best, every place close to it, and
// windows so nearly flat that the transform's rounding could matter there) are then scored
// again exactly. Two pictures go through one transform, one as the real and one as the
// imaginary part, since the screen is real.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/image_match.h"

namespace lingqiao::testing {

class FullSearch {
 public:
  struct Best {
    int x = 0, y = 0;
    double score = -2;     // exact
    double runnerUp = -2;  // at least the best exact score more than `apart` pixels away
    bool decided = true;   // false where too many places came close to tell
  };

  explicit FullSearch(const GreyImage& screen) : screen_(screen) {
    width_ = PowerOfTwo(screen.width);
    height_ = PowerOfTwo(screen.height);
    for (int length = 2; length <= std::max(width_, height_); length *= 2) {
      Turns& t = turns_[length];
      for (int k = 0; k < length / 2; ++k) {
        t.re.push_back(static_cast<float>(std::cos(-2 * kPi * k / length)));
        t.im.push_back(static_cast<float>(std::sin(-2 * kPi * k / length)));
      }
    }
    spectrum_.Resize(width_, height_);
    double mean = 0;
    for (const uint8_t v : screen.pixels) mean += v;
    mean /= static_cast<double>(screen.pixels.size());
    for (int y = 0; y < screen.height; ++y) {
      for (int x = 0; x < screen.width; ++x) {
        spectrum_.re[static_cast<size_t>(y) * width_ + x] =
            static_cast<float>(screen.pixels[static_cast<size_t>(y) * screen.width + x] - mean);
      }
    }
    Transform(spectrum_, false);
    const size_t stride = static_cast<size_t>(screen.width) + 1;
    sums_.assign(stride * (screen.height + 1), 0);
    squares_.assign(sums_.size(), 0);
    for (int y = 0; y < screen.height; ++y) {
      int64_t s = 0, q = 0;
      for (int x = 0; x < screen.width; ++x) {
        const int v = screen.pixels[static_cast<size_t>(y) * screen.width + x];
        s += v;
        q += v * v;
        sums_[(y + 1) * stride + x + 1] = sums_[y * stride + x + 1] + s;
        squares_[(y + 1) * stride + x + 1] = squares_[y * stride + x + 1] + q;
      }
    }
  }

  // The best places of `first` and `second` (which may be null), each with the best exact score
  // of the places more than `apart` pixels away either way. Places whose score by transform
  // comes within `near` of the best are scored exactly.
  void Search(const GreyImage& first, const GreyImage* second, int apart, double near, Best& firstBest,
              Best& secondBest) const {
    // The first picture as the real part, the second as minus the imaginary part: the
    // screen's transform times the conjugate of theirs, transformed back, then has the first
    // one's cross terms in the real part and the second one's in the imaginary part.
    Plane plane;
    plane.Resize(width_, height_);
    Put(plane.re, first, 1.0f);
    if (second != nullptr) Put(plane.im, *second, -1.0f);
    Transform(plane, false);
    for (size_t i = 0; i < plane.re.size(); ++i) {
      const float a = spectrum_.re[i], b = spectrum_.im[i], c = plane.re[i], d = -plane.im[i];
      plane.re[i] = a * c - b * d;
      plane.im[i] = a * d + b * c;
    }
    Transform(plane, true);
    firstBest = Decide(first, plane.re, apart, near);
    if (second != nullptr) secondBest = Decide(*second, plane.im, apart, near);
  }

 private:
  static constexpr double kPi = 3.14159265358979323846;

  struct Plane {
    std::vector<float> re, im;
    void Resize(int width, int height) {
      re.assign(static_cast<size_t>(width) * height, 0.0f);
      im.assign(re.size(), 0.0f);
    }
  };
  struct Turns {
    std::vector<float> re, im;
  };

  static int PowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
  }

  void Put(std::vector<float>& part, const GreyImage& picture, float sign) const {
    double mean = 0;
    for (const uint8_t v : picture.pixels) mean += v;
    mean /= static_cast<double>(picture.pixels.size());
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        part[static_cast<size_t>(y) * width_ + x] =
            sign * static_cast<float>(picture.pixels[static_cast<size_t>(y) * picture.width + x] - mean);
      }
    }
  }

  // The score of every place from the cross terms. The transform's rounding is far below what
  // matters except on windows that are nearly flat, where it is divided by almost nothing:
  // those, and every place within `near` of the best of the others, are scored exactly.
  Best Decide(const GreyImage& picture, const std::vector<float>& crossTerms, int apart, double near) const {
    const int columns = screen_.width - picture.width + 1, rows = screen_.height - picture.height + 1;
    const double n = static_cast<double>(picture.width) * picture.height;
    double mean = 0, energy = 0;
    for (const uint8_t v : picture.pixels) mean += v;
    mean /= n;
    for (const uint8_t v : picture.pixels) energy += (v - mean) * (v - mean);
    const double scale = 1.0 / (static_cast<double>(width_) * height_);
    const size_t stride = static_cast<size_t>(screen_.width) + 1;
    constexpr double kFaint = 4096;  // a window's sum of squared differences from its mean
    std::vector<double> scores(static_cast<size_t>(columns) * rows, -2.0);
    std::vector<std::pair<int, int>> close;
    double top = -2;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        const size_t a = y * stride + x, b = a + picture.width, c = a + picture.height * stride, d = c + picture.width;
        const int64_t s = sums_[d] - sums_[b] - sums_[c] + sums_[a];
        const int64_t q = squares_[d] - squares_[b] - squares_[c] + squares_[a];
        const double spread = (static_cast<double>(q) * n - static_cast<double>(s) * static_cast<double>(s)) / n;
        if (!(spread > 0) || !(energy > 0)) continue;  // a flat window scores 0
        if (spread < kFaint) {
          close.push_back({x, y});
          continue;
        }
        double& score = scores[static_cast<size_t>(y) * columns + x];
        score = crossTerms[static_cast<size_t>(y) * width_ + x] * scale / std::sqrt(energy * spread);
        top = std::max(top, score);
      }
    }
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        if (scores[static_cast<size_t>(y) * columns + x] >= top - near) close.push_back({x, y});
      }
    }
    Best best;
    if (close.size() > 4000) {
      best.decided = false;
      return best;
    }
    std::vector<double> exact(close.size());
    for (size_t i = 0; i < close.size(); ++i) {
      exact[i] = MatchScore(screen_, picture, close[i].first, close[i].second);
      const bool earlier = close[i].second < best.y || (close[i].second == best.y && close[i].first < best.x);
      if (exact[i] > best.score || (exact[i] == best.score && earlier)) {
        best = {close[i].first, close[i].second, exact[i], -2, true};
      }
    }
    for (size_t i = 0; i < close.size(); ++i) {
      if (std::abs(close[i].first - best.x) > apart || std::abs(close[i].second - best.y) > apart) {
        best.runnerUp = std::max(best.runnerUp, exact[i]);
      }
    }
    // The places not scored exactly are more than `near` below the transform's best, which
    // is within rounding of an exact score.
    best.runnerUp = std::max(best.runnerUp, top - near + 1e-3);
    return best;
  }

  // A two-dimensional fast Fourier transform: the rows, then (after turning the plane over its
  // diagonal, so that the columns lie along rows) the columns. The plane comes out turned; the
  // spectrum is kept turned, and the inverse transform turns it back.
  void Transform(Plane& plane, bool inverse) const {
    const int across = inverse ? height_ : width_, down = inverse ? width_ : height_;
    for (int y = 0; y < down; ++y) Transform1(plane, static_cast<size_t>(y) * across, across, inverse);
    Plane turned;
    turned.Resize(across, down);
    for (int y0 = 0; y0 < down; y0 += 16) {
      for (int x0 = 0; x0 < across; x0 += 16) {
        for (int y = y0; y < std::min(down, y0 + 16); ++y) {
          for (int x = x0; x < std::min(across, x0 + 16); ++x) {
            const size_t from = static_cast<size_t>(y) * across + x, to = static_cast<size_t>(x) * down + y;
            turned.re[to] = plane.re[from];
            turned.im[to] = plane.im[from];
          }
        }
      }
    }
    plane = std::move(turned);
    for (int x = 0; x < across; ++x) Transform1(plane, static_cast<size_t>(x) * down, down, inverse);
  }

  // Radix 2, in place over the `n` numbers from `first`; the inverse is not scaled.
  void Transform1(Plane& plane, size_t first, int n, bool inverse) const {
    float* re = plane.re.data() + first;
    float* im = plane.im.data() + first;
    for (int i = 1, j = 0; i < n; ++i) {
      int bit = n >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) {
        std::swap(re[i], re[j]);
        std::swap(im[i], im[j]);
      }
    }
    const float sign = inverse ? -1.0f : 1.0f;
    for (int length = 2; length <= n; length <<= 1) {
      const Turns& t = turns_.at(length);
      const int half = length / 2;
      for (int start = 0; start < n; start += length) {
        float* ar = re + start;
        float* ai = im + start;
        float* br = ar + half;
        float* bi = ai + half;
        for (int k = 0; k < half; ++k) {
          const float wr = t.re[k], wi = sign * t.im[k];
          const float xr = br[k] * wr - bi[k] * wi, xi = br[k] * wi + bi[k] * wr;
          br[k] = ar[k] - xr;
          bi[k] = ai[k] - xi;
          ar[k] += xr;
          ai[k] += xi;
        }
      }
    }
  }

  const GreyImage& screen_;
  int width_ = 0, height_ = 0;
  std::map<int, Turns> turns_;  // e^(-2 pi i k / length) for k < length / 2
  Plane spectrum_;              // the screen's, turned
  std::vector<int64_t> sums_, squares_;  // integral images of the screen
};

}  // namespace lingqiao::testing
