#pragma once
// Progress and cancelling of long renderings. A caller that renders a large
// picture installs a TRenderProgressScope with a function; the renderer's
// long loops call RenderCheckpoint with how far their own step is, and
// TRenderPhase maps each step onto its share of the whole. The function is
// called at most every kRenderProgressInterval, with the fraction of the
// whole rendering done (0..1); when it returns false the rendering stops by
// raising ERenderCancelled. Without a scope (the label's own renderings)
// checkpoints cost a test of a pointer.

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/types.h"

// Raised at a checkpoint when the progress function asked to stop.
class ERenderCancelled : public Exception {
 public:
  ERenderCancelled() : Exception("Rendering cancelled") {}
  const char* ClassName() const override { return "ERenderCancelled"; }
};

// Fraction of the whole rendering done, 0..1; returns false to stop it.
using TRenderProgressFunction = std::function<bool(double Done)>;

inline constexpr std::chrono::milliseconds kRenderProgressInterval{40};

// Installs Function for the current thread for the scope's life (a scope
// inside another replaces it until it ends).
class TRenderProgressScope {
 public:
  explicit TRenderProgressScope(TRenderProgressFunction Function);
  ~TRenderProgressScope();
  TRenderProgressScope(const TRenderProgressScope&) = delete;
  TRenderProgressScope& operator=(const TRenderProgressScope&) = delete;

  // Calls the function now with Done (a fraction of the whole), whatever
  // the interval; raises ERenderCancelled when it returns false.
  void Report(double Done);

  struct State;

 private:
  State* state_;
  State* outer_;
};

// Narrows the current phase to its part From..To (fractions of the
// enclosing phase) for the scope's life.
class TRenderPhase {
 public:
  TRenderPhase(double From, double To);
  ~TRenderPhase();
  TRenderPhase(const TRenderPhase&) = delete;
  TRenderPhase& operator=(const TRenderPhase&) = delete;

 private:
  double from_ = 0, to_ = 1;
  bool active_ = false;
};

// The current step has done Done of Total; see above. Raises
// ERenderCancelled when the progress function asks to stop.
void RenderCheckpoint(std::int64_t Done, std::int64_t Total);
