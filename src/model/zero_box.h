// Heap block of a large plain record that starts zeroed without touching its pages.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace vdj {

// calloc hands out fresh zero pages lazily, so a 33 MB table costs nothing
// until it is written; value-initialising it with new would touch every page.
template <class T>
class ZeroBox {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

 public:
  ZeroBox() : p_(static_cast<T*>(std::calloc(1, sizeof(T)))) {
    if (!p_) throw std::bad_alloc();
  }
  ~ZeroBox() { std::free(p_); }
  ZeroBox(const ZeroBox&) = delete;
  ZeroBox& operator=(const ZeroBox&) = delete;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_; }
  const T* operator->() const { return p_; }
  T* get() { return p_; }
  const T* get() const { return p_; }
  void clear() { std::memset(static_cast<void*>(p_), 0, sizeof(T)); }

 private:
  T* p_;
};

}  // namespace vdj
