target_link_libraries(bench_${name} PRIVATE gm_common_core gm_common_ai gm_common_gameactors gm_common_animation
                                            gm_common_environmentmanager)
