#pragma once
// A flag held for a scope: set when the holder is made and given back its
// old value when the holder goes, on every way out (an exception included).

#include <functional>
#include <optional>

class TScopedFlag {
 public:
  // A plain flag: flag := value now, flag := its old value at the end.
  explicit TScopedFlag(bool& flag, bool value = true);
  // A flag behind accessors, such as a control's Updating whose switching
  // off renders: Set(value) now (nothing for nullopt); at the end Set(old)
  // only when Get() no longer gives the old value, so such a setter acts
  // once. An empty Get or Set holds nothing.
  TScopedFlag(std::function<bool()> get, std::function<void(bool)> set, std::optional<bool> value = true);
  ~TScopedFlag();
  TScopedFlag(const TScopedFlag&) = delete;
  TScopedFlag& operator=(const TScopedFlag&) = delete;

 private:
  bool* flag_ = nullptr;
  std::function<bool()> get_;
  std::function<void(bool)> set_;
  bool old_ = false;
};
