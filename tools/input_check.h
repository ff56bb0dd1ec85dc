// What is checked of the input before it is read: that it is a regular file that can be read
// and is not empty, and, for the binary formats whose header tells their length (binary glTF,
// binary STL), that the file is as long as its header says, and for PLY that it is as long as
// its counts of vertices and faces need.
#pragma once

#include <string>

// Throws Failure naming the file.
void CheckInput(const std::string& path);
