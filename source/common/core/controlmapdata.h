// The control-map tables: every action with the controller states it may fire in, and every input
// name with its channel code, in the order the map reader matches them. Everything else is generated
// from these two lists.
#pragma once

// X(name, mask): the actions in number order.
#define GM_CONTROL_ACTIONS(X)                                 \
    X(COMMAND_PAUSEMENU, 0x53)                                \
    X(COMMAND_OLD_PAUSEMENU, 0x53)                            \
    X(COMMAND_PAUSEMENU_UP, 0xa)                              \
    X(COMMAND_PAUSEMENU_DOWN, 0xa)                            \
    X(COMMAND_PAUSEMENU_LEFT, 0xa)                            \
    X(COMMAND_PAUSEMENU_RIGHT, 0xa)                           \
    X(COMMAND_PAUSEMENU_FAST, 0xa)                            \
    X(COMMAND_PAUSEMENU_SLOW, 0xa)                            \
    X(COMMAND_PAUSEMENU_SELECT, 0xa)                          \
    X(COMMAND_PAUSEMENU_SELECT_X, 0xa)                        \
    X(COMMAND_PAUSEMENU_SELECT_Y, 0xa)                        \
    X(COMMAND_PAUSEMENU_TOGGLE, 0xa)                          \
    X(COMMAND_PAUSEMENU_ZERO, 0xa)                            \
    X(COMMAND_PAUSEMENU_BACK, 0xa)                            \
    X(COMMAND_PAUSEMENU_PROFILE_REWIND, 0x2)                  \
    X(COMMAND_PAUSEMENU_PROFILE_ADVANCE, 0x2)                 \
    X(COMMAND_FRONTEND_PAUSEMENU, 0x2c)                       \
    X(COMMAND_OLD_FRONTEND_PAUSEMENU, 0x2c)                   \
    X(COMMAND_FRONTEND_A_BUTTON, 0x35)                        \
    X(COMMAND_FRONTEND_A_BUTTON_RELEASE, 0x35)                \
    X(COMMAND_FRONTEND_B_BUTTON, 0x24)                        \
    X(COMMAND_FRONTEND_B_BUTTON_RELEASE, 0x24)                \
    X(COMMAND_FRONTEND_X_BUTTON, 0x24)                        \
    X(COMMAND_FRONTEND_Y_BUTTON, 0x24)                        \
    X(COMMAND_FRONTEND_L1_BUTTON, 0x25)                       \
    X(COMMAND_FRONTEND_R1_BUTTON, 0x25)                       \
    X(COMMAND_FRONTEND_L2_BUTTON, 0x25)                       \
    X(COMMAND_FRONTEND_R2_BUTTON, 0x25)                       \
    X(COMMAND_FRONTEND_L3_BUTTON, 0x25)                       \
    X(COMMAND_HIGHROLLERS_POKER_QUIT, 0x24)                   \
    X(COMMAND_HIGHROLLERS_POKER_TIPS, 0x24)                   \
    X(COMMAND_HIGHROLLERS_POKER_PAUSE, 0x24)                  \
    X(COMMAND_WII_FRONTEND_SHIFT, 0x24)                       \
    X(COMMAND_WII_FRONTEND_SHIFT_ALT, 0x24)                   \
    X(COMMAND_FRONTEND_R3_BUTTON, 0x25)                       \
    X(COMMAND_FRONTEND_START_BUTTON, 0x75)                    \
    X(COMMAND_FRONTEND_BACK_BUTTON, 0x24)                     \
    X(COMMAND_FRONTEND_UP, 0x24)                              \
    X(COMMAND_FRONTEND_UP_HELD, 0x25)                         \
    X(COMMAND_FRONTEND_DOWN, 0x24)                            \
    X(COMMAND_FRONTEND_LEFT, 0x24)                            \
    X(COMMAND_FRONTEND_RIGHT, 0x24)                           \
    X(COMMAND_FRONTEND_RIGHT_HELD, 0x25)                      \
    X(COMMAND_FRONTEND_LT_UP, 0x24)                           \
    X(COMMAND_FRONTEND_LT_DOWN, 0x24)                         \
    X(COMMAND_FRONTEND_LT_LEFT, 0x24)                         \
    X(COMMAND_FRONTEND_LT_RIGHT, 0x24)                        \
    X(COMMAND_FRONTEND_RT_UP, 0x24)                           \
    X(COMMAND_FRONTEND_RT_DOWN, 0x24)                         \
    X(COMMAND_FRONTEND_RT_LEFT, 0x24)                         \
    X(COMMAND_FRONTEND_RT_RIGHT, 0x24)                        \
    X(COMMAND_FRONTEND_ML_BUTTON, 0x24)                       \
    X(COMMAND_FRONTEND_MR_BUTTON, 0x24)                       \
    X(COMMAND_FRONTEND_RML_BUTTON, 0x24)                      \
    X(COMMAND_FRONTEND_MW_UP, 0x24)                           \
    X(COMMAND_FRONTEND_MW_DOWN, 0x24)                         \
    X(COMMAND_FRONTEND_L1_BUTTON_HELD, 0x24)                  \
    X(COMMAND_FRONTEND_R1_BUTTON_HELD, 0x24)                  \
    X(COMMAND_FRONTEND_L2_BUTTON_HELD, 0x24)                  \
    X(COMMAND_FRONTEND_R2_BUTTON_HELD, 0x24)                  \
    X(COMMAND_FRONTEND_START_BUTTON_HELD, 0x24)               \
    X(COMMAND_FRONTEND_BACK_BUTTON_HELD, 0x24)                \
    X(COMMAND_AI_INTERACT_WITH_WATCH, 0x25)                   \
    X(COMMAND_AI_INTERACT_WITH_PHONE, 0x25)                   \
    X(COMMAND_FRONTEND_GENACTION1, 0x24)                      \
    X(COMMAND_FRONTEND_GENACTION2, 0x24)                      \
    X(COMMAND_FRONTEND_GENACTION3, 0x24)                      \
    X(COMMAND_FRONTEND_MAP_R2, 0x24)                          \
    X(COMMAND_FRONTEND_MAP_L2, 0x24)                          \
    X(COMMAND_FRONTEND_MAP_LT_X, 0x24)                        \
    X(COMMAND_FRONTEND_MAP_LT_Y, 0x24)                        \
    X(COMMAND_FRONTEND_MAP_LT_MAG, 0x24)                      \
    X(COMMAND_FRONTEND_MAP_R1, 0x24)                          \
    X(COMMAND_FRONTEND_MAP_L1, 0x24)                          \
    X(COMMAND_A_BUTTON_HELD, 0x24)                            \
    X(COMMAND_PLAYER_MINIGAME_OK, 0x1)                        \
    X(COMMAND_PLAYER_MINIGAME_EXIT, 0x1)                      \
    X(COMMAND_PLAYER_MINIGAME_X, 0x5)                         \
    X(COMMAND_PLAYER_MINIGAME_Y, 0x5)                         \
    X(COMMAND_PLAYER_MINIGAME_A, 0x5)                         \
    X(COMMAND_PLAYER_MINIGAME_B, 0x5)                         \
    X(COMMAND_DEBUGCAMERA_HEADLEFT, 0x51)                     \
    X(COMMAND_DEBUGCAMERA_HEADRIGHT, 0x51)                    \
    X(COMMAND_DEBUGCAMERA_PITCHDOWN, 0x51)                    \
    X(COMMAND_DEBUGCAMERA_PITCHUP, 0x51)                      \
    X(COMMAND_DEBUGCAMERA_MOVEFORWARD, 0x51)                  \
    X(COMMAND_DEBUGCAMERA_MOVELEFT, 0x51)                     \
    X(COMMAND_DEBUGCAMERA_MOVERIGHT, 0x51)                    \
    X(COMMAND_DEBUGCAMERA_MOVEBACK, 0x51)                     \
    X(COMMAND_DEBUGCAMERA_ROLLLEFT, 0x51)                     \
    X(COMMAND_DEBUGCAMERA_ROLLRIGHT, 0x51)                    \
    X(COMMAND_DEBUGCAMERA_AXISUP, 0x51)                       \
    X(COMMAND_DEBUGCAMERA_AXISDOWN, 0x51)                     \
    X(COMMAND_DEBUGCAMERA_FOVIN, 0x51)                        \
    X(COMMAND_DEBUGCAMERA_FOVOUT, 0x51)                       \
    X(COMMAND_DEBUGCAMERA_SPEW_FX, 0x51)                      \
    X(COMMAND_DEBUGCAMERA_WIIMOTE_CONTROL, 0x51)              \
    X(COMMAND_FIELDER_CATCH_BALL, 0x1)                        \
    X(COMMAND_DEBUG_TOGGLE_MESH, 0x1)                         \
    X(COMMAND_DRIVETARGET_INCREASE_Y, 0x1)                    \
    X(COMMAND_DRIVETARGET_DECREASE_Y, 0x1)                    \
    X(COMMAND_DRIVETARGET_INCREASE_X, 0x1)                    \
    X(COMMAND_DRIVETARGET_DECREASE_X, 0x1)                    \
    X(COMMAND_DRIVETARGET_INCREASE_Z, 0x1)                    \
    X(COMMAND_DRIVETARGET_DECREASE_Z, 0x1)                    \
    X(COMMAND_DEBUGCAMERA_MOVEFORWARDBACK, 0x51)              \
    X(COMMAND_DEBUGCAMERA_MOVELEFTRIGHT, 0x51)                \
    X(COMMAND_DEBUGCAMERA_PITCHUPDOWN, 0x51)                  \
    X(COMMAND_DEBUGCAMERA_HEADLEFTRIGHT, 0x51)                \
    X(COMMAND_PLAYER_X, 0x5)                                  \
    X(COMMAND_PLAYER_Y, 0x5)                                  \
    X(COMMAND_PLAYER_RUN_DIR, 0x41)                           \
    X(COMMAND_PLAYER_RUN_MAG, 0x5)                            \
    X(COMMAND_KBOARD_EMULATE_LTHUMB_UP, 0x5)                  \
    X(COMMAND_KBOARD_EMULATE_LTHUMB_DOWN, 0x5)                \
    X(COMMAND_KBOARD_EMULATE_LTHUMB_LEFT, 0x5)                \
    X(COMMAND_KBOARD_EMULATE_LTHUMB_RIGHT, 0x5)               \
    X(COMMAND_FIELDER_RUN_UP, 0x1)                            \
    X(COMMAND_FIELDER_RUN_DOWN, 0x1)                          \
    X(COMMAND_FIELDER_RUN_LEFT, 0x1)                          \
    X(COMMAND_FIELDER_RUN_RIGHT, 0x1)                         \
    X(COMMAND_REPLAY_ADVANCE_TIME, 0x25)                      \
    X(COMMAND_REPLAY_ADVANCE_TIME_FAST, 0x1)                  \
    X(COMMAND_REPLAY_REWIND_TIME, 0x25)                       \
    X(COMMAND_REPLAY_REWIND_TIME_FAST, 0x1)                   \
    X(COMMAND_REPLAY_TOGGLE_PLAY_MODE, 0x1)                   \
    X(COMMAND_REPLAY_FOVIN, 0x1)                              \
    X(COMMAND_REPLAY_FOVOUT, 0x1)                             \
    X(COMMAND_REPLAY_MOVETARGET_X, 0x1)                       \
    X(COMMAND_REPLAY_MOVETARGET_Y, 0x1)                       \
    X(COMMAND_REPLAY_MOVETARGET_MAG, 0x1)                     \
    X(COMMAND_REPLAY_ROTATE_SHIFTCOMMAND, 0x1)                \
    X(COMMAND_REPLAY_ROTATE_UPDOWN, 0x1)                      \
    X(COMMAND_REPLAY_ROTATE_LEFTRIGHT, 0x1)                   \
    X(COMMAND_REPLAY_ROTATE_UP, 0x1)                          \
    X(COMMAND_REPLAY_ROTATE_DOWN, 0x1)                        \
    X(COMMAND_REPLAY_ROTATE_LEFT, 0x1)                        \
    X(COMMAND_REPLAY_ROTATE_RIGHT, 0x1)                       \
    X(COMMAND_DEBUGCAMERA_SLOW, 0x51)                         \
    X(COMMAND_DEBUGCAMERA_FAST, 0x51)                         \
    X(COMMAND_TOGGLE_USER_REPLAY_HUD, 0x1)                    \
    X(COMMAND_REPLAYCAMERA_WIIMOTE_CONTROL, 0x1)              \
    X(COMMAND_AI_PLAYERDEBUGINFO, 0x1)                        \
    X(COMMAND_AI_QUICKREPLAY_1, 0x1)                          \
    X(COMMAND_AI_QUICKREPLAY_2, 0x1)                          \
    X(COMMAND_AI_ANIMTEST, 0x1)                               \
    X(COMMAND_AIDEBUGMENU, 0x43)                              \
    X(COMMAND_RENDERDEBUGMENU, 0x43)                          \
    X(COMMAND_RESERVED, 0x0)                                  \
    X(COMMAND_SKIP_SCRIPT, 0x25)                              \
    X(COMMAND_BALLCANNON, 0x1)                                \
    X(COMMAND_AI_OUTFIELDERS, 0x1)                            \
    X(COMMAND_ANIMVIEWER_ZOOMIN, 0x1)                         \
    X(COMMAND_ANIMVIEWER_ZOOMOUT, 0x1)                        \
    X(COMMAND_PHYSICS_R1, 0x1)                                \
    X(COMMAND_PHYSICS_L1, 0x1)                                \
    X(COMMAND_PHYSICS_L2, 0x1)                                \
    X(COMMAND_PHYSICS_B, 0x1)                                 \
    X(COMMAND_PHYSICS_X, 0x1)                                 \
    X(COMMAND_PHYSICS_Y, 0x1)                                 \
    X(COMMAND_PHYSICS_A, 0x1)                                 \
    X(COMMAND_AI_VEHICLE_ENTER_EXIT, 0x1)                     \
    X(COMMAND_AI_VEHICLE_STEERING_X, 0x1)                     \
    X(COMMAND_AI_VEHICLE_STEERING_Y, 0x1)                     \
    X(COMMAND_AI_VEHICLE_ACCELERATE, 0x1)                     \
    X(COMMAND_AI_VEHICLE_BRAKE, 0x1)                          \
    X(COMMAND_AI_VEHICLE_ACCELERATE_TRIGGER, 0x1)             \
    X(COMMAND_AI_VEHICLE_BRAKE_TRIGGER, 0x1)                  \
    X(COMMAND_AI_VEHICLE_JUMP, 0x1)                           \
    X(COMMAND_AI_VEHICLE_UP, 0x1)                             \
    X(COMMAND_AI_VEHICLE_Y, 0x1)                              \
    X(COMMAND_AI_VEHICLE_B, 0x1)                              \
    X(COMMAND_AI_VEHICLE_REVERSE, 0x1)                        \
    X(COMMAND_AI_PUSHABLE_TURN, 0x1)                          \
    X(COMMAND_AI_PUSHABLE_ACCELERATE, 0x1)                    \
    X(COMMAND_AI_PUSHABLE_REVERSE, 0x1)                       \
    X(COMMAND_AI_PUSHABLE_DUMP, 0x1)                          \
    X(COMMAND_AI_PUSHABLE_ALTERNATE_CHARGE, 0x1)              \
    X(COMMAND_AI_PUSHABLE_CHARGE, 0x1)                        \
    X(COMMAND_NIS_LAUNCH_TEMP_SCRIPT, 0x1)                    \
    X(COMMAND_NIS_PAUSE, 0x10)                                \
    X(COMMAND_NIS_RESUME, 0x10)                               \
    X(COMMAND_NIS_CANCEL, 0x10)                               \
    X(COMMAND_PLAYER_LOOK_HORIZ, 0x1)                         \
    X(COMMAND_PLAYER_LOOK_VERT, 0x1)                          \
    X(COMMAND_PLAYER_LOOK_MAG, 0x1)                           \
    X(COMMAND_PLAYER_LOOK_DIR, 0x1)                           \
    X(COMMAND_PLAYER_JACKIN_LEFT, 0x1)                        \
    X(COMMAND_PLAYER_JACKIN_RIGHT, 0x1)                       \
    X(COMMAND_PLAYER_CALLOUT, 0x1)                            \
    X(COMMAND_PLAYER_CALL_SURVIVOR_GOTO_POINT, 0x1)           \
    X(COMMAND_PLAYER_FIRE_WEAPON, 0x1)                        \
    X(COMMAND_PLAYER_RAPID_FIRE, 0x1)                         \
    X(COMMAND_PLAYER_RAPID_FIRE_RT, 0x1)                      \
    X(COMMAND_PLAYER_RAPID_FIRE_LT, 0x1)                      \
    X(COMMAND_PLAYER_TOGGLE_ALTERNATE_WEAPON_VIEW, 0x1)       \
    X(COMMAND_PLAYER_THROW, 0x1)                              \
    X(COMMAND_PLAYER_THROW_RT, 0x1)                           \
    X(COMMAND_PLAYER_THROW_RT_SG, 0x1)                        \
    X(COMMAND_PLAYER_THROW_CHARGE, 0x1)                       \
    X(COMMAND_PLAYER_PRIME, 0x1)                              \
    X(COMMAND_PLAYER_RELEASE_PRIMED, 0x1)                     \
    X(COMMAND_PLAYER_QUICK_TIMED_RELEASE, 0x1)                \
    X(COMMAND_PLAYER_DODGE, 0x1)                              \
    X(COMMAND_PLAYER_HEAD_RIPPAGE, 0x1)                       \
    X(COMMAND_PLAYER_ZOOM_IN, 0x1)                            \
    X(COMMAND_PLAYER_ZOOM_OUT, 0x1)                           \
    X(COMMAND_PLAYER_QUICK_TELEPORT_1, 0x1)                   \
    X(COMMAND_PLAYER_QUICK_TELEPORT_2, 0x1)                   \
    X(COMMAND_PLAYER_QUICK_TELEPORT_3, 0x1)                   \
    X(COMMAND_PLAYER_BLOW_OFF_LIMBS, 0x1)                     \
    X(COMMAND_PLAYER_ACCESS_SECONDARY_INVENTORY, 0x1)         \
    X(COMMAND_PLAYER_ATTACH_WEAPON, 0x1)                      \
    X(COMMAND_PLAYER_QUICK_DISABLE_ZOMBIE_ATTACKS_LEFT, 0x1)  \
    X(COMMAND_PLAYER_QUICK_DISABLE_ZOMBIE_ATTACKS_RIGHT, 0x1) \
    X(COMMAND_PLAYER_DISMISS_DIALOG, 0x1)                     \
    X(COMMAND_USER_CAM_LEFTRIGHT, 0x21)                       \
    X(COMMAND_USER_CAM_UPDOWN, 0x21)                          \
    X(COMMAND_USER_CAM_WEAPONAIM_LEFTRIGHT, 0x21)             \
    X(COMMAND_USER_CAM_WEAPONAIM_UPDOWN, 0x1)                 \
    X(COMMAND_USER_CAM_RESET, 0x1)                            \
    X(COMMAND_USER_CAM_RESET_HELD, 0x1)                       \
    X(COMMAND_USER_CAM_AIMING_MODE, 0x1)                      \
    X(COMMAND_USER_CAM_TARGET_REMOTE_PLAYER, 0x1)             \
    X(COMMAND_USER_CAM_TARGET_POINT_OF_INTEREST, 0x1)         \
    X(COMMAND_PLAYER_MAIN_ITEMS_CYCLE_LEFT, 0x1)              \
    X(COMMAND_PLAYER_MAIN_ITEMS_CYCLE_RIGHT, 0x1)             \
    X(COMMAND_PLAYER_SECONDARY_ITEMS_CYCLE_LEFT, 0x1)         \
    X(COMMAND_PLAYER_SECONDARY_ITEMS_CYCLE_RIGHT, 0x1)        \
    X(COMMAND_PLAYER_ITEMS_DROP, 0x1)                         \
    X(COMMAND_PLAYER_ITEMS_HIDE, 0x1)                         \
    X(COMMAND_PLAYER_PICKUP_ALL_ITEMS_FROM_WORKBENCH, 0x1)    \
    X(COMMAND_PLAYER_COMBINE_ALL_ITEMS_ON_WORKBENCH, 0x1)     \
    X(COMMAND_PLAYER_JUMP, 0x1)                               \
    X(COMMAND_PLAYER_CLIMB_UP, 0x1)                           \
    X(COMMAND_PLAYER_DROP, 0x1)                               \
    X(COMMAND_PLAYER_QUICK_ATTACK, 0x1)                       \
    X(COMMAND_PLAYER_HEAVY_ATTACK, 0x1)                       \
    X(COMMAND_PLAYER_OBJECT_PICKUP, 0x1)                      \
    X(COMMAND_PLAYER_BUTTON_PRESS, 0x1)                       \
    X(COMMAND_PLAYER_CHARGE, 0x1)                             \
    X(COMMAND_PLAYER_CHARGEATTACK_SHORT, 0x1)                 \
    X(COMMAND_PLAYER_CHARGEATTACK_LONG, 0x1)                  \
    X(COMMAND_PLAYER_PUSH_HAMSTER_BALL, 0x1)                  \
    X(COMMAND_PLAYER_STOMP, 0x1)                              \
    X(COMMAND_PLAYER_CROUCH, 0x1)                             \
    X(COMMAND_PLAYER_SPRAY, 0x1)                              \
    X(COMMAND_PLAYER_GRAB_ZOMBIE, 0x1)                        \
    X(COMMAND_DEBUG_DROP_SURVIVOR_WAYPOINTS, 0x1)             \
    X(COMMAND_DEBUG_DROP_BOSS_WAYPOINTS, 0x1)                 \
    X(COMMAND_DEBUG_DROP_OBSTACLES_WAYPOINTS, 0x1)            \
    X(COMMAND_AI_DEBUG_SHIFT_L1, 0x1)                         \
    X(COMMAND_AI_DEBUG_SHIFT_R1, 0x1)                         \
    X(COMMAND_AI_DEBUG_SHIFT_L2, 0x1)                         \
    X(COMMAND_AI_DEBUG_SHIFT_R2, 0x1)                         \
    X(COMMAND_PLAYER_USE, 0x1)                                \
    X(COMMAND_AI_PAUSE_GAME, 0x41)                            \
    X(COMMAND_AI_VIEW_MAP, 0x25)                              \
    X(COMMAND_AI_MOVE_PENDULUM_X, 0x1)                        \
    X(COMMAND_AI_MOVE_PENDULUM_Y, 0x1)                        \
    X(COMMAND_SKIP_CINEMATIC, 0x75)                           \
    X(COMMAND_CAPTIVATE_SPAWN_ZOMBIE, 0x1)                    \
    X(COMMAND_PLAYER_FREEFALL_KICK_PRESSED, 0x1)              \
    X(COMMAND_PLAYER_FREEFALL_KICK_HELD, 0x1)                 \
    X(COMMAND_PLAYER_EMBERWAVE_PRESSED, 0x1)                  \
    X(COMMAND_PLAYER_EMBERWAVE_CHARGE, 0x1)                   \
    X(COMMAND_PLAYER_SKYRISE, 0x1)                            \
    X(COMMAND_PLAYER_WHIRLSTRIKE, 0x1)                        \
    X(COMMAND_PLAYER_HAND_TO_HAND_PUNCH_HELD, 0x1)            \
    X(COMMAND_PLAYER_HAND_TO_HAND_KICK, 0x1)                  \
    X(COMMAND_PLAYER_HAND_TO_HAND_KICK_HELD, 0x1)             \
    X(COMMAND_PLAYER_HAND_TO_HAND_PUNCH_RELEASED, 0x1)        \
    X(COMMAND_PLAYER_HAND_TO_HAND_KICK_RELEASED, 0x1)         \
    X(COMMAND_PLAYER_HAND_TO_HAND_SWEEP, 0x1)                 \
    X(COMMAND_PLAYER_HAND_TO_HAND_HANDSOFF, 0x1)              \
    X(COMMAND_PLAYER_HAND_TO_HAND_PRIMARY_GRAB, 0x1)          \
    X(COMMAND_PLAYER_HAND_TO_HAND_SECONDARY_GRAB, 0x1)        \
    X(COMMAND_PLAYER_HAND_TO_HAND_SHIFT, 0x1)                 \
    X(COMMAND_PLAYER_HAND_TO_HAND_Y_HELD, 0x1)                \
    X(COMMAND_PLAYER_HAND_TO_HAND_X_HELD, 0x1)                \
    X(COMMAND_PLAYER_HAND_TO_HAND_B_HELD, 0x1)                \
    X(COMMAND_PLAYER_HAND_TO_HAND_A_HELD, 0x1)                \
    X(COMMAND_PLAYER_HAND_TO_HAND_Y_RELEASED, 0x1)            \
    X(COMMAND_PLAYER_HAND_TO_HAND_X_RELEASED, 0x1)            \
    X(COMMAND_PLAYER_HAND_TO_HAND_B_RELEASED, 0x1)            \
    X(COMMAND_PLAYER_HAND_TO_HAND_A_RELEASED, 0x1)            \
    X(COMMAND_PLAYER_HAND_TO_HAND_Y_PRESSED, 0x1)             \
    X(COMMAND_PLAYER_HAND_TO_HAND_X_PRESSED, 0x1)             \
    X(COMMAND_PLAYER_HAND_TO_HAND_B_PRESSED, 0x1)             \
    X(COMMAND_PLAYER_HAND_TO_HAND_A_PRESSED, 0x1)             \
    X(COMMAND_DEBUG_TOGGLE_SERIALIZATION_1, 0x7f)             \
    X(COMMAND_DEBUG_TOGGLE_SERIALIZATION_2, 0x7f)             \
    X(COMMAND_DEBUG_QUICKIE_MENU, 0x1)                        \
    X(COMMAND_DEBUG_QUICKIE_MENU_SUB1, 0x1)                   \
    X(COMMAND_DEBUG_QUICKIE_MENU_SUB2, 0x1)                   \
    X(COMMAND_NO_COMMAND, 0x1)                                \
    X(COMMAND_AI_RIDEABLE_ON, 0x1)                            \
    X(COMMAND_AI_RIDEABLE_OFF, 0x1)                           \
    X(COMMAND_AI_RIDEABLE_OFF_1, 0x1)                         \
    X(COMMAND_AI_RIDEABLE_OFF_2, 0x1)                         \
    X(COMMAND_AI_RIDEABLE_TURN, 0x1)                          \
    X(COMMAND_AI_RIDEABLE_BRAKE, 0x1)                         \
    X(COMMAND_AI_RIDEABLE_PUMP, 0x1)                          \
    X(COMMAND_AI_RIDEABLE_JUMP, 0x1)                          \
    X(COMMAND_PC_F2, 0x1)

// X(enumerator, name, code): the input names in match order; a "KEY_" name's code is the key's platform
// scan code. "NONE" shares its code with BUTTON_R1.
#define GM_CONTROL_INPUTS(X)                                 \
    X(INPUT_NONE, "NONE", 255)                               \
    X(KEY_A, "KEY_A", 30)                                    \
    X(KEY_B, "KEY_B", 48)                                    \
    X(KEY_C, "KEY_C", 46)                                    \
    X(KEY_D, "KEY_D", 32)                                    \
    X(KEY_E, "KEY_E", 18)                                    \
    X(KEY_F, "KEY_F", 33)                                    \
    X(KEY_G, "KEY_G", 34)                                    \
    X(KEY_H, "KEY_H", 35)                                    \
    X(KEY_I, "KEY_I", 23)                                    \
    X(KEY_J, "KEY_J", 36)                                    \
    X(KEY_K, "KEY_K", 37)                                    \
    X(KEY_L, "KEY_L", 38)                                    \
    X(KEY_M, "KEY_M", 50)                                    \
    X(KEY_N, "KEY_N", 49)                                    \
    X(KEY_O, "KEY_O", 24)                                    \
    X(KEY_P, "KEY_P", 25)                                    \
    X(KEY_Q, "KEY_Q", 16)                                    \
    X(KEY_R, "KEY_R", 19)                                    \
    X(KEY_S, "KEY_S", 31)                                    \
    X(KEY_T, "KEY_T", 20)                                    \
    X(KEY_U, "KEY_U", 22)                                    \
    X(KEY_V, "KEY_V", 47)                                    \
    X(KEY_W, "KEY_W", 17)                                    \
    X(KEY_X, "KEY_X", 45)                                    \
    X(KEY_Y, "KEY_Y", 21)                                    \
    X(KEY_Z, "KEY_Z", 44)                                    \
    X(KEY_1, "KEY_1", 2)                                     \
    X(KEY_2, "KEY_2", 3)                                     \
    X(KEY_3, "KEY_3", 4)                                     \
    X(KEY_4, "KEY_4", 5)                                     \
    X(KEY_5, "KEY_5", 6)                                     \
    X(KEY_6, "KEY_6", 7)                                     \
    X(KEY_7, "KEY_7", 8)                                     \
    X(KEY_8, "KEY_8", 9)                                     \
    X(KEY_9, "KEY_9", 10)                                    \
    X(KEY_0, "KEY_0", 11)                                    \
    X(KEY_NUMPAD0, "KEY_NUMPAD0", 82)                        \
    X(KEY_NUMPAD1, "KEY_NUMPAD1", 79)                        \
    X(KEY_NUMPAD2, "KEY_NUMPAD2", 80)                        \
    X(KEY_NUMPAD3, "KEY_NUMPAD3", 81)                        \
    X(KEY_NUMPAD4, "KEY_NUMPAD4", 75)                        \
    X(KEY_NUMPAD5, "KEY_NUMPAD5", 76)                        \
    X(KEY_NUMPAD6, "KEY_NUMPAD6", 77)                        \
    X(KEY_NUMPAD7, "KEY_NUMPAD7", 71)                        \
    X(KEY_NUMPAD8, "KEY_NUMPAD8", 72)                        \
    X(KEY_NUMPAD9, "KEY_NUMPAD9", 73)                        \
    X(KEY_LEFT, "KEY_LEFT", 203)                             \
    X(KEY_UP, "KEY_UP", 200)                                 \
    X(KEY_RIGHT, "KEY_RIGHT", 205)                           \
    X(KEY_DOWN, "KEY_DOWN", 208)                             \
    X(KEY_SPACE, "KEY_SPACE", 57)                            \
    X(KEY_LSHIFT, "KEY_LSHIFT", 42)                          \
    X(KEY_RSHIFT, "KEY_RSHIFT", 54)                          \
    X(KEY_LCONTROL, "KEY_LCONTROL", 29)                      \
    X(KEY_RCONTROL, "KEY_RCONTROL", 157)                     \
    X(KEY_LALT, "KEY_LALT", 56)                              \
    X(KEY_RALT, "KEY_RALT", 184)                             \
    X(KEY_ESCAPE, "KEY_ESCAPE", 1)                           \
    X(KEY_ENTER, "KEY_ENTER", 28)                            \
    X(KEY_COMMA, "KEY_COMMA", 51)                            \
    X(KEY_PERIOD, "KEY_PERIOD", 52)                          \
    X(KEY_TAB, "KEY_TAB", 15)                                \
    X(KEY_DELETE, "KEY_DELETE", 211)                         \
    X(KEY_BACK, "KEY_BACK", 14)                              \
    X(DPAD_UP, "DPAD_UP", 192)                               \
    X(DPAD_RIGHT, "DPAD_RIGHT", 193)                         \
    X(DPAD_DOWN, "DPAD_DOWN", 194)                           \
    X(DPAD_LEFT, "DPAD_LEFT", 195)                           \
    X(LEFT_THUMBSTICK_X, "LEFT_THUMBSTICK_X", 238)           \
    X(LEFT_THUMBSTICK_Y, "LEFT_THUMBSTICK_Y", 239)           \
    X(LEFT_THUMBSTICK_DIR, "LEFT_THUMBSTICK_DIR", 240)       \
    X(LEFT_THUMBSTICK_MAG, "LEFT_THUMBSTICK_MAG", 241)       \
    X(RIGHT_THUMBSTICK_X, "RIGHT_THUMBSTICK_X", 242)         \
    X(RIGHT_THUMBSTICK_Y, "RIGHT_THUMBSTICK_Y", 243)         \
    X(RIGHT_THUMBSTICK_DIR, "RIGHT_THUMBSTICK_DIR", 244)     \
    X(RIGHT_THUMBSTICK_MAG, "RIGHT_THUMBSTICK_MAG", 245)     \
    X(BUTTON_1, "BUTTON_1", 246)                             \
    X(BUTTON_2, "BUTTON_2", 247)                             \
    X(BUTTON_3, "BUTTON_3", 248)                             \
    X(BUTTON_4, "BUTTON_4", 249)                             \
    X(BUTTON_BACK, "BUTTON_BACK", 250)                       \
    X(BUTTON_START, "BUTTON_START", 251)                     \
    X(BUTTON_L1, "BUTTON_L1", 252)                           \
    X(BUTTON_L2, "BUTTON_L2", 253)                           \
    X(BUTTON_L3, "BUTTON_L3", 254)                           \
    X(BUTTON_R1, "BUTTON_R1", 255)                           \
    X(BUTTON_R2, "BUTTON_R2", 256)                           \
    X(BUTTON_R3, "BUTTON_R3", 257)                           \
    X(LEFT_THUMBSTICK_UP, "LEFT_THUMBSTICK_UP", 258)         \
    X(LEFT_THUMBSTICK_RIGHT, "LEFT_THUMBSTICK_RIGHT", 259)   \
    X(LEFT_THUMBSTICK_DOWN, "LEFT_THUMBSTICK_DOWN", 260)     \
    X(LEFT_THUMBSTICK_LEFT, "LEFT_THUMBSTICK_LEFT", 261)     \
    X(RIGHT_THUMBSTICK_UP, "RIGHT_THUMBSTICK_UP", 262)       \
    X(RIGHT_THUMBSTICK_RIGHT, "RIGHT_THUMBSTICK_RIGHT", 263) \
    X(RIGHT_THUMBSTICK_DOWN, "RIGHT_THUMBSTICK_DOWN", 264)   \
    X(RIGHT_THUMBSTICK_LEFT, "RIGHT_THUMBSTICK_LEFT", 265)   \
    X(MOUSE_WHEEL_UP, "MOUSE_WHEEL_UP", 266)                 \
    X(MOUSE_WHEEL_DOWN, "MOUSE_WHEEL_DOWN", 267)             \
    X(MOUSE_RAW_X, "MOUSE_RAW_X", 268)                       \
    X(MOUSE_RAW_Y, "MOUSE_RAW_Y", 269)                       \
    X(KEY_F1, "KEY_F1", 59)                                  \
    X(KEY_F2, "KEY_F2", 60)                                  \
    X(KEY_MINUS, "KEY_MINUS", 12)                            \
    X(KEY_EQUALS, "KEY_EQUALS", 13)
