// Particles: each particle is one camera-facing quad of an instanced draw, worked out here from its row of
// the random number stream (stream 1, which the draw starts at its random offset, one row a particle), the
// emitter's constants and its age. The row's own index less the draw's first row is the particle's place in
// the burst; its age follows from that place and the emission time. A moving instance's particles also read
// where the instance stood and how it was turned when they were born (stream 2, started at the draw's frame
// base and advanced once every particles-per-frame particles).
// The variant defines: PARTICLE_MOVING, PARTICLE_ORIENTED, PARTICLE_VELOCITY_ALIGNED, PARTICLE_EMITTER_MOTION,
// PARTICLE_ROTATION_3D and one of PARTICLE_SHAPE_LINE, PARTICLE_SHAPE_BOX, PARTICLE_SHAPE_RING.
out vec2 vUV;
out vec4 vColour;

// How far along key interval k the age is: 0 before it, 1 after it; an empty interval is a step.
float KeyFraction(float age, float before, float interval) {
    if (interval <= 0.0) return age >= before ? 1.0 : 0.0;
    return clamp((age - before) / interval, 0.0, 1.0);
}

// A vector of the emitter's own frame (x side, y up, z forward) in the world.
vec3 Turn(vec3 v, vec3 forward, vec3 up) { return cross(up, forward) * v.x + up * v.y + forward * v.z; }

// A further value in 0..1 from the row's first value, which is uniform in -100..100.
float Extra(float scale) { return fract(random0.x * scale); }

// Not drawn: every corner at one point outside the view.
const vec4 NOT_DRAWN = vec4(2.0, 2.0, 2.0, 1.0);

vec4 VertexMain() {
    float index = random1.z - gParticleMisc.y;
    float age = gParticleMisc.x - index * gParticleMisc2.w + gParticleMisc3.z;
    vec4 intervals = gParticleTimeIntervals;
    float life = intervals.x + intervals.y + intervals.z + intervals.w;
    if (age < 0.0 || age > life || age > gParticleEmitter.w + gParticleMisc3.z) return NOT_DRAWN;
    vec4 fractions = vec4(KeyFraction(age, 0.0, intervals.x), KeyFraction(age, intervals.x, intervals.y),
                          KeyFraction(age, intervals.x + intervals.y, intervals.z),
                          KeyFraction(age, intervals.x + intervals.y + intervals.z, intervals.w));

    // Where the emitter stood when the particle was born, and how it was turned.
#ifdef PARTICLE_MOVING
    vec3 inherited = gParticleInitialVelocity.w * motionStep * 30.0;
    vec3 origin = motionPosition;
#else
    vec3 inherited = vec3(0.0);
    vec3 origin = vec3(0.0);
#endif
#if defined(PARTICLE_ORIENTED) && defined(PARTICLE_MOVING)
    // The axes the instance had then, not its current ones.
    vec3 forward = motionDirection;
    vec3 up = motionUp;
    origin += Turn(gParticleEmitter.xyz, forward, up);
#elif defined(PARTICLE_ORIENTED)
    // The offset and the shape's origin are turned already; the variation is turned here.
    vec3 forward = gParticleEmitterDirection.xyz;
    vec3 up = gParticleEmitterUpVector.xyz;
    origin += gParticleEmitter.xyz;
#else
    origin += gParticleEmitter.xyz;
#endif

    // The birth point within the emitter's shape, or along the emitter's own path.
    vec3 local = vec3(0.0);
#if defined(PARTICLE_EMITTER_MOTION)
    float born = gParticleMisc.w + index * gParticleMisc2.w;
    local = gParticleEmitterInitialVelocity.xyz * born * exp(born * gParticleEmitterInitialVelocity.w) +
            gParticleEmitterAcceleration.xyz * (0.5 * born * born);
#elif defined(PARTICLE_SHAPE_BOX)
    local = gParticleEmitterShapeData.xyz * vec3(Extra(1.0), Extra(7.31), Extra(13.57));
#elif defined(PARTICLE_SHAPE_LINE)
    local = gParticleEmitterShapeData.xyz * Extra(1.0);
#elif defined(PARTICLE_SHAPE_RING)
    float angle = 6.2831853 * Extra(1.0);
    float radius = gParticleEmitterRingData(0).w + gParticleEmitterRingData(1).w * Extra(7.31);
    local = (cos(angle) * gParticleEmitterRingData(0).xyz + sin(angle) * gParticleEmitterRingData(1).xyz) * radius;
#endif

    // Velocity: the initial one plus this particle's share of the variation, damped as the particle ages.
    vec3 velocity = gParticleInitialVelocity.xyz + mix(gParticleVelocityFudgeMin.xyz, gParticleVelocityFudgeMax.xyz,
                                                       vec3(random0.w, random1.xy));
#ifdef PARTICLE_ORIENTED
    velocity = Turn(velocity, forward, up);
    local = Turn(local, forward, up);
#endif
    float damping = exp(age * gParticleVelocityFudgeMin.w);
    vec3 position = origin + local + gParticleAcceleration.xyz * (0.5 * age * age) + damping * age * (velocity + inherited);

    // Size, colour and texture frame from the keys.
    float size = (gParticleBirthParams.x + dot(gParticleSizes, fractions)) * gParticleMisc2.z;
    vec4 colour = gParticleBirthColour + vec4(dot(gParticleColours(0), fractions), dot(gParticleColours(1), fractions),
                                              dot(gParticleColours(2), fractions), dot(gParticleColours(3), fractions));
    float frame = clamp(gParticleBirthParams.z + dot(gParticleFrames, fractions), 0.0, gParticleMisc2.y);
    vec2 atlas = max(gParticleTextureLayout.xy, vec2(1.0));
    float cell = floor(frame);
    vec2 tile = vec2(mod(cell, atlas.x), floor(cell / atlas.x));
    vUV = (tile + uv) / atlas;

    // The quad in the camera's plane: up and right from the camera, turned by the particle's rotation.
    vec3 cameraUp = gParticleUpVector.xyz;
    vec3 cameraRight = gParticleRightVector.xyz;
    vec3 cameraForward = cross(cameraUp, cameraRight);
    vec3 corner = vec3(uv.x - 0.5, 0.5 - uv.y, 0.0) * size;
    // A random sign per particle where the keys turn both ways, and a random share of the scale range.
    float way = Extra(3.17) < 0.5 ? -1.0 : 1.0;
#ifdef PARTICLE_ROTATION_3D
    vec3 angles = gParticleRotations.xyz + vec3(dot(gParticle3DRotations(0), fractions),
                                                dot(gParticle3DRotations(1), fractions),
                                                dot(gParticle3DRotations(2), fractions));
    vec3 signs = mix(vec3(1.0), vec3(way), lessThan(gParticleRotateBothDirections.xyz, vec3(0.0)));
    angles *= signs * (vec3(1.0) + gParticleRotationScaleRange.xyz * random0.y);
    vec3 c = cos(angles);
    vec3 s = sin(angles);
    corner = vec3(corner.x, corner.y * c.x - corner.z * s.x, corner.y * s.x + corner.z * c.x);
    corner = vec3(corner.x * c.y + corner.z * s.y, corner.y, -corner.x * s.y + corner.z * c.y);
    corner = vec3(corner.x * c.z - corner.y * s.z, corner.x * s.z + corner.y * c.z, corner.z);
#else
    float turn = gParticleBirthParams.y + dot(gParticleRotations, fractions);
    if (gParticleBirthParams.w < 0.0) turn *= way;
    turn *= 1.0 + gParticleAcceleration.w * random0.y;
    corner.xy = vec2(corner.x * cos(turn) - corner.y * sin(turn), corner.x * sin(turn) + corner.y * cos(turn));
#endif
#ifdef PARTICLE_VELOCITY_ALIGNED
    // The quad's up follows the particle's motion across the screen.
    vec3 moving = damping * (velocity + inherited) + gParticleAcceleration.xyz * age;
    vec3 across = moving - cameraForward * dot(moving, cameraForward);
    if (dot(across, across) > 1e-8) {
        cameraUp = normalize(across);
        cameraRight = cross(cameraForward, cameraUp);
    }
#endif
    position += cameraRight * corner.x + cameraUp * corner.y + cameraForward * corner.z;

    // The lit colour, faded out as the particle grows large on screen (from the key light's w to twice it).
    float depth = max(abs(dot(gParticleSizeCalcParams, vec4(position, 1.0))), 1e-3);
    float screenSize = size * gParticleUpVector.w / depth;
    float fade = clamp(2.0 - screenSize / max(gParticleKeyLight.w, 1e-3), 0.0, 1.0);
    vColour = vec4(colour.rgb * gParticleInstanceSH.rgb, colour.a * fade * gParticleMisc3.x);
    return ProjectView(vec4(position, 1.0));
}
