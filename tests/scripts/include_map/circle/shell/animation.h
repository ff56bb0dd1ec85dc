/*
 * Declares the animation's half of the circle with shell/startup.h.
 */
#pragma once

void RunAnimation();
