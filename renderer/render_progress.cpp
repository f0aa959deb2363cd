// The thread's progress scope and its phases.

#include "render_progress.h"

#include <algorithm>

// Owned by its scope; phases rewrite from..to in place, and last is when the function was last
// called.
struct TRenderProgressScope::State {
  TRenderProgressFunction function;
  double from = 0, to = 1;  // the current phase, as fractions of the whole
  std::chrono::steady_clock::time_point last;
};

namespace {

// Each scope saves the one it hides in outer_ and puts it back on destruction, so nested scopes
// must end in reverse order.
thread_local TRenderProgressScope::State* current = nullptr;

void Call(TRenderProgressScope::State& state, double done) {
  // The time is taken before the call, so the interval restarts even when the function stops the
  // rendering.
  state.last = std::chrono::steady_clock::now();
  if (state.function && !state.function(std::clamp(done, 0.0, 1.0))) throw ERenderCancelled();
}

}  // namespace

TRenderProgressScope::TRenderProgressScope(TRenderProgressFunction Function)
    : state_(new State{std::move(Function), 0, 1, std::chrono::steady_clock::now()}), outer_(current) {
  current = state_;
}

TRenderProgressScope::~TRenderProgressScope() {
  current = outer_;
  delete state_;
}

void TRenderProgressScope::Report(double Done) { Call(*state_, Done); }

// Example: an enclosing 0.2..0.6 with From 0.5 and To 1 becomes 0.4..0.6 until the destructor puts
// 0.2..0.6 back.
TRenderPhase::TRenderPhase(double From, double To) {
  if (!current) return;
  active_ = true;
  from_ = current->from;
  to_ = current->to;
  const double span = to_ - from_;
  current->from = from_ + span * From;
  current->to = from_ + span * To;
}

TRenderPhase::~TRenderPhase() {
  if (!active_ || !current) return;
  current->from = from_;
  current->to = to_;
}

void RenderCheckpoint(std::int64_t Done, std::int64_t Total) {
  TRenderProgressScope::State* state = current;
  if (!state) return;
  if (std::chrono::steady_clock::now() - state->last < kRenderProgressInterval) return;
  // A Total of zero or less counts as done; in phase 0.4..0.6, Done 25 of Total 100 reports 0.45.
  const double part = Total > 0 ? static_cast<double>(Done) / static_cast<double>(Total) : 1.0;
  Call(*state, state->from + (state->to - state->from) * part);
}
