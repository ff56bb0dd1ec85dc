/*
 * Declares the tick that vga.cpp calls and clock.cpp defines.
 */
#pragma once

void ClockTick();
