/*
 * Declares the clock's half of a circle with pc/vga.h.
 */
#pragma once

void ClockTick();
