target_link_libraries(bench_${name} PRIVATE gm_renderlib)
# Pass selection over the sample shaders, as the shader builder makes them.
target_link_libraries(bench_${name} PRIVATE gm_shaderbuild)
target_compile_definitions(bench_${name} PRIVATE GM_SAMPLE_SHADERS_DIR="${PROJECT_SOURCE_DIR}/sampledata/shaders")
target_link_libraries(bench_${name} PRIVATE gm_renderdata)
# The lighting settings and the shader constant manager of scene rendering, with the game they read.
target_link_libraries(bench_${name} PRIVATE gm_common_core)
# The sample level's room, as the zone writer places it.
target_link_libraries(bench_${name} PRIVATE gm_zonewriter)
# A back-end movie's frame through the player, over a raw movie the movie writer makes.
target_link_libraries(bench_${name} PRIVATE gm_movielib gm_moviewriter)
