// The benchmarks of one edition, registered in the order they run: the floor first and the peer
// next, so that every later figure can be given as a multiple of the floor, and the frames and
// the program as multiples of the peer.
#pragma once

// One memset of the frame buffer and one memcpy of it to the screen.
inline constexpr const char* FloorName = "floor/memset+memcpy";
// The frame's job done by Mesa's software OpenGL, one thread.
inline constexpr const char* PeerName = "peer/OSMesa llvmpipe, shaded";
// The whole program, headless, start to exit.
inline constexpr const char* ProgramName1000 = "program/headless 1000 frames";
inline constexpr int ProgramFrames = 1000;
// The same recording 10 s of the shaded torus as an animated GIF (PC_CAPTURE=….gif).
inline constexpr const char* RecordingName = "program/GIF of 10 s shaded";
inline constexpr int RecordingFrames = 701;
// The emulated machine's own work in one headless frame.
inline constexpr const char* MachineName = "machine/headless frame";

void RegisterFloorBenchmark();
void RegisterPeerBenchmark();
void RegisterFrameBenchmarks();
void RegisterLoadBenchmarks();
void RegisterProgramBenchmark();
void RegisterMachineBenchmark();
