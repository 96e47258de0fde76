# The browser build (emcmake cmake -S . -B build-web): the same sources as `karel`, with the
# page as the console, linked to karel.js + karel.wasm beside the page's own files. The
# terminal, the test console (it needs threads) and karel-check with its worker processes stay
# out.
# Everything a web server needs, and nothing else, goes to site/.
set(KAREL_SITE ${CMAKE_BINARY_DIR}/site)

# The program's own libraries; under Emscripten they leave the terminal out and take the page's
# console instead.
add_subdirectory(${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/src)
# Emscripten's C library has no SEEK_DATA. With Linux's value lseek refuses it (EINVAL), and a
# long line is then read to its end instead of skipping holes, which the page's files lack.
target_compile_definitions(karel_platform PUBLIC SEEK_DATA=3)

# The lesson's worlds with their goals and programs (the top of examples/, whatever is there
# when building) go into the page and are copied into a pupil's empty folder on the first start.
file(GLOB KAREL_LESSON_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*)
list(FILTER KAREL_LESSON_FILES INCLUDE REGEX ".*\\.([kK][aA][rR]|[kK][gG][bB]|[tT][aA][vV][oO][iI][tT][eE])$")
set(KAREL_LESSON_LINK)
foreach(file ${KAREL_LESSON_FILES})
  get_filename_component(name ${file} NAME)
  list(APPEND KAREL_LESSON_LINK "SHELL:--embed-file ${file}@/lesson/${name}")
endforeach()

# Asyncify lets the blocking waits stay blocking; its buffer holds the deepest stack that can
# wait (a compile error reported from inside the most deeply nested program).
set(KAREL_WEB_LINK_COMMON
    -O3
    -sASYNCIFY=1
    -sASYNCIFY_STACK_SIZE=8388608
    -sTOTAL_STACK=16777216
    -sINITIAL_MEMORY=67108864
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library_karel.js"
    "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS']")
set(KAREL_WEB_LINK ${KAREL_WEB_LINK_COMMON} ${KAREL_LESSON_LINK})

add_executable(karel_web ${CMAKE_SOURCE_DIR}/src/shell/web_main.cpp)
target_link_libraries(karel_web PRIVATE karel_shell)
target_link_options(karel_web PRIVATE ${KAREL_WEB_LINK})
set_target_properties(karel_web PROPERTIES OUTPUT_NAME karel SUFFIX ".js"
                                           RUNTIME_OUTPUT_DIRECTORY ${KAREL_SITE})
set_property(TARGET karel_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library_karel.js)
set_property(TARGET karel_web APPEND PROPERTY LINK_DEPENDS ${KAREL_LESSON_FILES})

# The page itself, and the font from Debian's fonts-dejavu-core with its licence.
set(KAREL_FONT /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)
set(KAREL_FONT_LICENCE /usr/share/doc/fonts-dejavu-core/copyright)
set(KAREL_PAGE_FILES index.html page.js page.css touch.js)
set(KAREL_PAGE_OUTPUTS)
foreach(file ${KAREL_PAGE_FILES})
  add_custom_command(OUTPUT ${KAREL_SITE}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${KAREL_SITE}/${file}
                     DEPENDS ${CMAKE_SOURCE_DIR}/web/${file})
  list(APPEND KAREL_PAGE_OUTPUTS ${KAREL_SITE}/${file})
endforeach()
add_custom_command(OUTPUT ${KAREL_SITE}/DejaVuSansMono.ttf ${KAREL_SITE}/DejaVuSansMono-LICENSE.txt
                   COMMAND ${CMAKE_COMMAND} -E copy ${KAREL_FONT} ${KAREL_SITE}/DejaVuSansMono.ttf
                   COMMAND ${CMAKE_COMMAND} -E copy ${KAREL_FONT_LICENCE} ${KAREL_SITE}/DejaVuSansMono-LICENSE.txt
                   DEPENDS ${KAREL_FONT} ${KAREL_FONT_LICENCE})
add_custom_target(karel_page ALL DEPENDS ${KAREL_PAGE_OUTPUTS} ${KAREL_SITE}/DejaVuSansMono.ttf)

# The speed of a run in the browser (web/test/bench.mjs), in bench/ beside the site.
set(KAREL_BENCH_DIR ${CMAKE_BINARY_DIR}/bench)
add_executable(karel_bench ${CMAKE_SOURCE_DIR}/bench/web_bench.cpp)
target_link_libraries(karel_bench PRIVATE karel_run_control)
target_link_options(karel_bench PRIVATE ${KAREL_WEB_LINK_COMMON})
set_property(TARGET karel_bench APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library_karel.js)
set_target_properties(karel_bench PROPERTIES OUTPUT_NAME karel_bench SUFFIX ".js"
                                             RUNTIME_OUTPUT_DIRECTORY ${KAREL_BENCH_DIR})
add_custom_command(TARGET karel_bench POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/bench.html
                           ${CMAKE_SOURCE_DIR}/web/page.js ${CMAKE_SOURCE_DIR}/web/page.css
                           ${KAREL_FONT} ${KAREL_BENCH_DIR})
