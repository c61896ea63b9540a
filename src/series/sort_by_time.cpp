#include "series/sort_by_time.h"

#include <utility>

#include "common/arithmetic.h"

namespace kav {

void sort_by_time(float* key, float* carried, int count) {
  // Element i of either array, counting from 1.
  auto key_at = [key](int i) -> float& { return key[i - 1]; };
  auto carried_at = [carried](int i) -> float& { return carried[i - 1]; };

  // 1. Fewer than two pairs are already in order.
  if (count < 2) return;

  // 2. Outer position I receives the smallest key of positions I..count. The
  //    comparison reads the current key(I), which an earlier exchange of the
  //    same outer step may have replaced.
  for (int I = 1; I <= count - 1; ++I) {
    for (int J = I + 1; J <= count; ++J) {
      if (key_at(I) > key_at(J)) {
        std::swap(key_at(I), key_at(J));
        std::swap(carried_at(I), carried_at(J));
      } else if (!(key_at(I) <= key_at(J))) {
        // Neither greater nor less or equal: one of the keys is not a number.
        report_arithmetic_fault(FAULT_INDEFINITE);
      }
    }
  }
}

}  // namespace kav
