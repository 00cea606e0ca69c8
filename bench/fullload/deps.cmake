target_link_libraries(bench_${name} PRIVATE gm_pc_core)
# The game runs from its own folder, over the sample data built there: so does a frame of its level.
set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/game)
if(TARGET gm_sampledata)
  add_dependencies(bench_${name} gm_sampledata)
endif()
