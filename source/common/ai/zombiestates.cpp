// The zombies' own state handlers, as the state machine's handler table names them: IDLE, WANDER,
// CHASE and ATTACK live in zombiecorestates.cpp, the damage and down states in zombiedownstates.cpp and
// the states that tie a zombie to an actor, a prop or a place in zombiespecialstates.cpp.
