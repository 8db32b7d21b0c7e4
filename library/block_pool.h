// Blocks of numbers that a pool hands out again once they are given back, and a segment's block
// held from one: the closed form's segments and the worst spread's pair tables are made and
// dropped a few hundred times a call, and each would otherwise allocate and free its block, which
// with many threads keeps the allocator and the kernel busier than the arithmetic.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace hashspread::detail {

// Blocks of size() numbers. peak() is the most blocks out at once since start_call().
class block_pool {
 public:
  block_pool() = default;
  explicit block_pool(std::size_t numbers) : size_(numbers) {}

  // Emptied where the size changes: its blocks are all of one size.
  void resize(std::size_t numbers) {
    if (size_ != numbers) {
      free_.clear();
      blocks_.clear();
      size_ = numbers;
    }
  }
  std::size_t size() const { return size_; }
  void start_call() { live_ = peak_ = 0; }
  std::size_t peak() const { return peak_; }

  std::uint64_t* take() {
    peak_ = std::max(peak_, ++live_);
    if (free_.empty()) {
      blocks_.push_back(std::make_unique<std::uint64_t[]>(size_));
      return blocks_.back().get();
    }
    std::uint64_t* const block = free_.back();
    free_.pop_back();
    return block;
  }
  void give_back(std::uint64_t* block) {
    --live_;
    free_.push_back(block);
  }

 private:
  std::size_t size_ = 0;
  std::size_t live_ = 0;
  std::size_t peak_ = 0;
  std::vector<std::unique_ptr<std::uint64_t[]>> blocks_;
  std::vector<std::uint64_t*> free_;
};

// Whether a pool may stay with its thread from call to call. MinGW-w64 frees a thread_local's
// storage (emutls) before it runs the object's destructor at the thread's exit, GCC bug 80816:
// the destructor then reads freed memory, and a worker's exit crashes. There each call keeps
// `own_pool`, whose blocks go with the call.
#if defined(__MINGW32__)
inline constexpr bool pools_stay_with_threads = false;
#else
inline constexpr bool pools_stay_with_threads = true;
#endif

// This thread's pool of blocks of `size` numbers for `user`, emptied where the size changes: one
// pool for each user, so that the closed form's counts and the worst spread's tables, of other
// sizes, do not empty each other's. Where pools do not stay with threads, `own_pool`, which the
// caller keeps for the call, resized.
template <typename user>
block_pool& block_pool_of_this_thread(std::size_t size, block_pool& own_pool) {
  if constexpr (pools_stay_with_threads) {
    thread_local block_pool pool;
    pool.resize(size);
    return pool;
  } else {
    own_pool.resize(size);
    return own_pool;
  }
}

// A block of a pool, or none; a copy takes a block of its own, and the block goes back to its
// pool with the holder.
class pooled_block {
 public:
  pooled_block() = default;
  pooled_block(const pooled_block& other)
      : pool_(other.pool_), data_(other.data_ != nullptr ? other.pool_->take() : nullptr) {
    if (data_ != nullptr) {
      std::copy_n(other.data_, pool_->size(), data_);
    }
  }
  pooled_block(pooled_block&& other) noexcept
      : pool_(other.pool_), data_(std::exchange(other.data_, nullptr)) {}
  pooled_block& operator=(pooled_block other) noexcept {
    std::swap(pool_, other.pool_);
    std::swap(data_, other.data_);
    return *this;
  }
  ~pooled_block() {
    if (data_ != nullptr) {
      pool_->give_back(data_);
    }
  }

  bool empty() const { return data_ == nullptr; }
  // A block of `pool`, as it was given back: for a holder that writes all of it.
  void take(block_pool& pool) {
    pool_ = &pool;
    data_ = pool.take();
  }
  // A block of `pool` where it holds none, each number `value`.
  void assign(block_pool& pool, std::uint64_t value) {
    if (data_ == nullptr) {
      take(pool);
    }
    std::fill_n(data_, pool_->size(), value);
  }
  std::uint64_t* data() { return data_; }
  const std::uint64_t* data() const { return data_; }

 private:
  block_pool* pool_ = nullptr;
  std::uint64_t* data_ = nullptr;
};

}  // namespace hashspread::detail
