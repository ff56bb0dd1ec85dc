/*
 * Declares a tick; host_time.cpp includes it beside the capture header.
 */
#pragma once

void ClockTick();
