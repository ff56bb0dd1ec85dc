# The Windows build's summary.
message(STATUS "polivista: Windows x86-64, extended type ${EXTENDED}, window ${PC_WINDOW}")
