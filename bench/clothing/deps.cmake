target_link_libraries(bench_${name} PRIVATE gm_clothingdata gm_common_ai)
