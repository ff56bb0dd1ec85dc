# Runs the generator TOOL (with its option OPTION, if any) into OUT and compares every .asc it
# writes, byte for byte, with the committed ones in SRC; a model missing on either side is a
# difference too. With SHARED_DIR, SRC holds other files as well: only the generated ones count.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${EMULATOR} ${TOOL} ${OPTION} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} ${OPTION} ${OUT} failed: ${status}")
endif()

file(GLOB generated RELATIVE ${OUT} ${OUT}/*.asc)
file(GLOB committed RELATIVE ${SRC} ${SRC}/*.asc)
if(NOT SHARED_DIR AND NOT generated STREQUAL committed)
  message(FATAL_ERROR "generated models (${generated}) differ from committed ones (${committed})")
endif()

foreach(model IN LISTS generated)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${model} ${SRC}/${model}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${SRC}/${model} differs from its generator: run make_models ${OPTION} ${SRC}")
  endif()
endforeach()
