# The browser build (emcmake cmake -S . -B build-web): the same sources as `karel`, with the
# page as the console, linked to karel.js + karel.wasm beside the page's own files. The
# terminal, the test console (it needs threads) and karel-check with its worker processes stay
# out.
# Everything a web server needs, and nothing else, goes to site/.
set(KAREL_SITE ${CMAKE_BINARY_DIR}/site)

# Link-time optimisation, as in the native build: the run loop then inlines what lives in other
# files, and the page's wasm is smaller. Full LTO, not CMake's interprocedural switch: that asks
# clang for ThinLTO, whose system libraries Debian's read-only Emscripten cache does not hold
# (the full-LTO ones it does).
option(KAREL_LTO "Link-time optimisation in optimised builds" ON)
if(KAREL_LTO AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  add_compile_options(-flto)
  add_link_options(-flto)
endif()

# The program's own libraries; under Emscripten they leave the terminal out and take the page's
# console instead.
add_subdirectory(${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/src)
# Emscripten's C library has no SEEK_DATA. With Linux's value lseek refuses it (EINVAL), and a
# long line is then read to its end instead of skipping holes, which the page's files lack.
target_compile_definitions(karel_platform PUBLIC SEEK_DATA=3)

# The worlds with their goals and the programs a new folder of the page starts with: the .KAR,
# .TAVOITE and .KGB files at the top of this directory (`make web LESSONS=DIR` for a school's
# own). They go to the site as lesson.json, beside the program rather than in it, so that a
# school's site needs no build of the program of its own. The directory's files are never
# named to CMake or Make (any name may be in a teacher's folder): make_site.py looks at them at
# every build and rewrites only what changed.
set(KAREL_LESSONS ${CMAKE_SOURCE_DIR}/examples CACHE PATH "The lesson of the page's new folders")

# Asyncify lets the blocking waits stay blocking; its buffer holds the deepest stack that can
# wait (a compile error reported from inside the most deeply nested program). Asyncify slows
# every function that may be on the stack below a wait, so the run loop's fast walk is kept out
# of its caller, which calls the traps that may wait. Binaryen's optimiser, which runs before
# Asyncify, inlines any function of one caller whatever its size (it does not see the
# compiler's noinline): it would put the walks back into their caller, and the page's run went
# at 0.4 to 0.5 of native instead of 0.55 to 0.6. It still inlines small functions of one
# caller.
set(KAREL_WEB_LINK_COMMON
    -O3
    -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=1000
    -sASYNCIFY=1
    -sASYNCIFY_STACK_SIZE=8388608
    -sTOTAL_STACK=16777216
    -sINITIAL_MEMORY=67108864
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    -sFORCE_FILESYSTEM=1
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library_karel.js"
    "SHELL:-sASYNCIFY_IMPORTS=['karel_folder_refresh','karel_folder_store']"
    "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS']")

# The program, in app/; the site takes it from there.
set(KAREL_APP ${CMAKE_BINARY_DIR}/app)
add_executable(karel_web ${CMAKE_SOURCE_DIR}/src/shell/web_main.cpp)
target_link_libraries(karel_web PRIVATE karel_shell)
target_link_options(karel_web PRIVATE ${KAREL_WEB_LINK_COMMON})
set_target_properties(karel_web PROPERTIES OUTPUT_NAME karel SUFFIX ".js"
                                           RUNTIME_OUTPUT_DIRECTORY ${KAREL_APP})
set_property(TARGET karel_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library_karel.js)

# The site: the page, the program, the font from Debian's fonts-dejavu-core with its licence,
# the lesson, the icons and the service worker (web/make_site.py).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KAREL_FONT /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)
set(KAREL_FONT_LICENCE /usr/share/doc/fonts-dejavu-core/copyright)
set(KAREL_PAGE_SOURCES)
foreach(file index.html page.css page.js access.js bytes.js storage.js file_tools.js offline.js touch.js
             class_api.js sync.js classroom.js classroom.css manifest.json statement.css saavutettavuusseloste.html
             sw.js make_site.py opettaja/index.html opettaja/teacher.js opettaja/teacher.css)
  list(APPEND KAREL_PAGE_SOURCES ${CMAKE_SOURCE_DIR}/web/${file})
endforeach()
# The accessibility statement's feedback address (`make site FEEDBACK=saavutettavuus@koulu.fi`)
# and the date of the school's last assessment of the site (ASSESSED=YYYY-MM-DD).
set(KAREL_FEEDBACK "" CACHE STRING "The accessibility statement's feedback address")
set(KAREL_ASSESSED "" CACHE STRING "The date of the last accessibility assessment (empty: the developers')")
set(KAREL_SITE_STAMP ${CMAKE_BINARY_DIR}/site.version)
add_custom_target(
  karel_page ALL
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/make_site.py assemble
          --web ${CMAKE_SOURCE_DIR}/web --app ${KAREL_APP} --font ${KAREL_FONT}
          --font-licence ${KAREL_FONT_LICENCE} --cp437 ${CMAKE_SOURCE_DIR}/src/platform/cp437.cpp
          --lessons ${KAREL_LESSONS} --out ${KAREL_SITE}
          --stamp ${KAREL_SITE_STAMP} --feedback "${KAREL_FEEDBACK}" --assessed "${KAREL_ASSESSED}"
  DEPENDS karel_web ${KAREL_APP}/karel.js ${KAREL_PAGE_SOURCES} ${KAREL_FONT}
          ${KAREL_FONT_LICENCE} ${CMAKE_SOURCE_DIR}/src/platform/cp437.cpp
  BYPRODUCTS ${KAREL_SITE_STAMP}
  COMMENT "Karel's site in ${KAREL_SITE}"
  VERBATIM)

# The site as one tarball for a web server (`make site`).
set(KAREL_SITE_ARCHIVE ${CMAKE_BINARY_DIR}/karel-site.tar.gz)
add_custom_target(karel_site_archive
                  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/web/make_site.py archive
                          --site ${KAREL_SITE} --out ${KAREL_SITE_ARCHIVE}
                  DEPENDS karel_page
                  COMMENT "Karel's site in ${KAREL_SITE_ARCHIVE}"
                  VERBATIM)

# The speed of a run in the browser (web/test/bench.mjs), in bench/ beside the site.
set(KAREL_BENCH_DIR ${CMAKE_BINARY_DIR}/bench)
add_executable(karel_bench ${CMAKE_SOURCE_DIR}/bench/web_bench.cpp)
target_link_libraries(karel_bench PRIVATE karel_run_control)
target_link_options(karel_bench PRIVATE ${KAREL_WEB_LINK_COMMON})
set_property(TARGET karel_bench APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library_karel.js)
set_target_properties(karel_bench PROPERTIES OUTPUT_NAME karel_bench SUFFIX ".js"
                                             RUNTIME_OUTPUT_DIRECTORY ${KAREL_BENCH_DIR})
# Its page, copied again whenever one of its files changes.
set(KAREL_BENCH_PAGE ${CMAKE_SOURCE_DIR}/web/bench.html ${CMAKE_SOURCE_DIR}/web/page.js
                     ${CMAKE_SOURCE_DIR}/web/page.css ${KAREL_FONT})
add_custom_command(OUTPUT ${KAREL_BENCH_DIR}/bench.html
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${KAREL_BENCH_DIR}
                   COMMAND ${CMAKE_COMMAND} -E copy ${KAREL_BENCH_PAGE} ${KAREL_BENCH_DIR}
                   DEPENDS ${KAREL_BENCH_PAGE})
add_custom_target(karel_bench_page ALL DEPENDS ${KAREL_BENCH_DIR}/bench.html)
