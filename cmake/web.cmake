# The browser edition, built by Emscripten (make web): each program a module of its own, its .js
# and .wasm in site/, beside the page (web/) and the bundled models, all a static host needs.
set(SITE_DIR "${CMAKE_BINARY_DIR}/site")

# Asyncify turns the program's waits (for the retrace, for a key, for breath) into returns to the
# browser. Only the calls that lead to those waits are made able to unwind: none of them passes
# through a function pointer, so indirect calls are left alone and the drawing runs at full speed.
# Its own stack holds the frames of an unwound wait; a wait deeper than it traps, which the page
# reports, so an overflow cannot pass unseen.
set(WEB_ASYNC_IMPORTS "[\"PageWaitForFrame\",\"PageWaitForKey\",\"PageBreathe\"]")
# The program's entry and what the page calls: its keys and what a key read did, its picture's
# size, and the captures.
set(WEB_EXPORTS "[\"_main\",\"_WebKeyDown\",\"_WebKeyAction\",\"_WebPictureSize\",")
string(APPEND WEB_EXPORTS "\"_WebTakePicture\",\"_WebStartRecording\",\"_WebStopRecording\"]")
set(WEB_LINK_OPTIONS
  -sENVIRONMENT=web -sMODULARIZE=1 -sEXIT_RUNTIME=1 -sFILESYSTEM=1 -sINITIAL_MEMORY=32MB
  -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1 "-sASYNCIFY_IMPORTS=${WEB_ASYNC_IMPORTS}"
  -sASYNCIFY_STACK_SIZE=65536
  # printf's long double in full (the frame rate's exact decimal expansion), not through a double.
  -sPRINTF_LONG_DOUBLE=1
  # __builtin_return_address, for the place a run-time error names: the offset in the .wasm file.
  -sUSE_OFFSET_CONVERTER=1
  "-sEXPORTED_FUNCTIONS=${WEB_EXPORTS}"
  "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"ENV\",\"allocateUTF8OnStack\",\"stackSave\",\"stackRestore\"]")

foreach(EDITION ${EDITIONS})
  set(PROGRAM ${PROGRAM_OF_${EDITION}})
  target_link_options(${PROGRAM} PRIVATE ${WEB_LINK_OPTIONS} -sEXPORT_NAME=start_${PROGRAM})
  set_target_properties(${PROGRAM} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${SITE_DIR}")
endforeach()

# The page and the models, copied when they change.
file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*.html"
     "${CMAKE_SOURCE_DIR}/web/*.css" "${CMAKE_SOURCE_DIR}/web/*.js"
     "${CMAKE_SOURCE_DIR}/web/*.webmanifest")
file(GLOB WEB_MODELS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/models/*.asc")
set(SITE_FILES)
set(SITE_NAMES)
foreach(SOURCE ${WEB_PAGE_FILES} ${WEB_MODELS})
  get_filename_component(NAME "${SOURCE}" NAME)
  if(SOURCE MATCHES "\\.asc$")
    set(NAME "models/${NAME}")
  endif()
  set(TARGET_FILE "${SITE_DIR}/${NAME}")
  add_custom_command(OUTPUT "${TARGET_FILE}" DEPENDS "${SOURCE}"
                     COMMAND ${CMAKE_COMMAND} -E copy "${SOURCE}" "${TARGET_FILE}")
  list(APPEND SITE_FILES "${TARGET_FILE}")
  list(APPEND SITE_NAMES "${NAME}")
endforeach()

# The icons of the installed page: the desktop's icon, the native thumbnailer's picture of the
# bundled torus (desktop/), at the sizes a web app manifest asks for.
set(WEB_ICON_MAKER "" CACHE FILEPATH
    "The native polivista-thumbnailer that makes the page's icons (make web builds and names it)")
if(NOT WEB_ICON_MAKER)
  message(FATAL_ERROR "WEB_ICON_MAKER: name the native polivista-thumbnailer that makes the "
                      "page's icons (make web builds it first and names it)")
endif()
set(ICON_FILES)
foreach(SIZE 192 512)
  set(ICON "${SITE_DIR}/icon-${SIZE}.png")
  add_custom_command(OUTPUT "${ICON}" DEPENDS "${WEB_ICON_MAKER}" "${CMAKE_SOURCE_DIR}/models/toro.asc"
                     COMMAND "${WEB_ICON_MAKER}" -s ${SIZE} "${CMAKE_SOURCE_DIR}/models/toro.asc"
                             "${ICON}" VERBATIM)
  list(APPEND ICON_FILES "${ICON}")
  list(APPEND SITE_NAMES "icon-${SIZE}.png")
endforeach()

# The service worker keeps every file of the site, named in it when it is built.
foreach(EDITION ${EDITIONS})
  list(APPEND SITE_NAMES ${PROGRAM_OF_${EDITION}}.js ${PROGRAM_OF_${EDITION}}.wasm)
endforeach()
list(JOIN SITE_NAMES "\",\n  \"" SITE_LIST)
set(SITE_LIST "\"./\",\n  \"${SITE_LIST}\"")
configure_file("${CMAKE_SOURCE_DIR}/web/sw.js.in" "${SITE_DIR}/sw.js" @ONLY)

add_custom_target(site ALL DEPENDS ${SITE_FILES} ${ICON_FILES})
