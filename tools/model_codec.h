// The model as bytes, for the pipe from the child process that reads it.
#pragma once

#include <string>

#include "tools/model.h"

std::string EncodeModel(const Model& model);

// False when the bytes are not a whole model.
bool DecodeModel(const std::string& bytes, Model& model);
