target_link_libraries(bench_${name} PRIVATE gm_renderlib)
target_link_libraries(bench_${name} PRIVATE gm_renderdata)
