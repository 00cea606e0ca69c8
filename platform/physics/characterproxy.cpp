// Character proxies over the kit's world queries: each step the proxy gathers the surfaces near its
// shape, solves its velocity against their planes and sweeps its shape along the result.
#include "platform/physics/characterproxy.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace physics {

namespace {

// Moves character shapes through the world so that they slide along surfaces and keep a gap to
// them. A step refreshes the manifold of nearby contacts, turns it into planes, solves for the
// allowed velocity nearest the wanted one, and sweeps for surfaces not yet held; then it pushes
// bodies, moves the phantom and reports nearby proxies. Support checks reuse the same planes and
// solver with a direction in place of a velocity, also for the rigid-body character. Live proxies
// share one process-wide list, and listeners may change planes and impulses before they are used.
tVector Add(const tVector& a, const tVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
tVector Sub(const tVector& a, const tVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
tVector Scale(const tVector& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const tVector& a, const tVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
tVector Cross(const tVector& a, const tVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A vector too short to have a direction gives the zero vector instead of a division by almost
// nothing. Callers can therefore meet a zero normal.
tVector Normalised(const tVector& a) {
    const float length = std::sqrt(Dot(a, a));
    return length > 1e-12f ? Scale(a, 1.0f / length) : tVector{};
}

// A violation smaller than this is no violation: it keeps rounding from adding planes.
constexpr float SOLVER_TOLERANCE = 1e-5f;

// Solves k equations n_i . v = b_i (k <= 3) for the v nearest to v0: v = v0 + sum lambda_i n_i.
bool ProjectOntoPlanes(const tSurfaceConstraint* c, const float* b, const int32_t* active, int32_t k, const tVector& v0,
                       tVector& v, float* lambda) {
    // Row r holds the dot products of normal r with the active normals, then how far v0 falls
    // short of its bound. With one plane of normal (0,1,0), bound 0 and v0 (1,-2,0), the row is 1
    // | 2, lambda is 2 and v becomes (1,0,0). A positive lambda pushes along the normal.
    float m[3][4] = {};
    for (int32_t r = 0; r < k; ++r) {
        for (int32_t col = 0; col < k; ++col) m[r][col] = Dot(c[active[r]].normal, c[active[col]].normal);
        m[r][3] = b[active[r]] - Dot(c[active[r]].normal, v0);
    }
    // Gaussian elimination with partial pivoting; a near-singular set has parallel planes.
    for (int32_t col = 0; col < k; ++col) {
        int32_t pivot = col;
        for (int32_t r = col + 1; r < k; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        // On failure v and lambda are left unwritten, so the caller must not read them. A single
        // plane fails only when its normal is close to zero.
        if (std::fabs(m[pivot][col]) < 1e-6f) return false;
        // The right side in the fourth column moves with its row. Unknowns belong to columns, so
        // swapping rows does not mix up which lambda goes with which plane.
        for (int32_t j = 0; j < 4; ++j) std::swap(m[col][j], m[pivot][j]);
        // Clears the column above the pivot as well as below it. The matrix ends up diagonal, and
        // each lambda is then one division with no back substitution.
        for (int32_t r = 0; r < k; ++r) {
            if (r == col) continue;
            const float f = m[r][col] / m[col][col];
            for (int32_t j = col; j < 4; ++j) m[r][j] -= f * m[col][j];
        }
    }
    v = v0;
    for (int32_t r = 0; r < k; ++r) {
        lambda[r] = m[r][3] / m[r][r];
        v = Add(v, Scale(c[active[r]].normal, lambda[r]));
    }
    return true;
}

// Room for every proxy the game makes at once (its fourteen actors and more) from the first one on: the
// list's block then never moves, so it is not freed in another of the game's memory regions than the one
// that allocated it (a proxy made while a level is current would otherwise free the block the start-up
// made).
constexpr size_t RESERVED_PROXIES = 64;

// Built on first use and filled in order of creation. It only points at the proxies: Create adds
// to it, and Destroy takes a proxy out before deleting it.
std::vector<cCharacterProxy*>& Proxies() {
    static std::vector<cCharacterProxy*> proxies = [] {
        std::vector<cCharacterProxy*> list;
        list.reserve(RESERVED_PROXIES);
        return list;
    }();
    return proxies;
}

// Adds to the body's own speed what its spin gives the point. Spinning at (0,1,0), a point 2 along
// x from the centre of mass moves at (0,0,-2) on top of the linear velocity. The body must not be
// null.
tVector PointVelocity(const cBody* body, const tVector& point) {
    if (GetMotion(body) == eMotion::FIXED) return {};
    return Add(GetLinearVelocity(body), Cross(GetAngularVelocity(body), Sub(point, GetCenterOfMass(body))));
}

// The higher number wins when planes conflict, so a character caught between a wall and a crate
// gives up the crate's plane. Value 0 is also what SupportFromSolver reads as dynamic ground.
int32_t PriorityOf(const cBody* body) {
    if (!body) return 0;
    switch (GetMotion(body)) {
        case eMotion::FIXED: return 2;
        case eMotion::KEYFRAMED: return 1;
        default: return 0;
    }
}

}  // namespace

// Finds the velocity closest to the wanted one with normal . v >= bound for the planes, as far as
// they can be met together. Where they conflict, priority decides which one stays crossed. Planes
// beyond MAX_SURFACE_CONSTRAINTS are ignored.
void SolveSimplex(const tSurfaceConstraint* constraints, int32_t count, const tVector& velocity, float dt,
                  tSimplexOutput& out) {
    count = std::clamp(count, 0, MAX_SURFACE_CONSTRAINTS);
    float bound[MAX_SURFACE_CONSTRAINTS];
    for (int32_t i = 0; i < count; ++i) {
        // A gap may be used up within the step. At distance 0.02 and dt 0.01 the room is 2, so a
        // still surface lets the shape approach at up to 2. With no step there is no room, and the
        // surface counts as touched.
        const float room = dt > 0.0f ? std::max(constraints[i].distance, 0.0f) / dt : 0.0f;
        bound[i] = Dot(constraints[i].velocity, constraints[i].normal) - room;
    }
    // An active set of at most three planes: the nearest velocity on all of them, dropping any that
    // pulls instead of pushes, until no plane outside the set is crossed.
    int32_t active[3];
    int32_t activeCount = 0;
    tVector v = velocity;
    // Planes can keep replacing one another when they cannot be met together, so the passes are
    // capped: 20 for three planes. If the cap is reached, the last solved velocity stands.
    for (int32_t iteration = 0; iteration < 4 * count + 8; ++iteration) {
        int32_t worst = -1;
        // Starting at the tolerance rather than zero means that only a real crossing is picked.
        // The plane crossed furthest then goes first.
        float worstViolation = -SOLVER_TOLERANCE;
        for (int32_t i = 0; i < count; ++i) {
            if (std::find(active, active + activeCount, i) != active + activeCount) continue;
            const float violation = Dot(constraints[i].normal, v) - bound[i];
            if (violation < worstViolation) {
                worstViolation = violation;
                worst = i;
            }
        }
        if (worst < 0) break;
        if (activeCount == 3) {
            // Three planes fix the velocity; a fourth that is still crossed replaces the weakest.
            int32_t weakest = 0;
            for (int32_t a = 1; a < 3; ++a)
                if (constraints[active[a]].priority < constraints[active[weakest]].priority) weakest = a;
            // Stops with the new plane still crossed when even the weakest of the three outranks
            // it. On equal priority the new plane gets in.
            if (constraints[active[weakest]].priority > constraints[worst].priority) break;
            // The last plane fills the freed slot, leaving two, and the new one is appended behind
            // them.
            active[weakest] = active[--activeCount];
        }
        active[activeCount++] = worst;
        // Each pass either ends the loop or drops one plane, so it runs three times at most.
        for (;;) {
            float lambda[3];
            tVector solved;
            // Solves from the wanted velocity each time, not from the last result. Corrections by
            // planes dropped since then leave no trace in the answer.
            if (!ProjectOntoPlanes(constraints, bound, active, activeCount, velocity, solved, lambda)) {
                // Parallel or conflicting planes: the weakest (the newest on a tie) gives way.
                int32_t weakest = activeCount - 1;
                for (int32_t a = activeCount - 1; a >= 0; --a)
                    if (constraints[active[a]].priority < constraints[active[weakest]].priority) weakest = a;
                // Shifts down instead of swapping so that the order of arrival is kept. The tie
                // rule above takes the last entry to be the newest.
                for (int32_t a = weakest; a + 1 < activeCount; ++a) active[a] = active[a + 1];
                --activeCount;
                if (activeCount == 0) break;
                continue;
            }
            // A negative lambda means the plane would draw the velocity towards itself, while a
            // surface can only push. The strongest puller is dropped and the rest are solved
            // again.
            int32_t pulling = -1;
            for (int32_t a = 0; a < activeCount; ++a)
                if (lambda[a] < -SOLVER_TOLERANCE && (pulling < 0 || lambda[a] < lambda[pulling])) pulling = a;
            // A single remaining plane is accepted as it is, since dropping it would leave nothing
            // to solve.
            if (pulling < 0 || activeCount == 1) {
                v = solved;
                break;
            }
            for (int32_t a = pulling; a + 1 < activeCount; ++a) active[a] = active[a + 1];
            --activeCount;
        }
        // Without a usable plane the wanted velocity is restored, so no result of an earlier set
        // lingers.
        if (activeCount == 0) v = velocity;
    }
    out.velocity = v;
    // Clears the slots past count too, so a caller may read any index.
    for (int32_t i = 0; i < MAX_SURFACE_CONSTRAINTS; ++i) out.touched[i] = false;
    // Touched means that the final velocity lies on the plane's bound, or that the plane is in the
    // active set. A floor with bound -2 is not touched by a velocity level with it: 0 is not -2,
    // the gap is not used up.
    for (int32_t i = 0; i < count; ++i)
        out.touched[i] = std::fabs(Dot(constraints[i].normal, v) - bound[i]) < 1e-4f ||
                         std::find(active, active + activeCount, i) != active + activeCount;
}

// Only stores the values. Create then places the phantom and enters the proxy in the list.
cCharacterProxy::cCharacterProxy(const tCharacterProxyInfo& info)
    : mInfo(info), mPosition(info.position), mVelocity(info.velocity) {}

cCharacterProxy::~cCharacterProxy() = default;

cCharacterProxy* cCharacterProxy::Create(const tCharacterProxyInfo& info) {
    // Refused here because the later steps ask the phantom for its shape without checking for
    // null.
    if (!info.phantom || !GetPhantomShape(info.phantom)) return nullptr;
    auto* proxy = new cCharacterProxy(info);
    proxy->SetPosition(info.position);
    Proxies().push_back(proxy);
    return proxy;
}

void cCharacterProxy::Destroy(cCharacterProxy* proxy) {
    if (!proxy) return;
    auto& proxies = Proxies();
    // Out of the list before the delete: other proxies walk the list in their own steps and would
    // otherwise reach a dead one.
    proxies.erase(std::remove(proxies.begin(), proxies.end(), proxy), proxies.end());
    delete proxy;
}

// Takes the rotation from the phantom and the position from the caller, so queries can use a place
// the phantom has not been moved to yet.
tTransform cCharacterProxy::Pose(const tVector& position) const {
    tTransform pose = GetPhantomTransform(mInfo.phantom);
    pose.position = position;
    return pose;
}

// A plain jump with no sweep or solve. The manifold still describes the old place until it is
// updated.
void cCharacterProxy::SetPosition(const tVector& position) {
    mPosition = position;
    SetPhantomTransform(mInfo.phantom, Pose(position));
}

// Adding a listener that is found first, or null, changes nothing. When no slot is free the call
// has no effect.
void cCharacterProxy::AddListener(cCharacterProxyListener* listener) {
    for (cCharacterProxyListener*& slot : mListeners) {
        if (slot == listener) return;
        if (!slot) {
            slot = listener;
            return;
        }
    }
}

void cCharacterProxy::RemoveListener(cCharacterProxyListener* listener) {
    // Leaves a gap instead of moving the others up, which is why the loops over the listeners test
    // for null.
    for (cCharacterProxyListener*& slot : mListeners)
        if (slot == listener) slot = nullptr;
}

int32_t cCharacterProxy::GetManifold(const tProxyContact*& contacts) const {
    // Points into the proxy's own array, which the next update overwrites. Copy the entries to
    // keep them.
    contacts = mManifold;
    return mManifoldCount;
}

namespace {
int32_t ToProxyContacts(const tShapeHit* hits, int32_t count, tProxyContact* out) {
    for (int32_t i = 0; i < count; ++i) {
        out[i] = tProxyContact{};
        out[i].body = hits[i].body;
        out[i].position = hits[i].position;
        out[i].normal = Normalised(hits[i].normal);
        // For the near-contact queries the fraction field carries a distance. In a sweep it is the
        // share of the move covered, so Integrate converts its hits itself and does not come
        // through here.
        out[i].distance = hits[i].fraction;
        out[i].key = hits[i].key;
    }
    return count;
}
}  // namespace

int32_t FindNearContacts(const cShape* shape, const tTransform& pose, float maxDistance, tProxyContact* out,
                         int32_t max, cWorld::tRayFilter filter, void* context) {
    cWorld* world = cWorld::Get();
    if (!world || !out) return 0;
    tShapeHit hits[MAX_PROXY_CONTACTS];
    // The limit is cut to the size of the local buffer, so asking for more than MAX_PROXY_CONTACTS
    // brings no more.
    const int32_t count =
        world->GetShapeNearContacts(shape, pose, maxDistance, hits, std::min(max, MAX_PROXY_CONTACTS), filter, context);
    return ToProxyContacts(hits, count, out);
}

int32_t FindBodyContacts(const cBody* body, float maxDistance, tProxyContact* out, int32_t max,
                         cWorld::tRayFilter filter, void* context) {
    cWorld* world = cWorld::Get();
    if (!world || !out) return 0;
    tShapeHit hits[MAX_PROXY_CONTACTS];
    const int32_t count =
        world->GetBodyContacts(body, maxDistance, hits, std::min(max, MAX_PROXY_CONTACTS), filter, context);
    return ToProxyContacts(hits, count, out);
}

// Gives the distance as measured. The callers adjust it: MakeConstraints takes off the kept gap,
// and the rigid-body support check sets it to zero.
tSurfaceConstraint ConstraintOf(const tProxyContact& contact) {
    tSurfaceConstraint plane;
    plane.normal = contact.normal;
    plane.distance = contact.distance;
    plane.velocity = contact.body ? PointVelocity(contact.body, contact.position) : tVector{};
    plane.priority = PriorityOf(contact.body);
    return plane;
}

// Looks further than the kept gap by the tolerance, so a surface is in the manifold before the
// proxy has come as close as it may.
int32_t cCharacterProxy::FindContacts(const tVector& position, tProxyContact* out) const {
    return FindNearContacts(GetPhantomShape(mInfo.phantom), Pose(position),
                            mInfo.keepDistance + mInfo.keepContactTolerance, out, MAX_PROXY_CONTACTS, mInfo.filter,
                            mInfo.filterContext);
}

// A contact is the same one as before if body and key match. Then no event is sent, though its
// position, normal and distance are renewed. Removals are reported while the old list is still in
// place, additions once the new one is.
void cCharacterProxy::UpdateManifold() {
    tProxyContact found[MAX_PROXY_CONTACTS];
    const int32_t count = FindContacts(mPosition, found);
    auto same = [](const tProxyContact& a, const tProxyContact& b) { return a.body == b.body && a.key == b.key; };
    for (int32_t i = 0; i < mManifoldCount; ++i) {
        bool kept = false;
        for (int32_t j = 0; j < count && !kept; ++j) kept = same(mManifold[i], found[j]);
        if (!kept)
            for (cCharacterProxyListener* listener : mListeners)
                if (listener) listener->ContactRemoved(*this, mManifold[i]);
    }
    // The copy is needed because the member array is overwritten next, while the search for new
    // contacts still compares with the old list.
    tProxyContact previous[MAX_PROXY_CONTACTS];
    const int32_t previousCount = mManifoldCount;
    std::copy(mManifold, mManifold + mManifoldCount, previous);
    std::copy(found, found + count, mManifold);
    mManifoldCount = count;
    for (int32_t j = 0; j < count; ++j) {
        bool known = false;
        for (int32_t i = 0; i < previousCount && !known; ++i) known = same(previous[i], found[j]);
        if (!known)
            for (cCharacterProxyListener* listener : mListeners)
                if (listener) listener->ContactAdded(*this, found[j]);
    }
}

void cCharacterProxy::RefreshManifold() { UpdateManifold(); }

// Drops the contacts with one body and closes the gaps in place. The write index never passes the
// read index, so no unread entry is lost.
void cCharacterProxy::ForgetBody(const cBody* body) {
    int32_t kept = 0;
    for (int32_t i = 0; i < mManifoldCount; ++i) {
        if (mManifold[i].body == body) {
            for (cCharacterProxyListener* listener : mListeners)
                if (listener) listener->ContactRemoved(*this, mManifold[i]);
            continue;
        }
        mManifold[kept++] = mManifold[i];
    }
    // Set after the loop, so a listener told of a removal still sees the old count.
    mManifoldCount = kept;
}

// Has to run while the body still exists: manifolds hold plain pointers to it, and the next
// constraints would read its motion and velocity.
void ForgetBodyInCharacterProxies(const cBody* body) {
    if (body == nullptr) return;
    for (cCharacterProxy* proxy : Proxies()) proxy->ForgetBody(body);
}

// Answers from the manifolds of the last update, without a new query. Proxies whose phantom is out
// of the world are left out, and results beyond max are dropped.
int32_t FindProxyContactsWithBody(const cBody* body, tBodyProxyContact* out, int32_t max) {
    if (body == nullptr || out == nullptr) return 0;
    int32_t count = 0;
    for (const cCharacterProxy* proxy : Proxies()) {
        if (!IsInWorld(proxy->mInfo.phantom)) continue;
        for (int32_t i = 0; i < proxy->mManifoldCount && count < max; ++i) {
            const tProxyContact& point = proxy->mManifold[i];
            if (point.body != body) continue;
            tBodyProxyContact& contact = out[count++];
            contact.proxy = proxy;
            contact.proxyPosition = proxy->mPosition;
            contact.position = point.position;
            contact.normal = point.normal;
        }
    }
    return count;
}

// Plane i always belongs to manifold entry i, and Interact relies on that pairing. Listeners come
// last and see the finished planes, so their changes go to the solver as they are.
int32_t cCharacterProxy::MakeConstraints(float dt, tSurfaceConstraint* out) {
    const int32_t count = std::min(mManifoldCount, MAX_SURFACE_CONSTRAINTS);
    for (int32_t i = 0; i < count; ++i) {
        tSurfaceConstraint& plane = out[i];
        plane = ConstraintOf(mManifold[i]);
        // Measures from the edge of the kept gap rather than from the surface. With a gap of 0.05,
        // a contact at 0.08 leaves 0.03 to use, and one at 0.03 is 0.02 too close.
        plane.distance -= mInfo.keepDistance;
        if (plane.distance < 0.0f && dt > 0.0f) {
            // Closer than the gap: the plane pushes the proxy back out, no faster than recovery allows.
            const float speed = std::min(-plane.distance / dt, mInfo.penetrationRecoverySpeed);
            // Moving the plane along its normal makes the solver carry the proxy out. Being 0.02
            // too close with dt 0.01 asks for speed 2, which a recovery limit of 1 cuts to 1.
            plane.velocity = Add(plane.velocity, Scale(plane.normal, speed));
        }
        // Without a step (a support check) a surface too close only touches: how it moves is its own.
        if (plane.distance < 0.0f) plane.distance = 0.0f;
    }
    for (cCharacterProxyListener* listener : mListeners)
        if (listener) listener->ProcessConstraints(*this, mManifold, count, out, count);
    return count;
}

void cCharacterProxy::Integrate(float dt, const tVector& gravity) {
    // Written as a negation so that a NaN step is refused together with zero and negative ones.
    if (!(dt > 0.0f)) return;
    cWorld* world = cWorld::Get();
    UpdateManifold();
    // Held fixed over the passes, so each solve starts from the same wish and not from an already
    // deflected velocity.
    const tVector wanted = mVelocity;
    tSurfaceConstraint constraints[MAX_SURFACE_CONSTRAINTS];
    tSimplexOutput solved;
    int32_t count = 0;
    // The solver alone decides the move; the sweep only finds surfaces on the way that the manifold
    // does not hold yet, and each one found is solved against before moving.
    for (int32_t iteration = 0; iteration <= mInfo.maxCastIterations; ++iteration) {
        // Runs on each pass, so ProcessConstraints may reach a listener several times in one step.
        count = MakeConstraints(dt, constraints);
        SolveSimplex(constraints, count, wanted, dt, solved);
        const tVector move = Scale(solved.velocity, dt);
        // The last pass only solves, so a surface added by the final sweep is still respected: a
        // limit of 2 gives up to three solves and two sweeps. A full manifold also ends it, as
        // there is no slot left for a new contact.
        if (!world || iteration == mInfo.maxCastIterations || mManifoldCount >= MAX_PROXY_CONTACTS ||
            Dot(move, move) < 1e-12f)
            break;
        tShapeHit hits[8];
        // The proxy has not moved yet, so each sweep starts from the same place and tests the
        // newest solved move.
        const int32_t found = world->CastShape(GetPhantomShape(mInfo.phantom), Pose(mPosition), Add(mPosition, move),
                                               hits, 8, mInfo.filter, mInfo.filterContext);
        bool added = false;
        // Takes one new surface per pass. It changes the solved move, so the remaining hits may no
        // longer lie on the way.
        for (int32_t i = 0; i < found && !added; ++i) {
            const tVector normal = Normalised(hits[i].normal);
            const float along = Dot(normal, move);
            if (along >= -1e-6f) continue;  // surfaces it leaves or slides along
            bool known = false;
            for (int32_t m = 0; m < mManifoldCount && !known; ++m)
                known = mManifold[m].body == hits[i].body && mManifold[m].key == hits[i].key;
            // A surface in the manifold was already a plane in this solve, so adding it again
            // would change nothing.
            if (known) continue;
            tProxyContact& contact = mManifold[mManifoldCount++];
            contact.body = hits[i].body;
            contact.position = hits[i].position;
            contact.normal = normal;
            // Turns the share of the move into a distance at right angles to the surface. A hit at
            // fraction 0.5 of a move that goes 0.8 into the surface gives 0.4.
            contact.distance = hits[i].fraction * -along;
            contact.key = hits[i].key;
            for (cCharacterProxyListener* listener : mListeners)
                if (listener) listener->ContactAdded(*this, contact);
            added = true;
        }
        if (!added) break;
    }
    // Comes before the move because the contact points and planes were found at the old position.
    Interact(constraints, solved, count, wanted, dt, gravity);
    mPosition = Add(mPosition, Scale(solved.velocity, dt));
    mVelocity = solved.velocity;
    SetPhantomTransform(mInfo.phantom, Pose(mPosition));
    // Comes after the move, so the overlap with other proxies is judged at the new position.
    InteractWithProxies();
}

void cCharacterProxy::Interact(const tSurfaceConstraint* constraints, const tSimplexOutput& solved, int32_t count,
                               const tVector& wanted, float dt, const tVector& gravity) {
    for (int32_t i = 0; i < count; ++i) {
        const tProxyContact& contact = mManifold[i];
        // Only dynamic bodies take an impulse, and only where the solved velocity rests on their
        // plane.
        if (!solved.touched[i] || !contact.body || GetMotion(contact.body) != eMotion::DYNAMIC) continue;
        // Speed relative to the surface, negative when the proxy wanted to go into it. It uses the
        // wanted velocity because the solved one no longer has that part.
        const float projected = Dot(Sub(wanted, constraints[i].velocity), constraints[i].normal);
        tObjectInteraction event;
        event.position = contact.position;
        event.normal = contact.normal;
        event.projectedVelocity = projected;
        event.time = dt;
        event.body = const_cast<cBody*>(contact.body);
        // The proxy pushes with what its mass carries into the body, up to its strength, and stands on
        // it with its weight.
        float strength =
            projected < 0.0f ? std::min(-projected * mInfo.characterMass, mInfo.characterStrength * dt) : 0.0f;
        // The normal points from the body to the proxy, so the push goes against it. At projected
        // speed -2 and mass 80 the proxy carries 160, but strength 5000 over dt 0.01 allows only
        // 50.
        tVector impulse = Scale(contact.normal, -strength);
        // The limit is the cosine of 45 degrees: only a surface nearer to level than that bears
        // the weight.
        if (Dot(contact.normal, mInfo.up) > 0.70710677f)
            impulse = Add(impulse, Scale(gravity, mInfo.characterMass * dt));
        // With nothing to apply the contact is skipped, and listeners do not hear of it either.
        if (Dot(impulse, impulse) <= 0.0f) continue;
        tObjectImpulse output;
        output.impulse[0] = impulse.x;
        output.impulse[1] = impulse.y;
        output.impulse[2] = impulse.z;
        output.point[0] = contact.position.x;
        output.point[1] = contact.position.y;
        output.point[2] = contact.position.z;
        // Listeners may change the impulse and its point here, and what they leave in the output
        // is what gets applied.
        for (cCharacterProxyListener* listener : mListeners)
            if (listener) listener->ObjectInteraction(*this, event, output);
        ApplyPointImpulse(event.body, {output.impulse[0], output.impulse[1], output.impulse[2]},
                          {output.point[0], output.point[1], output.point[2]});
    }
}

// Calls only this proxy's listeners. The other proxy reports the meeting to its own listeners when
// it is stepped itself.
void cCharacterProxy::InteractWithProxies() {
    if (!IsInWorld(mInfo.phantom)) return;
    tVector min, max;
    GetShapeLocalAabb(GetPhantomShape(mInfo.phantom), min, max);
    const float reach = mInfo.keepDistance + mInfo.keepContactTolerance;
    for (cCharacterProxy* other : Proxies()) {
        if (other == this || !IsInWorld(other->mInfo.phantom)) continue;
        tVector otherMin, otherMax;
        GetShapeLocalAabb(GetPhantomShape(other->mInfo.phantom), otherMin, otherMax);
        const tVector a0 = Add(mPosition, min), a1 = Add(mPosition, max);
        const tVector b0 = Add(other->mPosition, otherMin), b1 = Add(other->mPosition, otherMax);
        // The boxes are apart as soon as the gap on one axis exceeds the reach. Touching boxes,
        // and those within reach, count as a meeting.
        if (a0.x > b1.x + reach || b0.x > a1.x + reach || a0.y > b1.y + reach || b0.y > a1.y + reach ||
            a0.z > b1.z + reach || b0.z > a1.z + reach)
            continue;
        tProxyContact contact;
        contact.position = Scale(Add(mPosition, other->mPosition), 0.5f);
        tVector apart = Sub(mPosition, other->mPosition);
        // Without the height difference the normal is level and points from the other proxy to
        // this one. It is zero when one stands exactly above the other.
        apart.y = 0.0f;
        contact.normal = Normalised(apart);
        for (cCharacterProxyListener* listener : mListeners)
            if (listener) listener->CharacterInteraction(*this, *other, contact);
    }
}

int32_t cCharacterProxy::CheckSupport(const tVector& direction, tSurfaceInfo& out, tProxyContact* contacts,
                                      int32_t maxContacts, int32_t* contactCount) {
    // Without the refresh the answer rests on the manifold of the last update, which may belong to
    // an earlier position.
    if (mInfo.refreshManifoldInCheckSupport) UpdateManifold();
    tSurfaceConstraint constraints[MAX_SURFACE_CONSTRAINTS];
    // A zero step adds no push-out speed to the planes. Listeners still get their
    // ProcessConstraints call, so a support check is not silent for them.
    const int32_t count = MakeConstraints(0.0f, constraints);
    // Every surface of the manifold counts as touching for the question.
    for (int32_t i = 0; i < count; ++i) constraints[i].distance = 0.0f;
    tSimplexOutput solved;
    // The direction is treated as a wanted velocity: what the surfaces take away from it shows
    // whether they hold the character.
    SolveSimplex(constraints, count, direction, 0.0f, solved);
    SupportFromSolver(constraints, count, solved, direction, mInfo.maxSlope, out);
    // Reports the size of the whole manifold, which can exceed the number of contacts copied.
    if (contactCount) *contactCount = mManifoldCount;
    const int32_t copied = std::min(maxContacts, mManifoldCount);
    for (int32_t i = 0; i < copied && contacts; ++i) contacts[i] = mManifold[i];
    return out.supportedState;
}

// Judges support from how far the solver had to bend the direction. The normal, velocity and
// dynamic flag are written only if something holds the character, so check the state before
// reading them.
int32_t SupportFromSolver(const tSurfaceConstraint* constraints, int32_t count, const tSimplexOutput& solved,
                          const tVector& direction, float maxSlope, tSurfaceInfo& out) {
    const tVector v = solved.velocity;
    tVector normal{};
    tVector velocity{};
    int32_t touched = 0;
    bool dynamic = false;
    for (int32_t i = 0; i < count && i < MAX_SURFACE_CONSTRAINTS; ++i) {
        // Only a touched surface that faces against the direction can hold. A vertical wall gives
        // a dot product of 0 with straight down and is left out.
        if (!solved.touched[i] || Dot(constraints[i].normal, direction) >= 0.0f) continue;
        normal = Add(normal, constraints[i].normal);
        velocity = Add(velocity, constraints[i].velocity);
        dynamic = dynamic || constraints[i].priority == 0;
        ++touched;
    }
    // A direction that came through unchanged was stopped by nothing, even if a plane counts as
    // touched.
    if (touched == 0 || (std::fabs(v.x - direction.x) < 0.001f && std::fabs(v.y - direction.y) < 0.001f &&
                         std::fabs(v.z - direction.z) < 0.001f)) {
        out.supportedState = SUPPORT_UNSUPPORTED;
        return out.supportedState;
    }
    out.normal = Normalised(normal);
    // The mean of the holding surfaces: one foot on still ground and one on a lift rising at 2
    // gives 1.
    out.velocity = Scale(velocity, 1.0f / static_cast<float>(touched));
    out.isDynamic = dynamic;
    const bool still = Dot(v, v) < 0.001f;
    // Compares cosines, so a greater value is a flatter surface. With a limit of 45 degrees
    // (0.707), a normal at 0.8 to the vertical is gentle and one at 0.5 is not. The small
    // allowance keeps rounding from refusing a slope right at the limit.
    const bool gentle = -Dot(out.normal, Normalised(direction)) >= std::cos(maxSlope) - 1e-6f;
    // Being stopped is enough on its own: between two steep slopes the character cannot slide on,
    // so it counts as supported.
    out.supportedState = still || gentle ? SUPPORT_SUPPORTED : SUPPORT_SLIDING;
    return out.supportedState;
}

cCharacterRigidBody* cCharacterRigidBody::Create(const tCharacterRigidBodyInfo& info) {
    if (!info.shape) return nullptr;
    auto* character = new cCharacterRigidBody(info);
    tBodyInfo body;
    body.shape = info.shape;
    body.transform.position = info.position;
    body.transform.rotation = info.rotation;
    body.motion = eMotion::DYNAMIC;
    // SetLinearVelocity divides by the mass, so a missing or negative one becomes 1.
    body.mass = info.mass > 0.0f ? info.mass : 1.0f;
    body.quality = eQuality::CHARACTER;
    body.user = info.user;
    character->mBody = CreateBody(body);
    SetMaxLinearVelocity(character->mBody, info.maxLinearVelocity);
    return character;
}

void cCharacterRigidBody::Destroy(cCharacterRigidBody* character) {
    if (!character) return;
    // The character owns the body it made, so the body goes first, while the pointer to it can
    // still be read.
    DestroyBody(character->mBody);
    delete character;
}

float cCharacterRigidBody::GetMaxSlopeCosine() const { return std::cos(mInfo.maxSlope); }

void cCharacterRigidBody::SetLinearVelocity(const tVector& velocity, float dt) {
    const tVector current = physics::GetLinearVelocity(mBody);
    tVector change = Sub(velocity, current);
    // The largest change that the force allows in this step. Force 1000 on mass 100 over 0.02
    // gives 0.2, so a wished change of 1 is scaled to a fifth with its direction kept. Without a
    // step the velocity stays as it is.
    const float limit = dt > 0.0f ? mInfo.maxForce / GetMass(mBody) * dt : 0.0f;
    const float length = std::sqrt(Dot(change, change));
    if (length > limit) change = length > 0.0f ? Scale(change, limit / length) : tVector{};
    Activate(mBody);
    physics::SetLinearVelocity(mBody, Add(current, change));
    // Upright: the character never turns by what it meets.
    physics::SetAngularVelocity(mBody, {});
}

// The namespace has to be written out: inside the class the plain name finds this method and not
// the free function.
tVector cCharacterRigidBody::GetLinearVelocity() const { return physics::GetLinearVelocity(mBody); }

int32_t cCharacterRigidBody::GatherContacts() {
    // Cleared first, so a body outside the world leaves no contacts of an earlier call behind.
    mContactCount = 0;
    cWorld* world = cWorld::Get();
    if (!world || !IsInWorld(mBody)) return 0;
    // The points the step found for the body: asking its shape anew against every body near it, each
    // frame for each character, would cost more than the step's own collision pass.
    const int32_t count = FindBodyContacts(mBody, mInfo.supportDistance, mContacts, MAX_PROXY_CONTACTS);
    mContactCount = count;
    if (mListener) mListener->ProcessContacts(*this, mContacts, mContactCount, MAX_PROXY_CONTACTS);
    // Comes after the listener, so that the count it leaves behind cannot run past the array.
    mContactCount = std::clamp(mContactCount, 0, MAX_PROXY_CONTACTS);
    return mContactCount;
}

int32_t cCharacterRigidBody::GetGroundContacts(const tProxyContact*& contacts) const {
    // These are the contacts of the last GatherContacts, which CheckSupport also runs. The next
    // call overwrites them.
    contacts = mContacts;
    return mContactCount;
}

int32_t cCharacterRigidBody::CheckSupport(float dt, tSurfaceInfo& out) {
    const int32_t count = std::min(GatherContacts(), MAX_SURFACE_CONSTRAINTS);
    tSurfaceConstraint constraints[MAX_SURFACE_CONSTRAINTS];
    for (int32_t i = 0; i < count; ++i) {
        constraints[i] = ConstraintOf(mContacts[i]);
        // What lies within the support distance counts as touching. With no gap left the solver
        // allows no room, so dt does not alter the answer.
        constraints[i].distance = 0.0f;
    }
    const tVector down = Scale(mInfo.up, -1.0f);
    tSimplexOutput solved;
    SolveSimplex(constraints, count, down, dt, solved);
    return SupportFromSolver(constraints, count, solved, down, mInfo.maxSlope, out);
}

}  // namespace physics
