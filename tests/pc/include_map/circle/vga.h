/*
 * Declares the retrace that clock.cpp calls from its tick.
 */
#pragma once

void VgaRetrace();
