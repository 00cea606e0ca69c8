target_link_libraries(bench_${name} PRIVATE gm_physicslib gm_platform_physics)
