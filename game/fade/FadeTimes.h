// The shortest timed change the game runs. A fade, a glide or a volume ramp given a shorter (or
// zero, or negative) duration is raised to this, so it still takes its first step, writes its
// target exactly and ends, instead of dividing by a zero duration.
#pragma once

namespace game::fade {

inline constexpr float kShortestFade = 0.0001f;

}  // namespace game::fade
