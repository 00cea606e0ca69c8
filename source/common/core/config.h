// The configuration record: one field per development key of "master.ini" and "user.ini", filled once
// during engine start-up and read directly everywhere afterwards. The record, its defaults, its key
// table and its reader are all generated from the key lists below, which are in the order of reading.
#pragma once

#include <cstdint>

// clang-format off
#define GM_CONFIG_FLOAT_KEYS(X) \
    X(ScreenScale, "ScreenScale") \
    X(SkinnedDecalingRTScaleU, "SkinnedDecalingRTScaleU") \
    X(SkinnedDecalingRTScaleV, "SkinnedDecalingRTScaleV") \
    X(CustomZombieFaceDecalRed, "CustomZombieFaceDecalRed") \
    X(CustomZombieFaceDecalGreen, "CustomZombieFaceDecalGreen") \
    X(CustomZombieFaceDecalBlue, "CustomZombieFaceDecalBlue") \
    X(kxr_soak_test_timer_DONT_USE, "kxr_soak_test_timer_DONT_USE") \
    X(override_players_speed_scalar, "override_players_speed_scalar") \
    X(facing_angle_offset, "facing_angle_offset") \
    X(override_head_max_left, "override_head_max_left") \
    X(override_head_max_right, "override_head_max_right") \
    X(override_head_max_cup, "override_head_max_cup") \
    X(override_head_max_sup, "override_head_max_sup") \
    X(override_head_max_cdown, "override_head_max_cdown") \
    X(override_head_max_sdown, "override_head_max_sdown") \
    X(props_info_distance, "props_info_distance") \
    X(collision_viewer_distance, "collision_viewer_distance") \
    X(audio_collision_vis_life, "audio_collision_vis_life") \
    X(online_normal_heart_beat, "online_normal_heart_beat") \
    X(online_extended_heart_beat, "online_extended_heart_beat") \
    X(online_send_rate_limit_kbps, "online_send_rate_limit_kbps") \
    X(online_bandwidth_fudge_ratio, "online_bandwidth_fudge_ratio") \

// Each entry is X(field, key), and whoever uses the list passes the macro that stands for X. The
// field becomes a member of tConfig while the key is the string asked of the settings store, so
// the two may differ: online_log_verbose_level is read as "online_log.verbose_level", whose dot
// could not stand in a C++ name. The last entry ends in a backslash too, which makes the blank
// line after it the end of the macro; without that blank line the next #define would be joined
// onto this list.
#define GM_CONFIG_INTEGER_KEYS(X) \
    X(RenderZoneInfo, "RenderZoneInfo") \
    X(player_render_mode, "player_render_mode") \
    X(start_window_x, "start_window_x") \
    X(start_window_y, "start_window_y") \
    X(size_window_x, "size_window_x") \
    X(size_window_y, "size_window_y") \
    X(BackendSyncCount, "BackendSyncCount") \
    X(soak_test_timeout_in_seconds, "soak_test_timeout_in_seconds") \
    X(kxr_soak_test_soak_index_DONT_USE, "kxr_soak_test_soak_index_DONT_USE") \
    X(kxr_soak_test_playthroughs_DONT_USE, "kxr_soak_test_playthroughs_DONT_USE") \
    X(kxr_soak_test_failed_create_attempts_DONT_USE, "kxr_soak_test_failed_create_attempts_DONT_USE") \
    X(zombie_population_max_num_limit, "zombie_population_max_num_limit") \
    X(number_of_player_health_bars, "number_of_player_health_bars") \
    X(number_of_player_inventory_slots, "number_of_player_inventory_slots") \
    X(random_seed, "random_seed") \
    X(override_minigame_event_1, "override_minigame_event_1") \
    X(override_minigame_event_2, "override_minigame_event_2") \
    X(override_minigame_event_3, "override_minigame_event_3") \
    X(override_minigame_event_4, "override_minigame_event_4") \
    X(minigame_duration, "minigame_duration") \
    X(current_gameshow_round, "current_gameshow_round") \
    X(player1_score, "player1_score") \
    X(player2_score, "player2_score") \
    X(player3_score, "player3_score") \
    X(player4_score, "player4_score") \
    X(use_nth_uniform, "use_nth_uniform") \
    X(use_nth_uniform_for_host, "use_nth_uniform_for_host") \
    X(use_nth_uniform_for_client, "use_nth_uniform_for_client") \
    X(autovardo_weapon_index, "autovardo_weapon_index") \
    X(autovardo_vehicle_index, "autovardo_vehicle_index") \
    X(autovardo_weapon_end_index, "autovardo_weapon_end_index") \
    X(force_crowd_anim, "force_crowd_anim") \
    X(audio_draw_surround_emitter_flags, "audio_draw_surround_emitter_flags") \
    X(audio_draw_surround_volume_flags, "audio_draw_surround_volume_flags") \
    X(audio_draw_surround_volume_Types, "audio_draw_surround_volume_Types") \
    X(audio_draw_loader_flags, "audio_draw_loader_flags") \
    X(audio_log_verbosity, "audio_log_verbosity") \
    X(audio_zombiance_update_per_frame, "audio_zombiance_update_per_frame") \
    X(audio_zombiance_search_grid_size, "audio_zombiance_search_grid_size") \
    X(audio_zombie_voice_override, "audio_zombie_voice_override") \
    X(audio_zombie_voice_max_reference_swap, "audio_zombie_voice_max_reference_swap") \
    X(audio_zombie_voice_action_filter_Threshold, "audio_zombie_voice_action_filter_Threshold") \
    X(audio_sample_rate_override, "audio_sample_rate_override") \
    X(audio_event_debug_output_mask, "audio_event_debug_output_mask") \
    X(xbox_live_session_test_property_prop1, "xbox_live_session_test_property_prop1") \
    X(xbox_live_session_test_property_prop2, "xbox_live_session_test_property_prop2") \
    X(online_num_players, "online_num_players") \
    X(online_voip_send_buffer_ms, "online_voip_send_buffer_ms") \
    X(online_net_sim_latency, "online_net_sim_latency") \
    X(online_net_sim_lost_rate, "online_net_sim_lost_rate") \
    X(online_net_sim_lost_type, "online_net_sim_lost_type") \
    X(online_net_sim_consecutive_lost, "online_net_sim_consecutive_lost") \
    X(online_endptr_stats_type, "online_endptr_stats_type") \
    X(online_start_with_max_sent_rate, "online_start_with_max_sent_rate") \
    X(online_log_verbose_level, "online_log.verbose_level") \

// A comment between these entries has to be of the block kind with a backslash behind it, since a
// line comment would run on through the joined lines and take the later entries with it. Some
// fields are respelled because the key is no valid name: "16x10" starts with a digit, so its field
// is Aspect16x10. The spelling of a key string is part of the lookup, so tidying a string such as
// "diable_knockback_reaction" would make the reader ask for a different key, while renaming only
// the field leaves the lookup as it is.
#define GM_CONFIG_BOOLEAN_KEYS(X) \
    X(limited_debug_menu, "limited_debug_menu") \
    X(enable_dev_features, "enable_dev_features") \
    X(RenderPerformanceInfo, "RenderPerformanceInfo") \
    X(EnableRenderPerformanceInfoChartz, "EnableRenderPerformanceInfoChartz") \
    X(EnableRenderCPUBudgetChartz, "EnableRenderCPUBudgetChartz") \
    X(EnableRenderTargetGPUChartz, "EnableRenderTargetGPUChartz") \
    X(EnableDecalChartz, "EnableDecalChartz") \
    X(RenderThreadInfo, "RenderThreadInfo") \
    X(OverrideRenderSettings, "OverrideRenderSettings") \
    X(RenderFullScreen, "RenderFullScreen") \
    X(Widescreen, "Widescreen") \
    X(Aspect16x10, "16x10") \
    X(render_prop_bones, "render_prop_bones") \
    X(show_bones_names, "show_bones_names") \
    X(RENDER_disable_fp, "RENDER.disable_fp") \
    X(skip_movie, "skip_movie") \
    X(CharacterPreviewMode, "CharacterPreviewMode") \
    X(EnablePyroConnectivity, "EnablePyroConnectivity") \
    X(RenderLocalPlayerPosition, "RenderLocalPlayerPosition") \
    X(RenderRemotePlayerPosition, "RenderRemotePlayerPosition") \
    X(RenderOnlineStats, "RenderOnlineStats") \
    X(RenderZombieStats, "RenderZombieStats") \
    X(ForceStreamAllProps, "ForceStreamAllProps") \
    X(EnableAsyncLoadQueueDebugPrint, "EnableAsyncLoadQueueDebugPrint") \
    X(ForceLODTexForStreamingWorld, "ForceLODTexForStreamingWorld") \
    X(EnableStreamingWorldFileEventLog, "EnableStreamingWorldFileEventLog") \
    X(enable_debug_lines, "enable_debug_lines") \
    X(enable_debug_text, "enable_debug_text") \
    X(enable_manual_cam, "enable_manual_cam") \
    X(show_actor_source_files, "show_actor_source_files") \
    X(enable_no_zombie_video_capture_mode, "enable_no_zombie_video_capture_mode") \
    X(force_disable_combined_blur, "force_disable_combined_blur") \
    X(DisableZombieSlicing, "DisableZombieSlicing") \
    X(ForceRenderZombiesByInstance, "ForceRenderZombiesByInstance") \
    X(hide_changelist, "hide_changelist") \
    X(DisableZombieHeadTracking, "DisableZombieHeadTracking") \
    X(DisableZombieBlending, "DisableZombieBlending") \
    X(PrintOverBudgetTextures, "PrintOverBudgetTextures") \
    X(DisableZombieSprites, "DisableZombieSprites") \
    X(ForceCustomZombieFaceDecal, "ForceCustomZombieFaceDecal") \
    X(DontTintZombiefiedSurvivorSkin, "DontTintZombiefiedSurvivorSkin") \
    X(scriptfe, "scriptfe") \
    X(swap_buttons, "swap_buttons") \
    X(display_fe_screen_info, "display_fe_screen_info") \
    X(disable_casefiles_popup, "disable_casefiles_popup") \
    X(notebook_show_all, "notebook_show_all") \
    X(EnablePauseMenuCaseFiles, "EnablePauseMenuCaseFiles") \
    X(boss_use_debug_jump, "boss_use_debug_jump") \
    X(boss_use_scoops, "boss_use_scoops") \
    X(enable_prolog_experience, "enable_prolog_experience") \
    X(enable_epilog_experience, "enable_epilog_experience") \
    X(enable_e3_demo_experience, "enable_e3_demo_experience") \
    X(enable_precert_experience, "enable_precert_experience") \
    X(enable_dev_only_debug_tiwwchnt, "enable_dev_only_debug_tiwwchnt") \
    X(enable_one_button_debug_menu, "enable_one_button_debug_menu") \
    X(debug_on_controller_2_only, "debug_on_controller_2_only") \
    X(enable_quickie_debug_menu, "enable_quickie_debug_menu") \
    X(enable_soak_test, "enable_soak_test") \
    X(soak_test_timer_expired_DONT_USE, "soak_test_timer_expired_DONT_USE") \
    X(enable_kxr_soak_test, "enable_kxr_soak_test") \
    X(kxr_soak_test_timer_expired_DONT_USE, "kxr_soak_test_timer_expired_DONT_USE") \
    X(disable_mainmenu_scene, "disable_mainmenu_scene") \
    X(debug_show_loading_time, "debug_show_loading_time") \
    X(enable_debug_jump_menu, "enable_debug_jump_menu") \
    X(draw_damage_logs, "draw_damage_logs") \
    X(draw_boss_debug_text, "draw_boss_debug_text") \
    X(draw_boss_nodes, "draw_boss_nodes") \
    X(ignore_boss_damage, "ignore_boss_damage") \
    X(massive_boss_damage, "massive_boss_damage") \
    X(enable_boss_replay, "enable_boss_replay") \
    X(boss_enable_prop_Avoidance, "boss_enable_prop_Avoidance") \
    X(draw_edge_detector_lines, "draw_edge_detector_lines") \
    X(zombie_show_debug_info, "zombie_show_debug_info") \
    X(zombie_show_heading, "zombie_show_heading") \
    X(zombie_camera_debug_line, "zombie_camera_debug_line") \
    X(zombie_plot_zombie_in_grapple_window, "zombie_plot_zombie_in_grapple_window") \
    X(zombie_plot_damage, "zombie_plot_damage") \
    X(zombie_plot_tripping_test, "zombie_plot_tripping_test") \
    X(zombie_plot_reachability_test, "zombie_plot_reachability_test") \
    X(zombie_tripping_chance_always, "zombie_tripping_chance_always") \
    X(zombie_logic_disabled, "zombie_logic_disabled") \
    X(zombie_attack_disabled, "zombie_attack_disabled") \
    X(zombie_immortal, "zombie_immortal") \
    X(zombie_grapples_disabled, "zombie_grapples_disabled") \
    X(zombie_grapple_camera_disabled, "zombie_grapple_camera_disabled") \
    X(zombie_render_grapple_windows, "zombie_render_grapple_windows") \
    X(zombie_render_grapple_interface, "zombie_render_grapple_interface") \
    X(zombie_render_skeleton, "zombie_render_skeleton") \
    X(zombie_attack_even_in_manual_cam, "zombie_attack_even_in_manual_cam") \
    X(zombie_enable_preemptive_ragdoll, "zombie_enable_preemptive_ragdoll") \
    X(zombie_dead_go_ragdoll_disabled, "zombie_dead_go_ragdoll_disabled") \
    X(zombie_reactivate_dead_ragdoll, "zombie_reactivate_dead_ragdoll") \
    X(zombie_disable_terrain_scan, "zombie_disable_terrain_scan") \
    X(zombie_disable_camera_transparency, "zombie_disable_camera_transparency") \
    X(zombie_enable_caps, "zombie_enable_caps") \
    X(double_players_run_speed, "double_players_run_speed") \
    X(display_terrain_interaction_info, "display_terrain_interaction_info") \
    X(draw_bullet_path, "draw_bullet_path") \
    X(diable_knockback_reaction, "diable_knockback_reaction") \
    X(npc_party_manager_debug_render, "npc_party_manager_debug_render") \
    X(show_active_buffs, "show_active_buffs") \
    X(Enable_Player_from_picking_up_props_behind_walls, "Enable Player from picking up props behind walls") \
    X(show_trigger_volume, "show_trigger_volume") \
    X(player_render_position, "player_render_position") \
    X(animation_show_states, "animation_show_states") \
    X(animation_show_info, "animation_show_info") \
    X(animation_show_main_info, "animation_show_main_info") \
    X(player_render_anim_event_info, "player_render_anim_event_info") \
    X(player_render_goal_info, "player_render_goal_info") \
    X(show_actor_attachment_info, "show_actor_attachment_info") \
    X(player_render_set_rotation, "player_render_set_rotation") \
    X(level_render_orientation, "level_render_orientation") \
    X(player_render_arrow, "player_render_arrow") \
    X(player_render_graph_blending, "player_render_graph_blending") \
    X(actor_show_ik, "actor_show_ik") \
    X(actor_render_shoulder_facing_dir, "actor_render_shoulder_facing_dir") \
    X(force_injured_state, "force_injured_state") \
    X(force_non_injured_state, "force_non_injured_state") \
    X(force_sick_state, "force_sick_state") \
    X(crank_calling_vardo, "crank_calling_vardo") \
    X(vardo_in_god_mode, "vardo_in_god_mode") \
    X(zombies_ignore_all_humans, "zombies_ignore_all_humans") \
    X(vardo_ghost_mode, "vardo_ghost_mode") \
    X(override_head_tracking, "override_head_tracking") \
    X(enable_all_skill_moves, "enable_all_skill_moves") \
    X(force_load_skinny_zombies, "force_load_skinny_zombies") \
    X(force_load_fat_zombies, "force_load_fat_zombies") \
    X(force_load_female_zombies, "force_load_female_zombies") \
    X(show_vardo_info, "show_vardo_info") \
    X(force_queen_bees_to_spawn, "force_queen_bees_to_spawn") \
    X(load_all_weapon_anims, "load_all_weapon_anims") \
    X(weapon_show_debug_info, "weapon_show_debug_info") \
    X(infinite_prop_durability, "infinite_prop_durability") \
    X(override_player_health_bars, "override_player_health_bars") \
    X(override_player_inventory_slots, "override_player_inventory_slots") \
    X(get_all_combo_cards, "get_all_combo_cards") \
    X(disable_death_sequence, "disable_death_sequence") \
    X(show_boss_target_info, "show_boss_target_info") \
    X(show_boss_clearout_range, "show_boss_clearout_range") \
    X(enable_stationary_cam, "enable_stationary_cam") \
    X(always_show_mouse, "always_show_mouse") \
    X(show_combo_seq_counter, "show_combo_seq_counter") \
    X(show_jump_height, "show_jump_height") \
    X(show_zombie_los, "show_zombie_los") \
    X(disable_mission_override_for_num_updating_zombie, "disable_mission_override_for_num_updating_zombie") \
    X(show_attack_window_ray_frames, "show_attack_window_ray_frames") \
    X(show_attack_directions, "show_attack_directions") \
    X(show_attack_radius_info, "show_attack_radius_info") \
    X(show_collision_info, "show_collision_info") \
    X(disable_blood_on_impact, "disable_blood_on_impact") \
    X(disable_blood_follow_victim, "disable_blood_follow_victim") \
    X(disable_blood_follow_weapon, "disable_blood_follow_weapon") \
    X(print_handling_styles, "print_handling_styles") \
    X(pathfinding_disabled, "pathfinding_disabled") \
    X(pathfinding_debugger, "pathfinding_debugger") \
    X(pathfinding_draw_workspace, "pathfinding_draw_workspace") \
    X(pathfinding_display_workspace_debug_info, "pathfinding_display_workspace_debug_info") \
    X(pathfinding_draw_nodes, "pathfinding_draw_nodes") \
    X(pathfinding_draw_navigation_mesh, "pathfinding_draw_navigation_mesh") \
    X(pathfinding_draw_navmesh_coordinate, "pathfinding_draw_navmesh_coordinate") \
    X(pathfinding_do_not_use_navigation_mesh, "pathfinding_do_not_use_navigation_mesh") \
    X(pathfinding_disable_doa, "pathfinding_disable_doa") \
    X(pathfinding_doa_plot_samples, "pathfinding_doa_plot_samples") \
    X(pathfinding_disable_smoothing, "pathfinding_disable_smoothing") \
    X(pathfinding_disable_steering, "pathfinding_disable_steering") \
    X(pathfinding_show_nodes_indices, "pathfinding_show_nodes_indices") \
    X(pathfinding_draw_connections, "pathfinding_draw_connections") \
    X(pathfinding_draw_connections_directions, "pathfinding_draw_connections_directions") \
    X(pathfinding_draw_new_node_connection, "pathfinding_draw_new_node_connection") \
    X(pathfinding_draw_failures, "pathfinding_draw_failures") \
    X(pathfinding_draw_side_a, "pathfinding_draw_side_a") \
    X(pathfinding_draw_solution, "pathfinding_draw_solution") \
    X(pathfinding_draw_complete_solution, "pathfinding_draw_complete_solution") \
    X(do_not_cache_static_pathfinding_solution, "do_not_cache_static_pathfinding_solution") \
    X(pathfinding_display_graph_cache_status, "pathfinding_display_graph_cache_status") \
    X(never_draw_survivor_path, "never_draw_survivor_path") \
    X(npc_show_debug_info, "npc_show_debug_info") \
    X(survivor_show_info, "survivor_show_info") \
    X(survivor_combat_info, "survivor_combat_info") \
    X(use_homogeneous_survivor_awareness, "use_homogeneous_survivor_awareness") \
    X(disable_time_of_day, "disable_time_of_day") \
    X(render_props_info, "render_props_info") \
    X(render_props_root, "render_props_root") \
    X(render_props_locators, "render_props_locators") \
    X(render_props_particle_locators, "render_props_particle_locators") \
    X(render_props_locators_type, "render_props_locators_type") \
    X(render_props_pivots, "render_props_pivots") \
    X(render_props_bone, "render_props_bone") \
    X(mr_clean, "mr_clean") \
    X(show_camera_info, "show_camera_info") \
    X(disable_mouse_tracking_with_gamepad, "disable_mouse_tracking_with_gamepad") \
    X(enable_visual_debugger, "enable_visual_debugger") \
    X(enable_collision_viewer, "enable_collision_viewer") \
    X(enable_aabb_viewer, "enable_aabb_viewer") \
    X(vardo_gravity_test, "vardo_gravity_test") \
    X(enable_havok_toi_debug, "enable_havok_toi_debug") \
    X(vehicle_camera_free_look, "vehicle_camera_free_look") \
    X(vehicle_syncronise_dt_with_animation, "vehicle_syncronise_dt_with_animation") \
    X(vehicle_show_info, "vehicle_show_info") \
    X(vehicle_show_health_info, "vehicle_show_health_info") \
    X(biker_warper_show_info, "biker_warper_show_info") \
    X(hide_actors_in_vehicle, "hide_actors_in_vehicle") \
    X(vehicle_enable_debug_buttons, "vehicle_enable_debug_buttons") \
    X(vehicle_disable_procedural_animation, "vehicle_disable_procedural_animation") \
    X(vehicle_show_wheel_transform, "vehicle_show_wheel_transform") \
    X(vehicle_show_center_of_mass, "vehicle_show_center_of_mass") \
    X(vehicle_plot_enviro_collision, "vehicle_plot_enviro_collision") \
    X(vehicle_show_suspension, "vehicle_show_suspension") \
    X(pause_minigame_timer, "pause_minigame_timer") \
    X(override_minigame_events, "override_minigame_events") \
    X(disable_minigame_wrapper, "disable_minigame_wrapper") \
    X(override_minigame_duration, "override_minigame_duration") \
    X(override_gameshow_round, "override_gameshow_round") \
    X(enable_lawnmower_cam_auto_pitch, "enable_lawnmower_cam_auto_pitch") \
    X(disable_minigame_decals, "disable_minigame_decals") \
    X(hide_droppers_in_bladecycles, "hide_droppers_in_bladecycles") \
    X(override_player_patch_table, "override_player_patch_table") \
    X(disable_movies, "disable_movies") \
    X(superride_player_patch_table, "superride_player_patch_table") \
    X(missions_everything_unlocked, "missions_everything_unlocked") \
    X(display_guide_arrow_debug_info, "display_guide_arrow_debug_info") \
    X(disable_guide_arrow_timeline_overrides, "disable_guide_arrow_timeline_overrides") \
    X(never_render_guide_arrow, "never_render_guide_arrow") \
    X(autovardo_enable_propsync, "autovardo_enable_propsync") \
    X(enable_options_overrides, "enable_options_overrides") \
    X(disable_subtitles, "disable_subtitles") \
    X(disable_tutorials, "disable_tutorials") \
    X(disable_vibration, "disable_vibration") \
    X(inverted_camera_y, "inverted_camera_y") \
    X(inverted_camera_x, "inverted_camera_x") \
    X(inverted_aim_camera_y, "inverted_aim_camera_y") \
    X(inverted_aim_camera_x, "inverted_aim_camera_x") \
    X(ranged_camera_snaps_to_player, "ranged_camera_snaps_to_player") \
    X(disable_Third_person_follow_cam, "disable_Third_person_follow_cam") \
    X(not_a_team_player, "not_a_team_player") \
    X(audio_enable_loose_files, "audio_enable_loose_files") \
    X(audio_disable_local_zombies, "audio_disable_local_zombies") \
    X(enable_audio_log, "enable_audio_log") \
    X(audio_display_peak_meter, "audio_display_peak_meter") \
    X(audio_draw_surround_volumes, "audio_draw_surround_volumes") \
    X(audio_draw_surround_emitters, "audio_draw_surround_emitters") \
    X(audio_draw_loaders, "audio_draw_loaders") \
    X(audio_lock_listener_position, "audio_lock_listener_position") \
    X(audio_enable_game_error_messages, "audio_enable_game_error_messages") \
    X(audio_collision_vis_enabled, "audio_collision_vis_enabled") \
    X(audio_enable_zombiance_rendering, "audio_enable_zombiance_rendering") \
    X(audio_enable_slot_ambience_rendering, "audio_enable_slot_ambience_rendering") \
    X(audio_draw_surface_debug_text, "audio_draw_surface_debug_text") \
    X(audio_enable_zombie_voice_override, "audio_enable_zombie_voice_override") \
    X(audio_enable_zombie_vocal_rendering, "audio_enable_zombie_vocal_rendering") \
    X(audio_draw_message_stats, "audio_draw_message_stats") \
    X(audio_enable_propaudio_info_render, "audio_enable_propaudio_info_render") \
    X(draw_4_3_debugline, "draw_4_3_debugline") \
    X(draw_safezone_debugline, "draw_safezone_debugline") \
    X(online_is_enable_systemlink, "online_is_enable_systemlink") \
    X(online_enable_tel_me, "online_enable_tel_me") \
    X(online_enable_quick_test, "online_enable_quick_test") \
    X(online_is_render_telme_status, "online_is_render_telme_status") \
    X(lock_local_remote_zombie_control, "lock_local_remote_zombie_control") \
    X(suspend_on_lost_focus, "suspend_on_lost_focus") \
    X(enable_123_user_minigame, "enable_123_user_minigame") \
    X(enable_session_test_property_prop, "enable_session_test_property_prop") \
    X(enable_secure_networking, "enable_secure_networking") \
    X(disable_nat_type_checking, "disable_nat_type_checking") \
    X(is_testing_p2p, "is_testing_p2p") \
    X(online_display_host_status, "online_display_host_status") \
    X(online_display_zombie_ownership, "online_display_zombie_ownership") \
    X(online_display_zombie_pool_info, "online_display_zombie_pool_info") \
    X(online_display_zombie_sync_info, "online_display_zombie_sync_info") \
    X(online_display_prop_info, "online_display_prop_info") \
    X(online_disable_heartbeat, "online_disable_heartbeat") \
    X(online_display_bandwidth, "online_display_bandwidth") \
    X(online_display_conn_stats, "online_display_conn_stats") \
    X(online_display_vehicle_info, "online_display_vehicle_info") \
    X(online_display_type_metrics, "online_display_type_metrics") \
    X(online_display_event_metrics, "online_display_event_metrics") \
    X(online_use_reduced_bandwidth_metrics, "online_use_reduced_bandwidth_metrics") \
    X(online_display_prop_stats, "online_display_prop_stats") \
    X(online_display_broadcast_stats, "online_display_broadcast_stats") \
    X(online_display_voip_stats, "online_display_voip_stats") \
    X(online_voip_enable_receive_buffering, "online_voip_enable_receive_buffering") \
    X(online_display_log, "online_display_log") \
    X(online_test_leaderboard_ui, "online_test_leaderboard_ui") \
    X(do_online_mem_dumps_on_create_destroy, "do_online_mem_dumps_on_create_destroy") \
    X(render_online_mem, "render_online_mem") \
    X(online_disable_coop_triggers, "online_disable_coop_triggers") \
    X(online_display_weapon_anim_banks, "online_display_weapon_anim_banks") \
    X(online_display_npc_info, "online_display_npc_info") \
    X(online_display_mission_info, "online_display_mission_info") \
    X(online_display_p2p_client_info, "online_display_p2p_client_info") \
    X(online_display_p2p_server_info, "online_display_p2p_server_info") \
    X(online_enable_write_peak_free_mem_to_file, "online_enable_write_peak_free_mem_to_file") \
    X(online_disable_pc_voip_hack, "online_disable_pc_voip_hack") \
    X(online_display_game_state_man_detail, "online_display_game_state_man_detail") \
    X(online_debug_dlc_disabled, "online_debug_dlc_disabled") \
    X(online_platform_dlc_disabled, "online_platform_dlc_disabled") \
    X(online_enable_net_sim, "online_enable_net_sim") \
    /* Lets the online service reach past this machine: unauthenticated, its addresses plain. */ \
    X(online_allow_local_network, "online_allow_local_network") \
    X(online_bandwidth_throttling, "online_bandwidth_throttling") \
    X(enable_telemetry, "enable_telemetry") \
    X(disable_assert_logging, "disable_assert_logging") \
    X(online_enable_logging, "online_enable_logging") \
    X(allow_cinematics_skip, "allow_cinematics_skip") \
    X(skip_cinematics, "skip_cinematics") \
    X(show_cinematic_info, "show_cinematic_info") \
    X(skip_easyvardo_cinematics, "skip_easyvardo_cinematics") \
    X(override_region, "override_region") \

// The third argument is the buffer size in bytes, terminator included, so 32 leaves room for 31
// characters. It becomes both the length of the array in tConfig and the mSize that the reader
// hands to SafeStrCopy, which keeps the two equal when a size is changed here. A size must be at
// least 1, because the reader writes a terminator into the first byte when the key is missing.
#define GM_CONFIG_TEXT_KEYS(X) \
    X(DefaultLevel, "DefaultLevel", 32) \
    X(DefaultMission, "DefaultMission", 32) \
    X(main_menu_level, "main_menu_level", 32) \
    X(display_language, "display_language", 32) \
    X(online_server_address, "online_server_address", 32) \
    X(telemetry_server, "telemetry_server", 256) \
    X(telemetry_changelist_prefix, "telemetry_changelist_prefix", 32) \
    X(region, "region", 32) \

// These are ordinary boolean switches, expanded with the same macros as the boolean list but after
// the texts. Moving an entry into the boolean list would still read it correctly, yet it would
// change the order in which the store is asked and shift the indices of the keys in between.
// Unlike in the lists above, the last entry has no backslash, so appending a key means adding one
// to the entry that is last now; otherwise the new line falls outside the macro.
#define GM_CONFIG_HEAP_STATS_KEYS(X) \
    X(RenderPrimaryHeapStats, "RenderPrimaryHeapStats") \
    X(RenderPrimaryVBHeapStats, "RenderPrimaryVBHeapStats") \
    X(RenderLocalHeapStats, "RenderLocalHeapStats") \
    X(RenderStreamingHeapStats, "RenderStreamingHeapStats") \
    X(RenderStreamingTexVBHeapStats, "RenderStreamingTexVBHeapStats") \
    X(RenderReplayHeapStats, "RenderReplayHeapStats") \
    X(RenderFEHeapStats, "RenderFEHeapStats") \
    X(RenderOnlineHeapStats, "RenderOnlineHeapStats") \
    X(RenderAudioHeapStats, "RenderAudioHeapStats") \
    X(RenderZombieHeapStats, "RenderZombieHeapStats")
// clang-format on

constexpr uint32_t CONFIG_TEXT_SHORT = 32;
// A text of this size holds 255 characters and the terminator, as telemetry_server does. The text
// list writes its sizes as plain numbers, so a change here does not resize that field.
constexpr uint32_t CONFIG_TEXT_LONG = 256;

// The face-decal fields do not follow their keys: they are read and then forced to these values.
constexpr int32_t CONFIG_FACE_DECAL_TYPE = 6;
constexpr float CONFIG_FACE_DECAL_ALPHA = 1.0f;

// Missing keys leave 0, 0.0, false or an empty text.
struct tConfig {
// Turns one list entry into one member: X(ScreenScale, "ScreenScale") becomes float ScreenScale =
// 0.0f. The key is not used here, but the macro still has to accept it, because the same lists
// also feed the table macros in config.cpp, which do need it. A macro passed to a list must take
// exactly as many arguments as the entries of that list give.
#define GM_CONFIG_FLOAT_FIELD(field, key) float field = 0.0f;
// The type is fixed at 32 bits to match the int32_t that the integer getter returns and that the
// reader copies in byte by byte. Changing the width means changing the getter, the reader's local
// value and the size in the table macro along with it, or the copy would no longer fit the field.
#define GM_CONFIG_INTEGER_FIELD(field, key) int32_t field = 0;
// One byte, not bool, so that the reader can store straight through its byte pointer. The reader
// writes only 0 or 1, which lets a field be compared with 1 as well as tested for being nonzero.
// The heap-statistics switches are declared with this macro too.
#define GM_CONFIG_BOOLEAN_FIELD(field, key) uint8_t field = 0;
// The empty braces zero the whole buffer, so a default text is empty and so are the bytes behind
// it. That is not so after a read with the key missing: then only the first byte is cleared and
// the tail of an earlier text may remain. Compare these fields as strings, not as blocks of
// memory.
#define GM_CONFIG_TEXT_FIELD(field, key, size) char field[size] = {};
    // The members are laid out in the order of reading. The four-byte kinds come first, so with
    // four-byte floats RenderZoneInfo lies at offset 88, after 22 floats, and limited_debug_menu
    // at 308, after a further 55 integers. The table takes its offsets from the compiler, so
    // moving members does not disturb the reader. It does depend on offsetof, however, so the
    // record should stay a plain standard-layout struct: no virtual functions, no mix of public
    // and private data, no member types that cannot be filled by copying bytes.
    GM_CONFIG_FLOAT_KEYS(GM_CONFIG_FLOAT_FIELD)
    GM_CONFIG_INTEGER_KEYS(GM_CONFIG_INTEGER_FIELD)
    GM_CONFIG_BOOLEAN_KEYS(GM_CONFIG_BOOLEAN_FIELD)
    GM_CONFIG_TEXT_KEYS(GM_CONFIG_TEXT_FIELD)
    GM_CONFIG_HEAP_STATS_KEYS(GM_CONFIG_BOOLEAN_FIELD)
#undef GM_CONFIG_FLOAT_FIELD
#undef GM_CONFIG_INTEGER_FIELD
#undef GM_CONFIG_BOOLEAN_FIELD
#undef GM_CONFIG_TEXT_FIELD
    int32_t CustomZombieFaceDecalType = 0;
    // This field and CustomZombieFaceDecalType are declared by hand and not through a list, so
    // neither has a table entry. GetConfigKeyCount leaves them out, FindConfigKey answers null for
    // their names, and the reader has to name both of them directly. Code that walks the table to
    // show or save the settings will therefore not meet them.
    float CustomZombieFaceDecalAlpha = 0.0f;
};

// The members all have constant defaults, so the record is ready before any constructor of a
// global object runs, and code that looks at it before the start-up read sees defaults, not
// garbage. The value alone does not tell why it is zero: the read may not have happened yet, the
// key may be missing, or the setting may really be 0. Code that has to tell these apart needs to
// ask the settings store itself.
extern tConfig gConfig;

// Chooses the getter and the way of storing in ReadConfigurationKeys. The size could not do this,
// since Float and Integer fields are both four bytes long. The switch there has no default branch,
// so a new kind needs its own case as well as its own list, field macro and table macro; without
// the case its fields would silently keep their defaults.
enum class eConfigKind : uint8_t { Float, Integer, Boolean, Text };

// One entry per key of the record, in the order the reader reads them.
struct tConfigKey {
    // Points at the string literal written in the key list, so it lasts as long as the program and
    // is not to be freed. It is passed to the getters unchanged and compared with strcmp in
    // FindConfigKey, so it must not be null.
    const char* mKey;
    // Has to agree with the real type of the field, because the reader sees only bytes at an
    // offset. Were an int32_t field marked Float, a setting of 1.0 would be stored as the bits of
    // a float and read back as 1065353216. Each table macro sets kind, offset and size together
    // for its whole list, so the way to keep them in agreement is to put a key in the list of its
    // type and not to write entries by hand.
    eConfigKind mKind;
    uint32_t mOffset;  // of the field in tConfig
    uint32_t mSize;    // of the field: 4, 1, or the text buffer's size
};
// Worked out from the length of the table at compile time, so a key added to a list is counted
// without further change. With the present lists it comes to 402: 22 floats, 55 integers, 307
// booleans, 8 texts and 10 heap-statistics switches. The valid indices for GetConfigKey run from 0
// to one less than this.
int32_t GetConfigKeyCount();
// Index 0 is ScreenScale, 21 the last float and 22 RenderZoneInfo, the first integer; -1 and the
// count itself both answer null. The result points into a constant table that lasts as long as the
// program, so it may be kept and must not be freed. An index is only good for walking the table:
// inserting a key moves those after it, so anything saved for later should hold the key's text.
const tConfigKey* GetConfigKey(int32_t index);  // null out of range
// Goes through the table from the start and answers the first match, or null for an unknown or
// null key. It expects the spelling of the settings file, not the field name: "16x10" finds an
// entry, "Aspect16x10" does not. The entry describes the field but does not hold its value; that
// lies mOffset bytes into gConfig and is to be read as mKind says. The cost grows with the number
// of keys, so code that knows its field at compile time does better to read gConfig directly.
const tConfigKey* FindConfigKey(const char* key);

// What the reader needs of a settings store: its four getters. The text getter answers null for a
// missing key.
struct tConfigSource {
    // Passed as the first argument to each getter, which lets plain function pointers reach their
    // store without a global. The reader neither looks at it nor frees it, so it may be null if
    // the getters can do without it. Whatever it points to has to live until ReadConfigurationKeys
    // returns; the reader keeps no copy after that.
    void* mContext = nullptr;
    // All four getters have to be set, even for a store that holds no value of some kind, because
    // a single null one makes the reader return before it has read anything. A float has no spare
    // value for "missing", so this getter must itself answer 0.0 for an absent key if the field is
    // to end up at its default. The answer is stored as it comes, with no range check.
    float (*mGetFloat)(void* context, const char* key) = nullptr;
    // The answer replaces whatever the field held, so reading twice does not merge two sources: if
    // the first gave random_seed 5 and the second lacks the key and answers 0, the field ends at
    // 0. Negative and very large numbers pass through as they are, so code that uses a setting as
    // a size, a count or an index has to check it first.
    int32_t (*mGetInt)(void* context, const char* key) = nullptr;
    // Called for the boolean list and, once the texts have been read, for the heap-statistics
    // switches. The reader sees only the finished true or false, so deciding which words or
    // numbers in the settings count as true is up to this function, and so is answering false for
    // an absent key.
    bool (*mGetBool)(void* context, const char* key) = nullptr;
    // Called once for a missing text and twice for one that is present. Only the first answer is
    // tested for null, so the store must give the same result for the same key throughout the
    // read. The reader copies the text at once, keeps no pointer to it and frees nothing; the
    // store goes on owning it and may reuse its buffer when asked for the next key. An empty text
    // and a null answer both leave the field empty.
    const char* (*mGetText)(void* context, const char* key) = nullptr;
};

// Fills gConfig from the source: floats, integers, booleans, texts, then the heap-statistics switches;
// then the face-decal fields are forced.
void ReadConfigurationKeys(const tConfigSource& source);
// Puts every field back to its default.
void ResetConfiguration();
