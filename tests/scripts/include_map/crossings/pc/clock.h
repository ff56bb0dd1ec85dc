/*
 * Gives pc/host/host_time.cpp a header of a device to include.
 */
#pragma once

void ClockTick();
