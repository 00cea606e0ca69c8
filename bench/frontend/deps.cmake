target_link_libraries(bench_${name} PRIVATE gm_frontendlib gm_fedata gm_renderdata)
