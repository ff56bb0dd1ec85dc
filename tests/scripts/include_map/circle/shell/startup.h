/*
 * Declares the start-up's half of the circle with shell/animation.h.
 */
#pragma once

void StartProgram();
