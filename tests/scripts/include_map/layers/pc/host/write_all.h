/*
 * Declares WriteAll, which write_all.cpp defines with an empty body.
 */
#pragma once

void WriteAll();
