#pragma once
// What kind of build this program is.

namespace engine {
// True in a debug build (the debug preset) only; advertising then asks for the network's test units.
inline constexpr bool kDebugBuild = LUDO_DEBUG_BUILD != 0;
}  // namespace engine
