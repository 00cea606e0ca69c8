target_link_libraries(bench_${name} PRIVATE gm_audiolib gm_audiodata)
