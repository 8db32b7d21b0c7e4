#include "hashspread/linear_hash.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "hashspread/walk.hpp"

// Why the closed form is exact, step by step.
//
// Draw i has the value h(i) = A·i + C − 2^32·w(i), where w(i) = ⌊(A·i + C) / 2^32⌋ is how often
// the 32-bit value has wrapped by then (A, C < 2^32). Read the draws 1 … n−1 as a path of two
// kinds of step: a wrap, "up", each time w grows, and a draw, "right", for each i, the ups of
// draw i coming before its right. Before the right of draw i stand i − 1 rights and w(i) ups,
// so its bucket is (A·(i − 1) − 2^32·w(i) + A + C) mod B: what a segment of the path adds to the
// buckets depends only on how many rights and ups come before it.
//
// A segment is therefore summed up by its rights, its ups and, for each residue r mod B, how
// many of its rights stand where A·(rights before) − 2^32·(ups before), counted from the
// segment's start, is ≡ r. Two segments one after the other add up to one: the rights and ups
// add, and the second's residues move by what the first's rights and ups give. That joining is
// associative, so the path can be joined in any grouping, and a segment repeated k times is
// joined in about log2(k) steps by squaring.
//
// The path of ⌊(P·x + R) / Q⌋ for x = 1 … L is joined by Euclid's algorithm on P and Q (the
// "universal Euclidean" reduction): where P ≥ Q, each right brings ⌊P / Q⌋ ups along, which
// joins them into the right and leaves P mod Q; otherwise the path, read with the roles of up
// and right swapped, is the path of a line with P and Q swapped, around a first and a last run
// of rights. Each round takes P and Q as Euclid's algorithm does, so there are O(log 2^32)
// rounds, and the squarings' exponents multiply to at most 2^32 in all. Every product the
// rounds form is of two numbers below 2^32, or of P·L + R below 2^64 (P, L < 2^32, R < Q), so
// it fits in 64 bits; a segment's shift of the residues is kept mod B and added as such, and
// no residue count passes n ≤ 2^32.
namespace hashspread {
namespace {

// A few buckets' residues are kept in the segment itself, so that joining allocates nothing.
// Segments are copied often: the array is no longer than the buckets need, in a few sizes.
template <std::size_t size>
using few_residues = std::array<std::uint64_t, size>;

// More are kept in blocks that a thread hands out again once they are given back: a tally makes
// and drops a few hundred segments, which would otherwise each allocate and free B counts, and
// many threads doing so keep the allocator and the kernel busier than the tally itself.
class block_pool {
 public:
  // This thread's pool of blocks of `size` counts, emptied where the size changes.
  static block_pool& of_this_thread(std::size_t size) {
    thread_local block_pool pool;
    if (pool.size_ != size) {
      pool.free_.clear();
      pool.blocks_.clear();
      pool.size_ = size;
    }
    return pool;
  }
  std::size_t size() const { return size_; }
  std::uint64_t* take() {
    if (free_.empty()) {
      blocks_.push_back(std::make_unique<std::uint64_t[]>(size_));
      return blocks_.back().get();
    }
    std::uint64_t* const block = free_.back();
    free_.pop_back();
    return block;
  }
  void give_back(std::uint64_t* block) { free_.push_back(block); }

 private:
  std::size_t size_ = 0;
  std::vector<std::unique_ptr<std::uint64_t[]>> blocks_;
  std::vector<std::uint64_t*> free_;
};

// B counts in a block of the pool, or none (all 0).
class many_residues {
 public:
  many_residues() = default;
  many_residues(const many_residues& other)
      : pool_(other.pool_), data_(other.data_ != nullptr ? other.pool_->take() : nullptr) {
    if (data_ != nullptr) {
      std::copy_n(other.data_, pool_->size(), data_);
    }
  }
  many_residues(many_residues&& other) noexcept
      : pool_(other.pool_), data_(std::exchange(other.data_, nullptr)) {}
  many_residues& operator=(many_residues other) noexcept {
    std::swap(pool_, other.pool_);
    std::swap(data_, other.data_);
    return *this;
  }
  ~many_residues() {
    if (data_ != nullptr) {
      pool_->give_back(data_);
    }
  }

  bool empty() const { return data_ == nullptr; }
  void assign(std::size_t size, std::uint64_t value) {
    if (data_ == nullptr) {
      pool_ = &block_pool::of_this_thread(size);
      data_ = pool_->take();
    }
    std::fill_n(data_, size, value);
  }
  std::uint64_t& operator[](std::size_t index) { return data_[index]; }
  const std::uint64_t& operator[](std::size_t index) const { return data_[index]; }

 private:
  block_pool* pool_ = nullptr;
  std::uint64_t* data_ = nullptr;
};

template <typename residues_type>
struct segment {
  std::uint64_t rights = 0;
  std::uint64_t shift = 0;   // A·rights − 2^32·ups mod B: what it adds to the residues after it
  residues_type residues{};  // all 0 (a vector: empty) where there are no rights
};

template <typename residues_type>
struct joiner {
  using part = segment<residues_type>;
  std::uint64_t buckets;

  // A segment without rights that moves nothing joins as nothing.
  static bool is_empty(const part& s) { return s.rights == 0 && s.shift == 0; }

  // `second` joined onto the end of `into`, in place.
  void append(part& into, const part& second) const {
    if (is_empty(second)) {
      return;
    }
    if (is_empty(into)) {
      into = second;
      return;
    }
    const std::uint64_t by = into.shift;
    const std::uint64_t shift = by + second.shift;
    into.shift = shift < buckets ? shift : shift - buckets;
    if (second.rights == 0) {
      return;
    }
    into.rights += second.rights;
    if constexpr (std::is_same_v<residues_type, many_residues>) {
      if (into.residues.empty()) {
        into.residues.assign(buckets, 0);
      }
    }
    // Residue r of the second part lands on r + by, less B past the end: two plain runs.
    const std::uint64_t split = buckets - by;
    for (std::uint64_t r = 0; r < split; ++r) {
      into.residues[r + by] += second.residues[r];
    }
    for (std::uint64_t r = split; r < buckets; ++r) {
      into.residues[r - split] += second.residues[r];
    }
  }

  part join(part first, const part& second) const {
    append(first, second);
    return first;
  }

  part power(part base, std::uint64_t times) const {
    if (times <= 1) {  // most of Euclid's quotients are small: no squaring, no copy
      return times == 0 ? part{} : base;
    }
    part result;
    while (times != 0) {
      if ((times & 1) != 0) {
        append(result, base);
      }
      times >>= 1;
      if (times != 0) {
        const part once = base;
        append(base, once);
      }
    }
    return result;
  }

  // The path of ⌊(p·x + r) / q⌋ for x = 1 … l, with 0 <= r < q: before the x-th right stand
  // ⌊(p·x + r) / q⌋ ups.
  part path(std::uint64_t p, std::uint64_t q, std::uint64_t r, std::uint64_t l, const part& up,
            const part& right) const {
    if (l == 0) {
      return {};
    }
    if (p >= q) {
      return path(p % q, q, r, l, up, join(power(up, p / q), right));
    }
    const std::uint64_t highest = (p * l + r) / q;  // the ups in all
    if (highest == 0 || p == 0) {                   // with p = 0 there are none: r < q
      return power(right, l);
    }
    // The rights before the first up, and after the last.
    const std::uint64_t before = (q - r - 1) / p;
    const std::uint64_t after = l - (q * highest - r - 1) / p;
    const part middle = path(q, p, (q - r - 1) % p, highest - 1, right, up);
    part whole = power(right, before);
    append(whole, up);
    append(whole, middle);
    append(whole, power(right, after));
    return whole;
  }
};

template <typename residues_type>
void add_closed_form(const linear_hash& hash, std::uint64_t draws,
                     std::vector<std::uint64_t>& each) {
  const std::uint64_t buckets = hash.buckets;
  const joiner<residues_type> joining{buckets};
  // A right adds A to the residue after it, an up −2^32 (mod B).
  segment<residues_type> right{1, hash.multiplier % buckets, {}};
  if constexpr (std::is_same_v<residues_type, many_residues>) {
    right.residues.assign(buckets, 0);
  }
  right.residues[0] = 1;
  const segment<residues_type> up{0, (buckets - period % buckets) % buckets, {}};
  const segment<residues_type> rest =
      joining.path(hash.multiplier, period, hash.addend, draws - 1, up, right);
  if (rest.rights == 0) {
    return;
  }
  // The residue of draw i's right is its bucket less A + C.
  const std::uint64_t offset = (std::uint64_t{hash.multiplier} + hash.addend) % buckets;
  for (std::uint64_t r = 0; r < buckets; ++r) {
    each[(r + offset) % buckets] += rest.residues[r];
  }
}

}  // namespace

void check_hash(const linear_hash& hash) {
  const auto refuse = [](const char* what, std::uint64_t value) {
    throw std::invalid_argument(std::string("hashspread: ") + what + std::to_string(value));
  };
  if (hash.multiplier >= period) {
    refuse("the multiplier is not from 0 to 4294967295: ", hash.multiplier);
  }
  if (hash.addend >= period) {
    refuse("the addend is not from 0 to 4294967295: ", hash.addend);
  }
  if (hash.buckets == 0 || hash.buckets > most_buckets) {
    refuse("the buckets are not from 1 to 65536: ", hash.buckets);
  }
}

namespace {

void check_draws(const linear_hash& hash, std::uint64_t n) {
  check_hash(hash);
  if (n > period) {
    throw std::invalid_argument("hashspread: n is not from 0 to 4294967296: " + std::to_string(n));
  }
}

}  // namespace

std::vector<std::uint64_t> closed_form_counts(const linear_hash& hash, std::uint64_t n) {
  check_draws(hash, n);
  std::vector<std::uint64_t> each(hash.buckets, 0);
  if (n == 0) {
    return each;
  }
  ++each[hash.addend % hash.buckets];  // draw 0, before any wrap
  if (hash.buckets <= 4) {
    add_closed_form<few_residues<4>>(hash, n, each);
  } else if (hash.buckets <= 10) {
    add_closed_form<few_residues<10>>(hash, n, each);
  } else if (hash.buckets <= 16) {
    add_closed_form<few_residues<16>>(hash, n, each);
  } else {
    add_closed_form<many_residues>(hash, n, each);
  }
  return each;
}

std::vector<std::uint64_t> walked_counts(const linear_hash& hash, std::uint64_t n) {
  check_draws(hash, n);
  walk draws(hash);
  draws.walk_to(n);
  return draws.counts();
}

std::vector<std::uint64_t> counts(const linear_hash& hash, std::uint64_t n) {
  // The closed form joins a few hundred segments of B residues each; a walk costs a draw each.
  constexpr std::uint64_t joins = 256;
  return n <= joins * hash.buckets ? walked_counts(hash, n) : closed_form_counts(hash, n);
}

std::uint64_t spread(const linear_hash& hash, std::uint64_t n) {
  const std::vector<std::uint64_t> each = counts(hash, n);
  const auto [emptiest, fullest] = std::minmax_element(each.begin(), each.end());
  return *fullest - *emptiest;
}

walk::walk(const linear_hash& hash)
    : hash_(hash),
      multiplier_(static_cast<std::uint32_t>(hash.multiplier)),
      buckets_(static_cast<std::uint32_t>(hash.buckets)),
      value_(static_cast<std::uint32_t>(hash.addend)) {
  check_hash(hash);
  counts_.assign(hash.buckets, 0);
}

walk::walk(const linear_hash& hash, std::uint64_t n) : walk(hash) {
  counts_ = closed_form_counts(hash, n);
  draws_ = n;
  value_ = static_cast<std::uint32_t>(hash.multiplier * n + hash.addend);
}

}  // namespace hashspread
