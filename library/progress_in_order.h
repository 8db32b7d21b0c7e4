// The progress of the records, reported at every multiple of the step in order: shared by the
// walk on several threads and the descent, which both make their draws out of order or pass
// over many at once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "hashspread/records.hpp"

namespace hashspread::detail {

// The progress of draws made in order, at every multiple of the step up to where they are made,
// as the walk on one thread reports it, whatever the parts: a progress bar moves evenly.
class progress_in_order {
 public:
  explicit progress_in_order(const records_options& options)
      : report_(&options.progress),
        step_(std::max<std::uint64_t>(options.progress_step, 1)),
        next_(step_),
        left_(static_cast<bool>(options.progress)) {}

  // Reports every multiple of the step up to `made`, in order.
  void reach(std::uint64_t made) {
    while (left_ && next_ <= made) {
      (*report_)(next_);
      // None past 2^64 − 1.
      if (~std::uint64_t{0} - next_ < step_) {
        left_ = false;
      } else {
        next_ += step_;
      }
    }
  }

 private:
  const std::function<void(std::uint64_t)>* report_ = nullptr;
  std::uint64_t step_ = 1;
  std::uint64_t next_ = 1;  // the next multiple of the step to report
  bool left_ = false;       // whether there is one
};

}  // namespace hashspread::detail
