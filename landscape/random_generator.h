#pragma once
// The program-wide pseudo-random generator: one 32-bit state, 0 at program start
// and never seeded from the clock. Each draw sets state := state * 134775813 + 1
// (mod 2^32) and yields state * 2^-32, a real in [0, 1). The order of draws is
// part of every result that uses it, so only the engine's fixed loops draw.
//
// The state is program-wide and unguarded by design: a landscape build reseeds
// and draws from it, and only one build runs in the process at a time (the
// program's build turn, app/core/build_turn.h, held by every build from its
// preparation to its end, on whichever thread it runs). A step that paints on
// two cores hands the helper a state of its own through DrawFromState.
#include <cstdint>

namespace landscape {

extern std::uint32_t RandSeed;

// One draw's step: state := state * kRandMultiplier + kRandIncrement (mod 2^32).
inline constexpr std::uint32_t kRandMultiplier = 134775813u;
inline constexpr std::uint32_t kRandIncrement = 1u;

// The state that draws on this thread advance: RandSeed unless a DrawFromState
// of this thread says otherwise. Read at every draw, so it is kept in the
// static thread-local block (initial-exec): one instruction away also in the
// Python module, a shared object loaded at run time, where the general model
// costs a call into the dynamic loader at every access. A pointer fits in the
// room the C library keeps for such modules.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit std::uint32_t* ActiveRandomState;

// The number a draw that leaves the generator at state yields: exact as a double.
inline double DrawnNumber(std::uint32_t state) { return static_cast<double>(state) * (1.0 / 4294967296.0); }

// One draw: a real in [0, 1), exact as a double.
inline double Random() {
  std::uint32_t& state = *ActiveRandomState;
  state = state * kRandMultiplier + kRandIncrement;
  return DrawnNumber(state);
}

// state := seed, then 50 draws thrown away.
void SeedRandom(std::int32_t seed);

// The generator's step applied k times, as one affine map state -> multiplier x
// state + increment, so that the state k draws ahead is found without drawing.
struct RandomJump {
  std::uint32_t multiplier = 1;
  std::uint32_t increment = 0;

  static RandomJump Steps(std::uint64_t k) {
    RandomJump result;
    RandomJump power{kRandMultiplier, kRandIncrement};
    while (k) {
      if (k & 1) result = result.Then(power);
      power = power.Then(power);
      k >>= 1;
    }
    return result;
  }
  // This map followed by next.
  RandomJump Then(const RandomJump& next) const {
    return {next.multiplier * multiplier, next.multiplier * increment + next.increment};
  }
  std::uint32_t Apply(std::uint32_t state) const { return multiplier * state + increment; }
};

// While it lives, the draws made on the calling thread advance state instead of
// the program's generator: a second core can paint texels whose generator
// state is known in advance with the same draws as painting them in order.
class DrawFromState {
 public:
  explicit DrawFromState(std::uint32_t& state) : previous_(ActiveRandomState) { ActiveRandomState = &state; }
  ~DrawFromState() { ActiveRandomState = previous_; }
  DrawFromState(const DrawFromState&) = delete;
  DrawFromState& operator=(const DrawFromState&) = delete;

 private:
  std::uint32_t* previous_;
};

}  // namespace landscape
