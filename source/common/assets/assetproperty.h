// The property registry: the properties of the one definition object that is receiving values, each
// a name hash, a type code and the member it writes. The definition parser converts every property
// line through it; a class declares each property once, and the same declaration registers it and
// gives its default.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"

class cAssetFactoryObject;

// The type codes with the member each writes, written once: code 9 accepts a line and stores nothing.
// Registration is typed by the member, so no value of the wrong width can reach a member.
// clang-format off
#define GM_PROPERTY_TYPES(X)                                                                       \
    X(STRING, 0, cStringName) X(FLOAT, 1, float) X(INT, 2, int32_t) X(INT_ALT, 3, int32_t)         \
    X(BOOL, 4, bool) X(HASH_NUMBER, 5, uint32_t) X(VECTOR, 6, COORD3) X(FOUR_FLOATS, 7, COORD4)   \
    X(ROTATION, 8, QUAT) X(TEXT_NUMBER, 10, int32_t) X(LEVEL_LOCATION, 11, tLevelLocation)       \
    X(HASHED_NAME, 12, uint32_t) X(HASHED_NAME_ALT, 13, uint32_t) X(INT64, 14, int64_t)
// clang-format on

// A position in a level: three floats and the level id.
struct tLevelLocation {
    COORD3 mPosition;
    int32_t mLevel = 0;
};

enum ePropertyType : int32_t {
    PROPERTY_TYPE_NONE = 9,
#define GM_PROPERTY_TYPE_CODE(name, code, type) PROPERTY_TYPE_##name = code,
    GM_PROPERTY_TYPES(GM_PROPERTY_TYPE_CODE)
#undef GM_PROPERTY_TYPE_CODE
};
constexpr int32_t PROPERTY_TYPE_COUNT = 15;

template <int32_t CODE>
struct tPropertyMember;
#define GM_PROPERTY_MEMBER(name, code, type) \
    template <>                              \
    struct tPropertyMember<code> {           \
        using tType = type;                  \
    };
GM_PROPERTY_TYPES(GM_PROPERTY_MEMBER)
#undef GM_PROPERTY_MEMBER

template <int32_t CODE>
using tPropertyMemberType = typename tPropertyMember<CODE>::tType;

struct tAssetProperty {
    uint32_t mNameHash = 0;  // HashNameNoCase of the name
    int32_t mType = PROPERTY_TYPE_NONE;
    void* mMember = nullptr;
};

constexpr int32_t MAX_ASSET_PROPERTIES = 512;

// The untyped entry; only the typed forms below call it.
int32_t RegisterAssetPropertyEntry(const char* name, int32_t type, void* member);

// Registers one property; the 513th and later are dropped. Returns the count.
template <int32_t CODE>
int32_t RegisterAssetProperty(const char* name, tPropertyMemberType<CODE>* member) {
    return RegisterAssetPropertyEntry(name, CODE, member);
}
// A line that is accepted and stores nothing.
int32_t RegisterIgnoredAssetProperty(const char* name);

// The shorthands of the common kinds.
inline int32_t RegisterAssetProperty(const char* name, cStringName* member) {
    return RegisterAssetProperty<PROPERTY_TYPE_STRING>(name, member);
}
inline int32_t RegisterAssetProperty(const char* name, float* member) {
    return RegisterAssetProperty<PROPERTY_TYPE_FLOAT>(name, member);
}
inline int32_t RegisterAssetProperty(const char* name, int32_t* member) {
    return RegisterAssetProperty<PROPERTY_TYPE_INT>(name, member);
}
inline int32_t RegisterAssetProperty(const char* name, bool* member) {
    return RegisterAssetProperty<PROPERTY_TYPE_BOOL>(name, member);
}
inline int32_t RegisterAssetProperty(const char* name, COORD3* member) {
    return RegisterAssetProperty<PROPERTY_TYPE_VECTOR>(name, member);
}

// The registration thunks of the camera definitions: a property of the object being parsed, as a name
// (type 0), an int or enum (2), a bool (4) or a vector (6). Each gives the registry's count.
inline int32_t RegisterNameProperty(cAssetFactoryObject*, const char* name, cStringName* member) {
    return RegisterAssetProperty<PROPERTY_TYPE_STRING>(name, member);
}
inline int32_t RegisterIntProperty(cAssetFactoryObject*, const char* name, int32_t* member) {
    return RegisterAssetProperty<PROPERTY_TYPE_INT>(name, member);
}
inline int32_t RegisterBoolProperty(cAssetFactoryObject*, const char* name, bool* member) {
    return RegisterAssetProperty<PROPERTY_TYPE_BOOL>(name, member);
}
inline int32_t RegisterVectorProperty(cAssetFactoryObject*, const char* name, COORD3* member) {
    return RegisterAssetProperty<PROPERTY_TYPE_VECTOR>(name, member);
}

// The name of entry index of a numbered property, "<base><index>"; one routine names the numbered runs
// and the per-index groups.
struct tIndexedName {
    tIndexedName(const char* base, int32_t index);
    operator const char*() const { return mText; }
    char mText[128];
};

// A numbered run: "<base><index>" for index 0 to count-1 on consecutive members (at most the
// array's size). The same routine serves every run of numbered names.
int32_t RegisterAssetPropertyRunEntries(const char* base, int32_t type, void* first, size_t stride, int32_t count);
template <int32_t CODE, size_t N>
int32_t RegisterAssetPropertyRun(const char* base, tPropertyMemberType<CODE> (&members)[N], int32_t count) {
    if (count > static_cast<int32_t>(N)) count = static_cast<int32_t>(N);
    return RegisterAssetPropertyRunEntries(base, CODE, members, sizeof(members[0]), count);
}

// Empties the registry and forgets its owner.
void ClearAssetProperties();
// Empties the registry for an object that is about to register: the entries then point into it, and
// its destruction empties the registry.
void BeginAssetProperties(cAssetFactoryObject* owner);
// Forgets the registry when it describes this object.
void ForgetAssetPropertiesOf(const cAssetFactoryObject* owner);
int32_t GetAssetPropertyCount();
const tAssetProperty* GetAssetProperty(int32_t index);
const cAssetFactoryObject* GetAssetPropertyOwner();
// Names registered more than once since the last clearing: the later ones can never be set.
int32_t CountRepeatedAssetProperties();

// Clears the registry, lets the object register and gives the count.
int32_t RegisterObjectProperties(cAssetFactoryObject* object, int32_t* count = nullptr);
// The member the object registers for the first property of that name, when its type code is the
// given one; null otherwise. For code that knows a family's property names but not its classes: it
// must not run while a block is being parsed, as it takes the registry and leaves it empty.
const void* FindObjectPropertyMember(cAssetFactoryObject* object, const char* name, int32_t type);
// Reads such a property's value into out; false (out unchanged) when the object has no property of
// that name and type. A property staged in a class-wide buffer reads that buffer.
template <int32_t CODE>
bool ReadAssetProperty(cAssetFactoryObject* object, const char* name, tPropertyMemberType<CODE>* out) {
    const void* member = FindObjectPropertyMember(object, name, CODE);
    if (member == nullptr || out == nullptr) return false;
    *out = *static_cast<const tPropertyMemberType<CODE>*>(member);
    return true;
}

// Converts the value into the first entry of that name hash; unknown hashes, type codes outside the
// table and code 9 change nothing. False when the value is refused (a number in it is not finite): the
// member then keeps what it held, and the caller says so with the file and key.
bool SetAssetProperty(uint32_t nameHash, const char* value, int32_t valueLength);
bool SetAssetPropertyByName(const char* name, int32_t nameLength, const char* value, int32_t valueLength);

// The definition file the parser reads (empty outside a parse), named by the range checks' log lines.
const char* GetAssetParsePath();
void SetAssetParsePath(const char* path);
// A read value that sizes, counts or is summed, checked when its object completes: outside low to high
// it is logged with the file, the object and the key, and the default is taken. The value kept.
int32_t KeepAssetIntInRange(const char* object, const char* key, int32_t value, int32_t low, int32_t high,
                            int32_t fallback);

// The value conversions, one per kind, as the definition format reads them.
float ParseAssetFloat(const char* value, int32_t length);
bool ParseAssetFlag(const char* value, int32_t length);
int64_t ParseAssetInt64(const char* value, int32_t length);
// Up to count components separated by runs of "," and "x"; missing ones are 0. False when one of them
// is not a finite number.
bool ParseAssetComponents(const char* value, int32_t length, float* out, int32_t count);
// False, and the location unchanged, when a component is not a finite number.
bool ParseAssetLevelLocation(const char* value, int32_t length, tLevelLocation* out);

// ---- Declarations ----
// A class lists its properties once, in a template member
//     template <typename V> void DeclareProperties(V& v) { v(PROPERTY_FLOAT, "Radius", mRadius, 1.0f); ... }
// which cAssetPropertyRegistrar walks in RegisterProperties and cAssetPropertyDefaults in the
// constructor.

template <int32_t CODE>
struct tPropertyCode {
    static constexpr int32_t VALUE = CODE;
};
#define GM_PROPERTY_CODE_TAG(name, code, type) inline constexpr tPropertyCode<code> PROPERTY_##name{};
GM_PROPERTY_TYPES(GM_PROPERTY_CODE_TAG)
#undef GM_PROPERTY_CODE_TAG

// Registers each declared property.
class cAssetPropertyRegistrar {
public:
    template <int32_t CODE, typename D>
    void operator()(tPropertyCode<CODE>, const char* name, tPropertyMemberType<CODE>& member, const D&) {
        RegisterAssetProperty<CODE>(name, &member);
    }
    template <int32_t CODE, size_t N, typename D>
    void operator()(tPropertyCode<CODE>, const char* base, tPropertyMemberType<CODE> (&members)[N], int32_t count,
                    const D&) {
        RegisterAssetPropertyRun<CODE>(base, members, count);
    }
    // A line the class accepts and ignores.
    void Ignored(const char* name) { RegisterIgnoredAssetProperty(name); }
    // A string every object of the class shares while a block is read; its completion moves it.
    void Shared(const char* name, cStringName& member) { RegisterAssetProperty<PROPERTY_TYPE_STRING>(name, &member); }
    void Shared(const char* name, int32_t& member) { RegisterAssetProperty<PROPERTY_TYPE_INT>(name, &member); }
    // A string of the factory's pool: without one (the pool ran out) the line is accepted and dropped.
    void Pooled(const char* name, cStringName* member) {
        if (member != nullptr)
            RegisterAssetProperty<PROPERTY_TYPE_STRING>(name, member);
        else
            RegisterIgnoredAssetProperty(name);
    }
};

// Gives each declared property its default.
class cAssetPropertyDefaults {
public:
    template <int32_t CODE, typename D>
    void operator()(tPropertyCode<CODE>, const char*, tPropertyMemberType<CODE>& member, const D& value) {
        Assign(member, value);
    }
    template <int32_t CODE, size_t N, typename D>
    void operator()(tPropertyCode<CODE>, const char*, tPropertyMemberType<CODE> (&members)[N], int32_t,
                    const D& value) {
        for (auto& member : members) Assign(member, value);
    }
    void Ignored(const char*) {}
    // A shared string keeps what the class's last block left in it.
    void Shared(const char*, cStringName&) {}
    void Shared(const char*, int32_t&) {}
    // Pooled strings start as none, which reads as empty.
    void Pooled(const char*, cStringName*) {}

private:
    static void Assign(cStringName& member, const char* value) { member.Set(value); }
    template <typename M, typename D>
    static void Assign(M& member, const D& value) {
        member = static_cast<M>(value);
    }
};

// In a class's constructor: its own declared defaults (its bases' constructors gave theirs).
template <typename T>
void ApplyPropertyDefaults(T& object) {
    cAssetPropertyDefaults defaults;
    object.DeclareProperties(defaults);
}
// In a class's RegisterProperties, after its base's: its own declared properties.
template <typename T>
void RegisterDeclaredProperties(T& object) {
    cAssetPropertyRegistrar registrar;
    object.DeclareProperties(registrar);
}
