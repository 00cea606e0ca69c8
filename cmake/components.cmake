# One static library per component folder, and one test binary per library or subsystem.
# Sources are globbed so that adding a file to a component needs no build-file edit.

# gm_component(<target> DIR <folder> [DEPS <targets>...])
function(gm_component target)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# gm_test_binary(<target> DIRS <folders>... [DEPS <targets>...])
# Each test case becomes its own CTest entry; a threaded test that hangs is stopped by the timeout.
# Checkout paths go only on the files that read them: on every file of a binary they would keep the
# compiler cache from serving another clone or worktree.
function(gm_file_definitions)
  cmake_parse_arguments(ARG "" "" "FILES;DEFINITIONS" ${ARGN})
  set_property(SOURCE ${ARG_FILES} APPEND PROPERTY COMPILE_DEFINITIONS ${ARG_DEFINITIONS})
endfunction()

# The sanitizer options of every test run. The leak checker of GCC 13 and older misreads a dynamic TLS
# block through its __tls_get_addr interceptor and dies in its tracer ("Tracer caught signal 11") when
# threads come and go; not intercepting the call avoids it. It goes once the compiler is newer.
set(GM_TEST_SANITIZER_OPTIONS "ASAN_OPTIONS=intercept_tls_get_addr=0")

function(gm_test_binary target)
  if(NOT GM_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "WHOLE_SHARDS" "DIRS;DEPS;WHOLE_EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_executable(${target} ${sources})
  set_property(GLOBAL APPEND PROPERTY GM_TEST_BINARIES ${target})
  # Every test binary links the system library, and with it the replaced operator new and delete.
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} gm_systemlib GTest::gtest GTest::gmock)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120
    ENVIRONMENT "${GM_TEST_SANITIZER_OPTIONS}")
  # The whole binary once more in one process: state one test leaves behind must not break another.
  # A binary of many game runs goes in a few shards, each one process, so that no run nears its limit.
  # Tests that run the game as a child process leave their state in the child: WHOLE_EXCLUDE names their
  # fixtures, which the whole run leaves out instead of running every game a second time beside the first.
  set(whole_args)
  if(ARG_WHOLE_EXCLUDE)
    list(JOIN ARG_WHOLE_EXCLUDE ":" excluded)
    set(whole_args "--gtest_filter=-${excluded}")
  endif()
  if(NOT ARG_WHOLE_SHARDS OR ARG_WHOLE_SHARDS LESS 2)
    add_test(NAME ${target}.whole COMMAND ${target} ${whole_args} WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>)
    set_tests_properties(${target}.whole PROPERTIES TIMEOUT 600 ENVIRONMENT "${GM_TEST_SANITIZER_OPTIONS}")
  else()
    math(EXPR last "${ARG_WHOLE_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${target}.whole.${shard} COMMAND ${target} ${whole_args}
        WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>)
      # A shard runs for minutes: with a cost it starts first even on a fresh clone, which has no
      # timing record yet, and is not left to run alone after the short cases have finished.
      set_tests_properties(${target}.whole.${shard} PROPERTIES TIMEOUT 600 COST 10000
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_WHOLE_SHARDS};GTEST_SHARD_INDEX=${shard};${GM_TEST_SANITIZER_OPTIONS}")
    endforeach()
  endif()
endfunction()
