# The picture of the page's icons: PROGRAM run headless on MODEL, started with a key, shaded with
# S and left for a few frames, its last frame written to CAPTURE as the window showed it.
set(KEYS "${CAPTURE}.keys")
string(REPEAT "x" 40 FRAMES)
file(WRITE "${KEYS}" "xs${FRAMES}")
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "The page's icons are captured by ${PROGRAM}, which is not built: run make build first, or give WEB_ICON_PICTURE")
endif()
set(ENV{PC_VIDEO} headless)
set(ENV{PC_CAPTURE} "${CAPTURE}")
execute_process(COMMAND "${PROGRAM}" "${MODEL}" INPUT_FILE "${KEYS}" OUTPUT_QUIET
                RESULT_VARIABLE RESULT)
file(REMOVE "${KEYS}")
if(NOT RESULT EQUAL 0 OR NOT EXISTS "${CAPTURE}")
  message(FATAL_ERROR "${PROGRAM} did not capture the icons' picture (exit ${RESULT})")
endif()
