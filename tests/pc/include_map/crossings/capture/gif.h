/*
 * Declares the call CaptureFrame makes to add its frame.
 */
#pragma once

void AddGifFrame();
