#include "record_descent.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bucket_line.h"
#include "cheaper_way.h"
#include "hashspread/linear_hash.hpp"
#include "hashspread/records.hpp"
#include "hashspread/worst_spread.hpp"
#include "pair_tables.h"
#include "progress_in_order.h"
#include "record_walk.h"
#include "wide_word.h"

// Why the descent finds the records. The spread moves by at most 1 a draw, so the records are
// the first n at which it reaches 1, 2, …, S, S the worst spread up to `last`. The path's product
// is kept as a tree of its joins: each node a segment with its counts D and pair table P
// (pair_tables.h), its two parts its children, a power's squares shared. From the counts v at a
// segment's start, the largest spread over its prefixes is the largest v_i − v_j + M_ij: a
// segment holds a record only where that passes the best spread before it. The descent takes the
// nodes from the left, enters those that pass and adds the counts of the others to v, and walks
// the short ones that it enters: each record costs about the tree's depth in tests of B² pairs,
// in place of a walk of every draw.
namespace hashspread::detail {
namespace {

constexpr std::uint32_t no_node = ~std::uint32_t{0};

struct tree_node {
  std::uint64_t rights = 0;
  std::uint64_t right_turn = 0;  // the residue of this node that the right child's residue 0 is
  std::uint32_t left = no_node;  // none for the one-draw segment, the tree's only leaf
  std::uint32_t right = no_node;
  std::uint32_t depth = 0;  // nodes below it, on its longest way down
};

// A segment of the path as a node seen from where it stands: residue r of the node is residue
// r + turn of the segment, whose ups (without rights, no node) may come before the node's rights.
struct tree_part {
  std::uint64_t rights = 0;
  std::uint64_t shift = 0;  // what it adds to the residues after it, mod B
  std::uint64_t turn = 0;
  std::uint32_t node = no_node;
};

// The nodes, and their D and P in one array of B + B² numbers a node, sized from the dry run.
struct segment_tree {
  std::uint64_t buckets = 1;
  std::size_t block = 0;
  std::vector<tree_node> nodes{};
  // Not filled: each node's block is written whole as it is made, and pages never touched cost
  // nothing.
  std::unique_ptr<std::uint64_t[]> tables{};
  std::size_t room = 0;  // nodes the tables have room for

  void make_room(std::size_t wanted) {
    if (wanted > room) {
      // Left unfilled (make_unique would fill it, and make_unique_for_overwrite is past g++ 11).
      // NOLINTNEXTLINE(cppcoreguidelines-owning-memory,modernize-make-unique)
      std::unique_ptr<std::uint64_t[]> more(new std::uint64_t[wanted * block]);
      if (room != 0) {
        std::copy_n(tables.get(), room * block, more.get());
      }
      tables = std::move(more);
      room = wanted;
    }
  }
  std::uint64_t* tables_of(std::uint32_t node) { return tables.get() + node * block; }
  const std::uint64_t* tables_of(std::uint32_t node) const { return tables.get() + node * block; }
};

// Joins the path's segments into the tree: a join of two segments with rights makes a node, any
// other join only moves a shift or a turn, and a copy of a segment copies its place in the tree.
struct tree_joiner {
  using part = tree_part;
  segment_tree* tree = nullptr;

  void append(part& into, const part& second) const {
    const std::uint64_t b = tree->buckets;
    const std::uint64_t shift = into.shift + second.shift;
    if (second.rights == 0) {
      into.shift = shift < b ? shift : shift - b;
      return;
    }
    if (into.rights == 0) {
      const std::uint64_t turn = into.shift + second.turn;
      into = {second.rights, shift < b ? shift : shift - b, turn < b ? turn : turn - b,
              second.node};
      return;
    }
    // In the residues of into's node: the second's node turned by into's shift and its own turn.
    const std::uint64_t right_turn = (into.shift + second.turn + b - into.turn) % b;
    const auto made = static_cast<std::uint32_t>(tree->nodes.size());
    const tree_node& left_node = tree->nodes[into.node];
    const tree_node& right_node = tree->nodes[second.node];
    tree->nodes.push_back({into.rights + second.rights, right_turn, into.node, second.node,
                           std::max(left_node.depth, right_node.depth) + 1});
    tree->make_room(made + std::size_t{1});  // more than the dry run counted: never
    std::uint64_t* const joined = tree->tables_of(made);
    std::copy_n(tree->tables_of(into.node), tree->block, joined);
    table_joiner<false>{b, nullptr}.join_tables(joined, tree->tables_of(second.node), right_turn,
                                                into.rights);
    into = {into.rights + second.rights, shift < b ? shift : shift - b, into.turn, made};
  }
};

// Cost of the parts, in nanoseconds, from `bench/records_bench --benchmark_filter=descent` (one
// core of a 15-core AMD EPYC, g++ 12 Release, 2027-01-04).
constexpr double ns_per_joined_pair = 0.6;  // copying and joining a node's B² pairs
constexpr double ns_per_tested_pair = 0.5;  // testing a node's pairs from the counts
constexpr double ns_per_walked_draw = 1.5;  // the records' walk, a draw on one core
// Below this the walk costs about what a dry run of the path does, and is taken unasked.
constexpr std::uint64_t least_descent = std::uint64_t{1} << 16;

// The nodes a walk takes whole, short enough that walking them costs about a test of their
// pairs.
std::uint64_t longest_walked(std::uint64_t buckets) { return buckets * buckets + 64; }

template <typename wide>
descent_plan plan_in(const linear_hash& hash, std::uint64_t last, unsigned threads) {
  const closed_form_work work = closed_form_work_of<wide>(hash, last);
  const std::uint64_t b = hash.buckets;
  descent_plan plan;
  plan.nodes = static_cast<std::size_t>(work.joins) + 1;
  const double pairs = static_cast<double>(b) * static_cast<double>(b);
  // In 64 bits, where a 32-bit size_t would wrap (a thousand buckets far out pass 4 GiB).
  plan.bytes =
      std::uint64_t{plan.nodes} * ((b + b * b) * sizeof(std::uint64_t) + sizeof(tree_node));
  plan.build_ns = static_cast<double>(plan.nodes) * pairs * ns_per_joined_pair;
  plan.walk_ns = static_cast<double>(last) * ns_per_walked_draw / std::max(threads, 1U);
  return plan;
}

// What the descent has cost so far, in the units of the constants above, and when it hands the
// rest to the walk: once it has spent a millisecond, where the records still to come, at what
// each has cost so far, would cost more than walking the draws still to make.
struct descent_budget {
  bool forced = false;
  std::uint64_t worst = 0;  // S: the records in all
  std::uint64_t last = 0;
  double walk_ns_per_draw = 0;  // on the threads the walk would take
  double spent_ns = 0;

  bool hand_over(std::uint64_t made, std::uint64_t found) const {
    constexpr double least_spent_ns = 1e6;
    if (forced || spent_ns < least_spent_ns || found == 0) {
      return false;
    }
    const double per_record = spent_ns / static_cast<double>(found);
    return static_cast<double>(worst - found) * per_record >
           static_cast<double>(last - made) * walk_ns_per_draw;
  }
};

// Why the descent stopped entering nodes.
enum class descent_stop : std::uint8_t { none, callback, hand_over };

// The records up to `last` by the descent, from the tree of the path of draws 1 … last−1.
template <typename word_type>
class descent {
 public:
  descent(const linear_hash& hash, const segment_tree& tree,
          const std::function<bool(const record&)>& found, progress_in_order& progress,
          descent_budget budget)
      : tree_(&tree),
        found_(&found),
        progress_(&progress),
        walk_{.value = static_cast<word_type>(hash.addend),
              .multiplier = static_cast<word_type>(hash.multiplier),
              .rule = bucket_rule_of(hash),
              .counts = std::vector<std::uint64_t>(hash.buckets, 0)},
        hash_(hash),
        longest_walked_(longest_walked(hash.buckets)),
        budget_(budget),
        turned_(hash.buckets, 0),
        ends_(hash.buckets, 0) {}

  // Draw 0, walked.
  bool first_draw() { return walk_to(0, 1); }

  // The worst spread up to the end of the root, `turn` the bucket of its residue 0, from draw 0
  // alone in `first_bucket`; the counts are left empty.
  std::uint64_t worst_after_first(std::uint64_t first_bucket, std::uint32_t root,
                                  std::uint64_t turn) {
    walk_.counts[first_bucket] = 1;
    const std::uint64_t worst =
        std::max<std::uint64_t>(pair_maximum(root, turn, ~std::uint64_t{0}), 1);
    walk_.counts[first_bucket] = 0;
    return worst;
  }

  // The records of the draws 1 … last−1, after draw 0's: false where it stopped.
  bool enter_root(std::uint32_t root, std::uint64_t turn, std::uint64_t last) {
    if (tree_->nodes[root].rights > longest_walked_ && !passes(root, turn)) {
      pass_over(root, turn, last);
      return true;
    }
    return enter(root, turn, 1);
  }

  descent_stop stop() const { return stop_; }
  std::uint64_t made() const { return made_; }
  std::uint64_t best() const { return best_; }

 private:
  // The records of `node`'s draws, from `start` on; the node is known to hold one. False where
  // the descent stops, at `made_` draws.
  // NOLINTNEXTLINE(misc-no-recursion): as deep as the tree, a few hundred nodes
  bool enter(std::uint32_t node, std::uint64_t turn, std::uint64_t start) {
    const tree_node& here = tree_->nodes[node];
    if (here.left == no_node || here.rights <= longest_walked_) {
      return walk_to(start, start + here.rights);
    }
    const std::uint64_t b = tree_->buckets;
    const tree_node& left = tree_->nodes[here.left];
    const std::uint64_t right_turn = (turn + here.right_turn) % b;
    const std::uint64_t middle = start + left.rights;
    if (left.rights <= longest_walked_ || passes(here.left, turn)) {
      if (!enter(here.left, turn, start)) {
        return false;
      }
      if (budget_.hand_over(middle, best_)) {
        stop_ = descent_stop::hand_over;
        return false;
      }
      // The best has moved: the right may hold none.
      if (tree_->nodes[here.right].rights > longest_walked_ && !passes(here.right, right_turn)) {
        pass_over(here.right, right_turn, start + here.rights);
        return true;
      }
    } else {
      pass_over(here.left, turn, middle);  // so the right holds the record the node holds
    }
    return enter(here.right, right_turn, middle);
  }

  bool passes(std::uint32_t node, std::uint64_t turn) {
    return pair_maximum(node, turn, best_) > best_;
  }

  // The largest v_i − v_j + M_ij over the node's residues i, j (v in residues by `turn`), or the
  // first found above `enough`. From v less its least, W, each term is W_i + P_ij − (W_j + D_j):
  // both sums are at most the draws made, and the difference is taken only where it is positive.
  std::uint64_t pair_maximum(std::uint32_t node, std::uint64_t turn, std::uint64_t enough) {
    const std::uint64_t b = tree_->buckets;
    const std::uint64_t* const d = tree_->tables_of(node);
    const std::uint64_t* const counts = walk_.counts.data();
    const std::uint64_t least = *std::min_element(walk_.counts.begin(), walk_.counts.end());
    std::uint64_t* const w = turned_.data();
    std::uint64_t* const ends = ends_.data();
    for (std::uint64_t i = 0; i < b; ++i) {
      const std::uint64_t bucket = i + turn < b ? i + turn : i + turn - b;
      w[i] = counts[bucket] - least;
      ends[i] = w[i] + d[i];
    }
    std::uint64_t most = 0;
    std::uint64_t rows = 0;
    for (; rows < b && most <= enough; ++rows) {
      const std::uint64_t* const row = d + b + rows * b;
      const std::uint64_t from = w[rows];
      for (std::uint64_t j = 0; j < b; ++j) {
        const std::uint64_t reached = from + row[j];
        most = std::max(most, std::max(reached, ends[j]) - ends[j]);
      }
    }
    budget_.spent_ns += static_cast<double>(rows * b) * ns_per_tested_pair;
    return most;
  }

  // The node's counts added to the buckets, its draws passed over.
  void pass_over(std::uint32_t node, std::uint64_t turn, std::uint64_t end) {
    const std::uint64_t b = tree_->buckets;
    const std::uint64_t* const d = tree_->tables_of(node);
    std::uint64_t* const counts = walk_.counts.data();
    for (std::uint64_t i = 0; i < b; ++i) {
      counts[i + turn < b ? i + turn : i + turn - b] += d[i];
    }
    made_ = end;
    progress_->reach(end);
  }

  // The draws from `start` to `end` walked from the counts now, their records handed on.
  bool walk_to(std::uint64_t start, std::uint64_t end) {
    const auto [emptiest, fullest] = std::minmax_element(walk_.counts.begin(), walk_.counts.end());
    walk_.draws = start;
    walk_.value = static_cast<word_type>(value_of_draw(hash_, start));
    walk_.fullest = *fullest;
    walk_.highest = best_;
    walk_.emptiest = *emptiest;
    walk_.seek = static_cast<std::size_t>(emptiest - walk_.counts.begin());
    const bool whole = walk_records(walk_, end, [&](std::uint64_t n, std::uint64_t spread) {
      progress_->reach(n - 1);
      best_ = spread;
      return (*found_)({n, spread});
    });
    budget_.spent_ns += static_cast<double>(end - start) * ns_per_walked_draw +
                        static_cast<double>(tree_->buckets) * ns_per_tested_pair;
    if (!whole) {
      stop_ = descent_stop::callback;
      return false;
    }
    made_ = end;
    progress_->reach(end);
    return true;
  }

  const segment_tree* tree_ = nullptr;
  const std::function<bool(const record&)>* found_ = nullptr;
  progress_in_order* progress_ = nullptr;
  walk_state<word_type> walk_{};  // its counts are the buckets' after the draws passed
  linear_hash hash_{};            // for the value where a walk starts
  std::uint64_t longest_walked_ = 0;
  descent_budget budget_{};
  std::uint64_t best_ = 0;
  std::uint64_t made_ = 0;
  descent_stop stop_ = descent_stop::none;
  std::vector<std::uint64_t> turned_{};
  std::vector<std::uint64_t> ends_{};
};

template <typename wide, typename word_type>
descent_end descend_in(const linear_hash& hash, std::uint64_t last,
                       const std::function<bool(const record&)>& found,
                       const records_options& options, progress_in_order& progress,
                       const descent_plan& plan, bool forced) {
  const std::uint64_t b = hash.buckets;
  segment_tree tree{b, static_cast<std::size_t>(b + b * b)};
  tree.nodes.reserve(plan.nodes);
  tree.make_room(plan.nodes);
  // The one-draw segment: D_0 = 1, and M_0j = 1 for j != 0, so P holds 1 along row 0 and
  // column 0.
  tree.nodes.push_back({1, 0, no_node, no_node, 0});
  std::uint64_t* const one = tree.tables_of(0);
  std::fill_n(one, tree.block, std::uint64_t{0});
  one[0] = 1;
  std::fill_n(one + b, b, std::uint64_t{1});
  for (std::uint64_t i = 1; i < b; ++i) {
    one[b + i * b] = 1;
  }
  const bucket_shifts shifts = bucket_shifts_of(hash);
  const tree_joiner joining{&tree};
  const tree_part right{1, shifts.right, 0, 0};
  const tree_part up{0, shifts.up, 0, no_node};
  const euclid_line<wide> line = line_of<wide>(hash);
  const tree_part whole = euclid_path(joining, line.p, line.q, line.r, last - 1, up, right);

  descent_budget budget{.forced = forced,
                        .last = last,
                        .walk_ns_per_draw = ns_per_walked_draw / std::max(options.threads, 1U),
                        .spent_ns = plan.build_ns};
  const std::uint64_t turn = whole.rights == 0 ? 0 : (whole.turn + shifts.offset) % b;
  if (whole.rights != 0) {
    descent<word_type> probe(hash, tree, found, progress, budget);
    budget.worst = probe.worst_after_first(shifts.first_bucket, whole.node, turn);
  }
  descent<word_type> descending(hash, tree, found, progress, budget);
  if (!descending.first_draw()) {
    return {descent_result::stopped};
  }
  if (whole.rights == 0 || descending.enter_root(whole.node, turn, last)) {
    return {descent_result::whole};
  }
  if (descending.stop() == descent_stop::callback) {
    return {descent_result::stopped};
  }
  return {descent_result::walk_rest, descending.made(), descending.best()};
}

descent_plan plan_for(const linear_hash& hash, std::uint64_t last, unsigned threads) {
  return hash.word == 32 ? plan_in<std::uint64_t>(hash, last, threads)
                         : plan_in<uint128>(hash, last, threads);
}

}  // namespace

descent_plan descent_plan_of(const linear_hash& hash, std::uint64_t last, unsigned threads) {
  check_hash(hash);
  return plan_for(hash, last, threads);
}

bool may_descend(const linear_hash& hash, std::uint64_t last, unsigned threads) {
  if (hash.buckets < 2 || hash.buckets > most_tabled_buckets || last < least_descent) {
    return false;
  }
  const descent_plan plan = plan_for(hash, last, threads);
  // The tree is built before the descent knows whether it pays: only where it costs a
  // sixteenth of the walk at most.
  return plan.bytes <= most_descent_bytes && plan.build_ns * 16 <= plan.walk_ns;
}

descent_end records_by_descent(const linear_hash& hash, std::uint64_t last,
                               const std::function<bool(const record&)>& found,
                               const records_options& options, progress_in_order& progress,
                               bool forced) {
  check_hash(hash);
  if (last == 0 || last > most_draws(hash)) {
    throw std::invalid_argument("hashspread: last is not from 1 to " +
                                std::to_string(most_draws(hash)) + ": " + std::to_string(last));
  }
  if (hash.buckets > most_tabled_buckets) {
    throw std::invalid_argument("hashspread: the buckets are more than the descent takes, 1024: " +
                                std::to_string(hash.buckets));
  }
  const descent_plan plan = plan_for(hash, last, options.threads);
  if (plan.bytes > most_descent_bytes) {
    throw std::invalid_argument("hashspread: the descent's tree would hold more than 1 GiB: " +
                                std::to_string(plan.bytes) + " bytes");
  }
  return hash.word == 32 ? descend_in<std::uint64_t, std::uint32_t>(hash, last, found, options,
                                                                    progress, plan, forced)
                         : descend_in<uint128, std::uint64_t>(hash, last, found, options, progress,
                                                              plan, forced);
}

descent_result records_by_descent(const linear_hash& hash, std::uint64_t last,
                                  const std::function<bool(const record&)>& found,
                                  const records_options& options, bool forced) {
  progress_in_order progress(options);
  return records_by_descent(hash, last, found, options, progress, forced).result;
}

}  // namespace hashspread::detail
