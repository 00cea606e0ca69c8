target_link_libraries(bench_${name} PRIVATE gm_frontendlib gm_fedata gm_renderdata)
# The widgets draw with what the shader builder makes of the sample shaders.
target_link_libraries(bench_${name} PRIVATE gm_shaderbuild)
target_compile_definitions(bench_${name} PRIVATE GM_SAMPLE_SHADERS_DIR="${PROJECT_SOURCE_DIR}/sampledata/shaders")
# The front-end frame and the transition read the sample's press-start and title layouts.
target_compile_definitions(bench_${name} PRIVATE GM_SAMPLE_LAYOUTS_DIR="${PROJECT_SOURCE_DIR}/sampledata/frontend/layouts")
# The in-game HUD frame runs the overlay and the message HUD, which live with the game's libraries.
target_link_libraries(bench_${name} PRIVATE gm_common_fe gm_common_core gm_common_ai)
