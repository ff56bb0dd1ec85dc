// The software arithmetic's faults as the emulated PC's run-time errors: division by zero 200,
// overflow 205, invalid operation 207, at the operation's place in the program, as the x87
// build's traps report them.
#pragma once

void ReportFloatFaults();
