target_link_libraries(bench_${name} PRIVATE gm_platform_movie gm_moviewriter)
