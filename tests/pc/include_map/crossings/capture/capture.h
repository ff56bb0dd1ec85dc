/*
 * Declares the capture's entry point, which capture.cpp builds on gif.h.
 */
#pragma once

void CaptureFrame();
