// The objects read from state-graph files: their common base and the float entry a chooser sorts
// and picks by.
#pragma once

#include <cstdint>

class cStateGraphObject {
public:
    cStateGraphObject() = default;
    virtual ~cStateGraphObject() = default;
    cStateGraphObject(const cStateGraphObject&) = delete;
    cStateGraphObject& operator=(const cStateGraphObject&) = delete;

    virtual int32_t GetType() const = 0;
    virtual void RegisterProperties() {}
    virtual const char* GetName() const { return nullptr; }

    cStateGraphObject* mParent = nullptr;
    uint32_t mWords[2] = {};
};

class cChooserEntryFloat : public cStateGraphObject {
public:
    // Every chooser entry class answers the same type.
    static constexpr int32_t TYPE = 15;
    int32_t GetType() const override { return TYPE; }

    // The entry's "Value" as the file gives it. A value that is not a number is refused (false, the
    // value kept): it has no place in the chooser's order.
    bool ReadValue(float value);

    float mValue = 0.0f;
};

// The chooser's ascending order of its entries: -1 when a's value is smaller, 0 when equal, else 1
// (also for values without an order, which the reader keeps out).
int32_t CompareChooserEntryKey(const cChooserEntryFloat& a, const cChooserEntryFloat& b);
