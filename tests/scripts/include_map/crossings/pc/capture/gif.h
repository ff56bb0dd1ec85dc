/*
 * Declares the GIF step that CaptureFrame calls inside the capture folder.
 */
#pragma once

void AddGifFrame();
