/*
 * Declares the VGA's half of the circle with pc/clock.h.
 */
#pragma once

void VgaRetrace();
