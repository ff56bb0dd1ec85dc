/*
 * Declares the capture's entry, which capture.cpp implements by adding a GIF frame.
 */
#pragma once

void CaptureFrame();
