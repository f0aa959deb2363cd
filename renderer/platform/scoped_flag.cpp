/*
 * Saves a flag's value on construction and puts it back in the destructor, either through a
 * pointer or through a getter and setter.
 */
#include "scoped_flag.h"

TScopedFlag::TScopedFlag(bool& flag, bool value) : flag_(&flag), old_(flag) { flag = value; }

TScopedFlag::TScopedFlag(std::function<bool()> get, std::function<void(bool)> set, std::optional<bool> value) {
  if (!get || !set) return;
  get_ = std::move(get);
  set_ = std::move(set);
  old_ = get_();
  if (value) set_(*value);
}

TScopedFlag::~TScopedFlag() {
  if (flag_) {
    *flag_ = old_;
  } else if (get_ && get_() != old_) {
    set_(old_);
  }
}
