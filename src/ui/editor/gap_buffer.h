// A sequence with a movable gap: inserting or deleting where the last change was costs only
// the size of the change, which is what typing does. Moving the gap elsewhere moves the
// elements in between once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace lingqiao::editor {

template <typename T>
class GapBuffer {
 public:
  size_t Length() const { return body_.size() - gapLength_; }

  T At(size_t pos) const { return pos < part1Length_ ? body_[pos] : body_[pos + gapLength_]; }

  void Insert(size_t pos, const T* data, size_t n) {
    if (n == 0) return;
    MakeRoom(pos, n);
    std::memcpy(body_.data() + pos, data, n * sizeof(T));
    part1Length_ += n;
    gapLength_ -= n;
  }

  void InsertFill(size_t pos, T value, size_t n) {
    if (n == 0) return;
    MakeRoom(pos, n);
    std::fill_n(body_.data() + pos, n, value);
    part1Length_ += n;
    gapLength_ -= n;
  }

  void Delete(size_t pos, size_t n) {
    if (n == 0) return;
    if (pos == 0 && n == Length()) {
      Clear();
      return;
    }
    MoveGapTo(pos);
    gapLength_ += n;
  }

  void Clear() {
    body_.clear();
    part1Length_ = 0;
    gapLength_ = 0;
  }

  // Copies n elements from pos on, across the gap where it lies inside.
  void CopyTo(size_t pos, size_t n, T* out) const {
    const size_t first = pos < part1Length_ ? std::min(n, part1Length_ - pos) : 0;
    if (first) std::memcpy(out, body_.data() + pos, first * sizeof(T));
    if (n > first) std::memcpy(out + first, body_.data() + pos + first + gapLength_, (n - first) * sizeof(T));
  }

  // Overwrites n elements from pos on.
  void Overwrite(size_t pos, const T* data, size_t n) {
    const size_t first = pos < part1Length_ ? std::min(n, part1Length_ - pos) : 0;
    if (first) std::memcpy(body_.data() + pos, data, first * sizeof(T));
    if (n > first) std::memcpy(body_.data() + pos + first + gapLength_, data + first, (n - first) * sizeof(T));
  }

 private:
  void MoveGapTo(size_t pos) {
    if (pos == part1Length_) return;
    T* b = body_.data();
    if (pos < part1Length_) {
      std::memmove(b + pos + gapLength_, b + pos, (part1Length_ - pos) * sizeof(T));
    } else {
      std::memmove(b + part1Length_, b + part1Length_ + gapLength_, (pos - part1Length_) * sizeof(T));
    }
    part1Length_ = pos;
  }

  // Puts the gap at pos with room for n more elements.
  void MakeRoom(size_t pos, size_t n) {
    if (gapLength_ < n) {
      const size_t length = Length();
      MoveGapTo(length);
      const size_t grown = length + n + std::max<size_t>(length / 4, 256);
      body_.resize(grown);
      gapLength_ = grown - length;
    }
    MoveGapTo(pos);
  }

  std::vector<T> body_;
  size_t part1Length_ = 0;
  size_t gapLength_ = 0;
};

}  // namespace lingqiao::editor
