target_link_libraries(bench_${name} PRIVATE gm_common_online)
