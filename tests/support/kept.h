// Settings a test changes, given their values back when it ends, so that the
// next test in the same process starts from what this one found:
//   vtest::Kept<int, int> kept{iNodeStyle, iNodeColour};
#pragma once

#include <tuple>

namespace vtest {

template <typename... T> class Kept {
  public:
    explicit Kept(T&... settings) : places_(settings...), values_(settings...) {}
    ~Kept() { places_ = values_; }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

  private:
    std::tuple<T&...> places_;
    std::tuple<T...> values_;
};

}  // namespace vtest
